// An X server of a test's own, and processes that end with the scope that started them.
#pragma once

#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A process that is ended at the end of the scope, asked first (an X server then takes its
// socket and lock file away), killed only when it does not go.
struct TProcessGuard
{
    QProcess Process;
    ~TProcessGuard()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            if (!Process.waitForFinished(5000)) {
                Process.kill();
                Process.waitForFinished(5000);
            }
        }
    }
};

// Xvfb on a display number it picks itself and names (-displayfd): no guess of ours can meet a
// lock or a socket another user's server left behind. With -noreset: a server that resets
// whenever its last client leaves turns away a client that connects during the reset (openbox
// once met that while short-lived xprop clients polled the root). Stopped, never killed, at the
// end of the scope.
class TXServer
{
public:
    static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    explicit TXServer(QSize screen = QSize(1280, 1024))
    {
        FServer.Process.start(QStringLiteral("Xvfb"),
                              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        if (FServer.Process.waitForStarted(5000) && FServer.Process.waitForReadyRead(20000)) {
            const QByteArray number = FServer.Process.readLine().trimmed();
            if (!number.isEmpty())
                FDisplay = QLatin1Char(':') + QString::fromLatin1(number);
        }
    }
    // ":<number>", or empty when the server did not start.
    QString Display() const { return FDisplay; }
    bool Running() const { return FServer.Process.state() != QProcess::NotRunning; }
    // Ends the server as one that is stopped ends: its clients' connections break; true once gone.
    bool Stop()
    {
        FServer.Process.terminate();
        return FServer.Process.waitForFinished(20000);
    }

private:
    TProcessGuard FServer;
    QString FDisplay;
};
