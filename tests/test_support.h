// Small helpers shared by the test suites.
#pragma once

#include <QLatin1String>
#include <QtGlobal>
#include <unistd.h>

// Permissions mean nothing to root: run the guarded block as "nobody" instead.
class TUnprivileged
{
public:
    TUnprivileged()
    {
        if (geteuid() == 0)
            FDropped = seteuid(65534) == 0;
    }
    ~TUnprivileged()
    {
        if (FDropped && seteuid(0) != 0)
            qFatal("could not regain root after an unprivileged test step");
    }
    TUnprivileged(const TUnprivileged &) = delete;
    TUnprivileged &operator=(const TUnprivileged &) = delete;
    bool Active() const { return geteuid() != 0; }

private:
    bool FDropped = false;
};

// A control of a window by its name; a missing one ends the test run loudly.
template <typename T, typename TWindow>
T *Child(TWindow *form, const char *name)
{
    T *child = form->template findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("control %s missing", name);
    return child;
}
