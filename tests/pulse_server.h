// A private PulseAudio server started by a test (or a benchmark): one null sink, reached through a
// socket of its own, with a private runtime and home directory, and a recording of everything that
// sink plays (its monitor, read through parec as 16-bit mono samples).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

class TPulseServer
{
public:
    static constexpr int Rate = 44100;
    static constexpr char SinkName[] = "gemino_cues";

    ~TPulseServer()
    {
        Resume();
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }

    // Whether pulseaudio and parec are on this machine; the sound tests cannot run without them.
    static bool Available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
    }

    // Starts the server and waits until it answers; an empty string, or what went wrong.
    QString Start()
    {
        if (!FDir.isValid())
            return QStringLiteral("no temporary directory");
        const QString runtime = FDir.filePath(QStringLiteral("runtime"));
        const QString home = FDir.filePath(QStringLiteral("home"));
        const QString clientRuntime = FDir.filePath(QStringLiteral("client/runtime"));
        for (const QString &dir : {runtime, home, clientRuntime, FDir.filePath(QStringLiteral("client/cache"))})
            QDir().mkpath(dir);
        for (const QString &dir : {runtime, clientRuntime})
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        for (const char *name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE"})
            env.remove(QLatin1String(name));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        FDaemon.setProcessEnvironment(env);
        FDaemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Root (as in CI) makes pulseaudio warn, not refuse, when --system is not asked for. The
        // null sink does not rewind: a rewind takes back what its monitor has already been given,
        // and the recording would lose the first milliseconds of every cue. No shared memory: the
        // samples travel through the socket, so no other PulseAudio on the machine (another user's,
        // one in another PID namespace sharing /dev/shm) can take this server's segments for stale
        // ones and remove them while it plays.
        FDaemon.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=error"),
                       QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                       QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=1 norewinds=1").arg(QLatin1String(SinkName)).arg(Rate),
                       QStringLiteral("-L"),
                       QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(SocketPath())});
        if (!FDaemon.waitForStarted(10000))
            return QStringLiteral("pulseaudio did not start: ") + FDaemon.errorString();
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (FDaemon.state() != QProcess::Running)
                return QStringLiteral("pulseaudio ended at once");
            QProcess info;
            info.setProcessEnvironment(ClientEnvironment());
            info.start(QStringLiteral("pactl"), {QStringLiteral("-s"), QString::fromUtf8(Address()), QStringLiteral("info")});
            if (info.waitForFinished(5000) && info.exitCode() == 0)
                return {};
            QThread::msleep(50);
        }
        return QStringLiteral("pulseaudio did not answer within 20 s");
    }

    QString SocketPath() const { return FDir.filePath(QStringLiteral("native")); }
    // Where the server's clients keep their files (the cookie, a runtime folder, libcanberra's
    // cache): a folder of the server's own, not the home of whoever runs the tests, nor /tmp.
    QProcessEnvironment ClientEnvironment() const
    {
        const QString client = FDir.filePath(QStringLiteral("client"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), client + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), client);
        env.insert(QStringLiteral("PULSE_COOKIE"), client + QStringLiteral("/cookie"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), client + QStringLiteral("/cache"));
        return env;
    }
    // What PULSE_SERVER names to reach this server.
    QByteArray Address() const { return "unix:" + QFile::encodeName(SocketPath()); }
    qint64 Pid() const { return FDaemon.processId(); }

    // The server dies at once.
    void Kill()
    {
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }

    // The server stops answering (SIGSTOP) and answers again.
    void Pause()
    {
        if (FDaemon.state() == QProcess::Running && ::kill(pid_t(Pid()), SIGSTOP) == 0)
            FPaused = true;
    }
    void Resume()
    {
        if (FPaused && ::kill(pid_t(Pid()), SIGCONT) == 0)
            FPaused = false;
    }

private:
    // No blank in the socket's path: the server's module arguments are split at blanks.
    QTemporaryDir FDir{QDir::tempPath() + QStringLiteral("/gemino-pulse-XXXXXX")};
    QProcess FDaemon;
    bool FPaused = false;
};

// What the server's sink plays, from the moment Start returns: samples in [-1, 1] at TPulseServer::Rate.
class TSinkRecorder
{
public:
    ~TSinkRecorder() { Stop(); }

    // Starts parec on the sink's monitor and waits until its first samples arrive.
    bool Start(const TPulseServer &server)
    {
        FParec.setProcessEnvironment(server.ClientEnvironment());
        FParec.start(QStringLiteral("parec"),
                     {QStringLiteral("-s"), QString::fromUtf8(server.Address()),
                      QStringLiteral("-d"), QLatin1String(TPulseServer::SinkName) + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=%1").arg(TPulseServer::Rate), QStringLiteral("--latency-msec=5")});
        if (!FParec.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (Samples().empty() && !deadline.hasExpired())
            FParec.waitForReadyRead(100);
        // Only what is played from now on counts.
        FSamples.clear();
        return !deadline.hasExpired();
    }

    void Stop()
    {
        if (FParec.state() != QProcess::NotRunning) {
            FParec.kill();
            FParec.waitForFinished(5000);
        }
    }

    // Everything recorded so far.
    const std::vector<float> &Samples()
    {
        FPending += FParec.readAllStandardOutput();
        const qsizetype whole = FPending.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            qint16 v;
            std::memcpy(&v, FPending.constData() + i, 2);
            FSamples.push_back(float(v) / 32768.0f);
        }
        FPending.remove(0, whole);
        return FSamples;
    }

    // Records on (while the caller's event loop runs) until `ms` more milliseconds of sound are
    // there, or 10 s have passed.
    void RecordFor(int ms)
    {
        const size_t wanted = Samples().size() + size_t(ms) * TPulseServer::Rate / 1000;
        const QDeadlineTimer deadline(10000);
        while (Samples().size() < wanted && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            FParec.waitForReadyRead(5);
        }
    }

    // Records on until a sample from index `from` on is louder than `level`; false after `ms`.
    bool WaitForSound(size_t from, float level, int ms)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            const std::vector<float> &s = Samples();
            for (size_t i = from; i < s.size(); ++i) {
                if (s[i] > level || s[i] < -level)
                    return true;
            }
            from = s.size();
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            FParec.waitForReadyRead(1);
        }
    }

private:
    QProcess FParec;
    QByteArray FPending;
    std::vector<float> FSamples;
};
