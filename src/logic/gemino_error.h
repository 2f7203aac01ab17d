// The game's error type: every failure of a file, stream or picture load is raised as an
// EGeminoError and reaches the error box at the event loop, with its message as the player sees it.
#pragma once

#include <QString>
#include <exception>

class EGeminoError : public std::exception
{
public:
    explicit EGeminoError(QString message)
        : FMessage(std::move(message)), FUtf8(FMessage.toUtf8())
    {
    }

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The messages of the file layer, with the full path in place of %s.
namespace FileErrors {
inline QString UnableToOpen(const QString &path) { return QStringLiteral("Unable to open file \"%1\"").arg(path); }
inline QString UnableToCreate(const QString &path) { return QStringLiteral("Unable to create file \"%1\"").arg(path); }
inline QString CouldNotCreateDir(const QString &path) { return QStringLiteral("Could not create directory \"%1\"").arg(path); }
inline QString StreamRead() { return QStringLiteral("Stream read error"); }
inline QString StreamWrite() { return QStringLiteral("Stream write error"); }
} // namespace FileErrors
