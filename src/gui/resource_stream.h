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
    // Where the resource's stored bytes lie in the program image; the same for every stream over
    // the same resource, so it tells a reader that the bytes are the ones it saw before.
    const void *Origin() const { return FOrigin; }

private:
    QByteArray FBytes;
    const void *FOrigin = nullptr;
};
