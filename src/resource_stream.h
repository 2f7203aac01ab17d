// Read-only access to the pictures embedded in the executable, by resource type and name.
#pragma once

#include <QByteArray>
#include <QString>

class TResourceStream
{
public:
    // Raises EGeminoError `Resource "<name>" not found` when no such resource exists.
    TResourceStream(const QString &type, const QString &name);

    const QByteArray &Bytes() const { return FBytes; }
    qint64 Size() const { return FBytes.size(); }

private:
    QByteArray FBytes;
};

// Makes the embedded pictures reachable; safe to call more than once.
void InitGeminoResources();
