// The game as a child process of a test: the test binary re-runs itself with RunGameArg to become
// the game, as the program runs it, and tells the parent on its standard output what it did
// ("ready" once its window is up). TGameChild is the parent's side.
#pragma once

#include "real_faults.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <cstdio>

constexpr char RunGameArg[] = "--run-game";

// One line to the parent.
inline void Tell(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The game child started as setup says, with everything it tells kept.
class TGameChild
{
public:
    // Starts it with its configuration home at configHome (unless setup.Env names one) and waits
    // for "ready"; false when it never came up.
    bool Start(TChildSetup setup, const QString &play, const QString &configHome,
               const QString &program = QCoreApplication::applicationFilePath())
    {
        if (!configHome.isEmpty())
            setup.Env.prepend("XDG_CONFIG_HOME=" + QFile::encodeName(configHome));
        StartChild(Process, setup, program, {QString::fromLatin1(RunGameArg), play});
        return Process.waitForStarted(20000) && WaitFor("ready", 20000);
    }
    bool WaitFor(const QByteArray &line, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!Told.contains(line + '\n')) {
            if (deadline.hasExpired() || (!Process.waitForReadyRead(int(deadline.remainingTime())) && Process.state() != QProcess::Running))
                break;
            Told += Process.readAllStandardOutput();
        }
        Told += Process.readAllStandardOutput();
        return Told.contains(line + '\n');
    }
    // Waits for its end; true when it ended by itself with exit status 0.
    bool EndedNormally(int ms = 20000)
    {
        const bool ended = Process.waitForFinished(ms);
        Told += Process.readAllStandardOutput();
        return ended && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    }
    QString Account() const
    {
        return QStringLiteral("exit status %1, code %2, told: %3")
            .arg(Process.exitStatus()).arg(Process.exitCode()).arg(QString::fromUtf8(Told));
    }
    void Signal(int signal) { ::kill(pid_t(Process.processId()), signal); }

    QProcess Process;
    QByteArray Told;
};
