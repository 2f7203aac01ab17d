// Small helpers shared by the test suites.
#pragma once

#include "statist_rec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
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


// The names of this process's threads, as the kernel lists them.
inline QList<QByteArray> ThreadNames()
{
    QList<QByteArray> names;
    DIR *tasks = opendir("/proc/self/task");
    while (const dirent *task = tasks ? readdir(tasks) : nullptr) {
        if (task->d_name[0] == '.')
            continue;
        const QByteArray comm = QByteArray("/proc/self/task/") + task->d_name + "/comm";
        char name[32];
        const int fd = ::open(comm.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? ::read(fd, name, sizeof name) : -1;
        if (fd >= 0)
            ::close(fd);
        if (n > 0)
            names << QByteArray(name, n).trimmed();
    }
    if (tasks)
        closedir(tasks);
    return names;
}

// Waits until the threads that were asked to end are gone, 5 s at most: the game's sound thread
// and libpulse's (asked at the last window's close), Qt's pooled threads and the xcb event reader
// (at the application object's end). Their owners return once a thread says it is done, a moment
// before the thread is really gone; LeakSanitizer, which stops every thread at exit to look for
// leaks, can trip over one still ending then. Called after the application object is gone.
inline void AwaitEndingThreads()
{
    const QList<QByteArray> ending{"gemino-sound", "threaded-ml", "Thread (pooled)", "QXcbEventQueue"};
    for (int wait = 0; wait < 500; ++wait) {
        const QList<QByteArray> names = ThreadNames();
        if (std::none_of(names.begin(), names.end(), [&](const QByteArray &name) { return ending.contains(name); }))
            return;
        ::usleep(10000);
    }
}

// The whole content of a file, empty when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file whole, making its directory first; the test fails when that fails.
inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A result record with its four fields stored as the game stores them.
inline TStatistRec Record(const QString &name, const QString &date, const QString &time, const QString &motive)
{
    TStatistRec rec{};
    StoreStatistText(rec, TStatistField::Name, name);
    StoreStatistText(rec, TStatistField::Date, date);
    StoreStatistText(rec, TStatistField::Time, time);
    StoreStatistText(rec, TStatistField::Motive, motive);
    return rec;
}

// A record's 50 bytes as they lie in the statistics file.
inline QByteArray Bytes(const TStatistRec &rec)
{
    return QByteArray(reinterpret_cast<const char *>(&rec), sizeof rec);
}

// main() of a suite that drives the game's windows: the game's own application object, so that
// errors reach the error box as in play.
#define GEMINO_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char **argv)                                                              \
    {                                                                                            \
        int result;                                                                              \
        {                                                                                        \
            TApplication app(argc, argv);                                                        \
            TestClass test;                                                                      \
            result = QTest::qExec(&test, argc, argv);                                            \
        }                                                                                        \
        AwaitEndingThreads();                                                                    \
        return result;                                                                           \
    }

// Notes whether a warning that matches a pattern went out, from any thread (the sound thread
// refuses a cue file there), and hands every message on to the handler before it.
class TWarningSeen
{
public:
    explicit TWarningSeen(const QRegularExpression &pattern)
    {
        FPattern = pattern;
        FSeen = false;
        FPrevious = qInstallMessageHandler(Handle);
    }
    ~TWarningSeen() { qInstallMessageHandler(FPrevious); }
    TWarningSeen(const TWarningSeen &) = delete;
    TWarningSeen &operator=(const TWarningSeen &) = delete;
    bool Seen() const { return FSeen; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && FPattern.match(message).hasMatch())
            FSeen = true;
        FPrevious(type, context, message);
    }
    static inline QtMessageHandler FPrevious = nullptr;
    static inline QRegularExpression FPattern;
    static inline std::atomic<bool> FSeen = false;
};

// Gathers what a child process writes to standard error into `log` until it holds `text`, for as
// long as a hang would take (whenever the child gets to it); true once it does.
inline bool AwaitOnStandardError(QProcess &child, QByteArray &log, const QByteArray &text, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!(log += child.readAllStandardError()).contains(text) && !deadline.hasExpired())
        QTest::qWait(50);
    return log.contains(text);
}
