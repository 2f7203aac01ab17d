// The game under Wayland: its first start on a screen smaller than the start size (weston at
// 1366 x 768 with its panel, started by the test, the game as its Wayland client), and the
// compositor gone under the running game (a weston of its own, killed or ended).
#include "board_layout.h"
#include "game_fixture.h"
#include "gemino_application.h"
#include "program_start.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
bool WestonRuns = false;

// The child process: the game as it runs, telling its parent "ready" once its window is up.
constexpr char RunGameArg[] = "--run-game";

int RunGameChild(int &argc, char **argv)
{
    TApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    return RunGame();
}

// A headless weston at 1366 x 768 on a socket of its own in runtimeDir; false when it did not
// come up within 5 s.
bool StartWeston(QProcess &weston, const QString &runtimeDir, const QString &socket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    weston.setProcessEnvironment(env);
    weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    weston.setStandardOutputFile(QProcess::nullDevice());
    weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                             QStringLiteral("--width=1366"), QStringLiteral("--height=768"),
                                             QStringLiteral("--socket=") + socket,
                                             QStringLiteral("--idle-time=0")});
    const QString path = runtimeDir + QLatin1Char('/') + socket;
    bool ended = !weston.waitForStarted(5000);
    for (int wait = 0; wait < 100 && !ended && !QFile::exists(path); ++wait)
        ended = weston.waitForFinished(50);
    return !ended && QFile::exists(path);
}
} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void firstStartIsWhollyVisible();
    void compositorGoneSavesLikeEnde_data();
    void compositorGoneSavesLikeEnde();
};

void TestWayland::firstStartIsWhollyVisible()
{
    if (!WestonRuns)
        QSKIP("weston or Qt's Wayland plugin missing: the start under Wayland cannot be tried");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    FitWindowToScreen(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The compositor hands over the room beside its panel: less than the output's 768 rows.
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY2(w->height() < 768, qPrintable(QString::number(w->height())));
    QVERIFY(w->height() > 600);
    QVERIFY(w->width() <= 1366);
    // The whole board lies inside the window, the bottom row of cards included.
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY2(w->rect().contains(w->MemImageAt(I)->geometry()), qPrintable(QString::number(I)));
}

void TestWayland::compositorGoneSavesLikeEnde_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("weston killed") << int(SIGKILL);
    QTest::newRow("weston ended (SIGTERM)") << int(SIGTERM);
}

// The compositor goes away under the running game: Qt ends the process at once, and the settings
// are still written as "Ende" writes them, as when an X server dies.
void TestWayland::compositorGoneSavesLikeEnde()
{
    QFETCH(int, signal);
    if (!WestonRuns)
        QSKIP("weston or Qt's Wayland plugin missing: the game cannot lose its compositor here");
    const QByteArray ini = "[SETUP]\nPicSet=2\nDeckPage=2\nSoundOn=0\n[STATE]\nPlayer=Ute\n";
    const QByteArray byEnde = IniWrittenByEnde(ini);
    QVERIFY(byEnde != ini);

    QTemporaryDir runtime, home;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QStringLiteral("gemino-gone-%1").arg(getpid());
    QProcess weston;
    QVERIFY2(StartWeston(weston, runtime.path(), socket), "a weston of the test's own did not start");
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, ini);
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    game.setProcessEnvironment(env);
    game.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunGameArg)});
    QVERIFY2(game.waitForStarted(), qPrintable(game.errorString()));
    QVERIFY2(game.waitForReadyRead(20000), "the game never came up");
    QCOMPARE(game.readLine(), QByteArray("ready\n"));
    QTest::qWait(300); // its first frame on the screen
    ::kill(pid_t(weston.processId()), signal);
    QVERIFY(weston.waitForFinished(10000));
    QVERIFY2(game.waitForFinished(10000), "the game did not end without its compositor");
    QCOMPARE(ReadAll(iniPath), byEnde);
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv);
    QTemporaryDir runtime;
    QProcess weston;
    if (!QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = QStringLiteral("gemino-%1").arg(getpid());
        // A moment for the shell's panel, which takes its room before any window comes.
        if (StartWeston(weston, runtime.path(), socket) && !weston.waitForFinished(1000)) {
            WestonRuns = true;
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
            qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "wayland");
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    int result;
    {
        TApplication app(argc, argv);
        TestWayland test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    if (weston.state() != QProcess::NotRunning) {
        weston.terminate();
        weston.waitForFinished(5000);
    }
    return result;
}

#include "tst_wayland.moc"
