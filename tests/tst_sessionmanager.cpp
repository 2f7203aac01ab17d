// A logout through a real X session manager: the test is the session manager (libSM's server
// side, on a local ICE socket, with a magic cookie in an authority file of its own) and starts the
// game under an Xvfb of its own, where Qt's xcb platform registers it with the manager. At the
// logout's save request the game saves its settings as "Ende" writes them and goes on running, as
// the user may still cancel the logout; it ends when the session does.
#include "game_child.h"
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "program_start.h"
#include "test_support.h"
#include "x_server.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

#ifdef GEMINO_HAVE_XSMP
#include "session_manager.h"
#endif

namespace {

// Settings with values the game corrects and text it normalises, so that a save shows in the bytes.
const QByteArray LogoutIni("; kept\n[setup]\nPicSet=3\nDeckPage=7\nSoundOn=0\n[STATE]\n  Player = Eva  \n[Other]\nx=1\n");

// Where libICE puts its local sockets; made by the first ICE listener on the machine.
constexpr char IceSocketDir[] = "/tmp/.ICE-unix";

// The game child: tells "ready" once its window is up (from inside the setup dialog when the
// play is "setup"), then for each line "picset N" it reads, picks picture set N in the setup
// dialog as a player does and tells "picset N".
int RunGameChild(int &argc, char **argv)
{
    TApplication app(argc, argv);
    const bool setupOpen = argc >= 3 && std::strcmp(argv[2], "setup") == 0;
    QTimer::singleShot(0, [setupOpen] {
        auto *window = qobject_cast<TForm_Gemino *>(QApplication::topLevelWidgets().value(0));
        if (!window)
            return;
        auto *input = new QSocketNotifier(0, QSocketNotifier::Read, window);
        QObject::connect(input, &QSocketNotifier::activated, window, [window] {
            char line[64];
            int picSet = 0;
            if (!std::fgets(line, sizeof line, stdin) || std::sscanf(line, "picset %d", &picSet) != 1)
                return;
            TModalAnswer answer([picSet](QWidget *dlg) {
                dlg->findChild<QComboBox *>(QStringLiteral("ComboBox_PicSet"))->setCurrentIndex(picSet);
                dlg->findChild<QPushButton *>(QStringLiteral("Button_OK"))->click();
            });
            window->TB_SetupClick();
            if (answer.Answered())
                Tell("picset " + QByteArray::number(picSet));
        });
        if (!setupOpen) {
            Tell("ready");
            return;
        }
        QTimer::singleShot(0, [] {
            if (QApplication::activeModalWidget())
                Tell("ready");
        });
        window->TB_SetupClick();
    });
    return RunGame();
}

#ifdef GEMINO_HAVE_XSMP
// The session manager as a process of its own, as on a desktop, so that it can be killed: tells
// "address A" and "authority F", then "registered" once its client answered the first save, and
// serves until it is killed.
constexpr char ManagerArg[] = "--session-manager";

int RunManagerChild(const char *dir)
{
    TSessionManager manager(QString::fromLocal8Bit(dir));
    if (!manager.Error().isEmpty()) {
        std::printf("error %s\n", qPrintable(manager.Error()));
        return 1;
    }
    std::printf("address %s\nauthority %s\n", manager.Address().constData(), manager.AuthorityFile().constData());
    std::fflush(stdout);
    if (manager.WaitFor(QStringLiteral("save done: 1"), 60000))
        std::puts("registered");
    std::fflush(stdout);
    for (;;)
        pause();
}
#endif

} // namespace

class TestSessionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logoutSavesLikeEndeAndTheGameGoesOn_data();
    void logoutSavesLikeEndeAndTheGameGoesOn();
    void killedManagerLeavesTheGamePlaying();
    void cleanupTestCase();

private:
    bool FIceDirMade = false;
};

void TestSessionManager::initTestCase()
{
#ifndef GEMINO_HAVE_XSMP
    QSKIP("built without libSM and libICE (libsm-dev, libice-dev): no session manager to log out of");
#endif
    if (!TXServer::Installed())
        QSKIP("no Xvfb on this machine: no X server for Qt's session management");
    struct stat st{};
    FIceDirMade = stat(IceSocketDir, &st) != 0;
}

// An ICE listener makes libICE's socket folder when there is none (as another user than root
// libICE says it will not, and listens on its abstract socket, yet the folder may appear later);
// the test takes it away again when it was not there before and nothing else uses it (rmdir
// leaves a folder that is not empty).
void TestSessionManager::cleanupTestCase()
{
    if (FIceDirMade)
        ::rmdir(IceSocketDir);
}

void TestSessionManager::logoutSavesLikeEndeAndTheGameGoesOn_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("setupOpen");
    QTest::newRow("logout cancelled, the game ended later by SIGTERM") << true << false;
    QTest::newRow("logout carried out") << false << false;
    QTest::newRow("logout carried out with the setup dialog open") << false << true;
}

void TestSessionManager::logoutSavesLikeEndeAndTheGameGoesOn()
{
#ifdef GEMINO_HAVE_XSMP
    QFETCH(bool, cancelled);
    QFETCH(bool, setupOpen);
    const QByteArray byEnde = IniWrittenByEnde(LogoutIni);
    QVERIFY(byEnde != LogoutIni);

    TXServer xvfb;
    QVERIFY2(!xvfb.Display().isEmpty(), "Xvfb did not start");
    const QByteArray display = xvfb.Display().toLatin1();

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, LogoutIni);
    TSessionManager manager(home.path());
    QVERIFY2(manager.Error().isEmpty(), qPrintable(manager.Error()));

    // The game as a desktop session starts it: its display, its session manager, its runtime folder.
    TChildSetup setup;
    setup.Env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, "SESSION_MANAGER=" + manager.Address(),
                 "ICEAUTHORITY=" + manager.AuthorityFile(), "XDG_RUNTIME_DIR=" + QFile::encodeName(home.path())};
    TGameChild game;
    auto ending = qScopeGuard([&] {
        if (game.Process.state() != QProcess::NotRunning) {
            game.Process.kill();
            game.Process.waitForFinished(5000);
        }
    });
    QVERIFY2(game.Start(setup, setupOpen ? QStringLiteral("setup") : QString(), home.path()), qPrintable(game.Account()));

    // Qt's xcb platform registered the game, which answers the first save without writing.
    QVERIFY2(manager.WaitFor(QStringLiteral("save done: 1"), 20000), qPrintable(manager.Account()));
    QCOMPARE(manager.Heard(), (QStringList{QStringLiteral("registered"), QStringLiteral("save done: 1")}));
    QCOMPARE(ReadAll(iniPath), LogoutIni);

    // The logout's request: save everything, the session ends, the user may be asked.
    QVERIFY2(manager.Send([](SmsConn client) { SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False); }),
             qPrintable(manager.Account()));
    QVERIFY2(manager.WaitFor(QStringLiteral("save done: 1"), 20000), qPrintable(manager.Account()));
    QCOMPARE(ReadAll(iniPath), byEnde);
    QCOMPARE(QDir(QFileInfo(iniPath).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});

    if (cancelled) {
        QVERIFY2(manager.Send([](SmsConn client) { SmsShutdownCancelled(client); }), qPrintable(manager.Account()));
        // Still running and still in the session a while later, and still played.
        QTest::qWait(1000);
        QCOMPARE(game.Process.state(), QProcess::Running);
        QVERIFY2(manager.HasClient(), qPrintable(manager.Account()));
        game.Process.write("picset 2\n");
        QVERIFY2(game.WaitFor("picset 2", 20000), qPrintable(game.Account()));
        QVERIFY2(manager.HasClient(), qPrintable(manager.Account()));
        game.Signal(SIGTERM);
        QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
        QCOMPARE(ReadAll(iniPath), IniWrittenByEnde(LogoutIni, [](TGameFixture &f) { f.ChoosePicSet(2); }));
    } else {
        QVERIFY2(manager.Send([](SmsConn client) { SmsDie(client); }), qPrintable(manager.Account()));
        QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
        QCOMPARE(ReadAll(iniPath), byEnde);
    }
    // The game left the session as it ended.
    QVERIFY2(manager.WaitFor(QStringLiteral("closed"), 5000), qPrintable(manager.Account()));
#endif
}

// The session manager dies (SIGKILL, as when it crashes): the game saves as at a logout, leaves
// the broken connection and plays on, and ends later as "Ende" does.
void TestSessionManager::killedManagerLeavesTheGamePlaying()
{
#ifdef GEMINO_HAVE_XSMP
    TXServer xvfb;
    QVERIFY2(!xvfb.Display().isEmpty(), "Xvfb did not start");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, LogoutIni);

    QProcess manager;
    manager.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ManagerArg), home.path()});
    QByteArray address, authority;
    auto told = [&manager](const QByteArray &what) {
        QByteArray line;
        if (QTest::qWaitFor([&] { return manager.canReadLine() || manager.state() == QProcess::NotRunning; }, 20000)
            && manager.canReadLine())
            line = manager.readLine().trimmed();
        return line.startsWith(what + ' ') ? line.mid(what.size() + 1) : (line == what ? what : QByteArray());
    };
    address = told("address");
    authority = told("authority");
    QVERIFY2(!address.isEmpty() && !authority.isEmpty(), manager.readAllStandardError().constData());
    // A killed manager leaves its local sockets behind: they go with the test.
    auto sockets = qScopeGuard([&] {
        if (manager.state() != QProcess::NotRunning) {
            manager.kill();
            manager.waitForFinished(5000);
        }
        for (const QByteArray &id : address.split(',')) {
            const QByteArray path = id.mid(id.indexOf(':') + 1);
            if (path.startsWith(IceSocketDir + QByteArray("/")))
                ::unlink(path.constData());
        }
    });

    // What the game must write, worked out before any child starts: a child started with a
    // modifier shares this process's memory until it runs its program.
    const QByteArray savedAtTheLoss = IniWrittenByEnde(LogoutIni);
    const QByteArray savedAtTheEnd = IniWrittenByEnde(LogoutIni, [](TGameFixture &f) { f.ChoosePicSet(2); });
    TChildSetup setup;
    setup.Env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + xvfb.Display().toLatin1(), "SESSION_MANAGER=" + address,
                 "ICEAUTHORITY=" + authority, "XDG_RUNTIME_DIR=" + QFile::encodeName(home.path())};
    TGameChild game;
    auto ending = qScopeGuard([&] {
        if (game.Process.state() != QProcess::NotRunning) {
            game.Process.kill();
            game.Process.waitForFinished(5000);
        }
    });
    QVERIFY2(game.Start(setup, QString(), home.path()), qPrintable(game.Account()));
    QCOMPARE(told("registered"), QByteArray("registered"));
    QCOMPARE(ReadAll(iniPath), LogoutIni);

    QCOMPARE(::kill(manager.processId(), SIGKILL), 0);
    QVERIFY(manager.waitForFinished(10000));
    QVERIFY2(QTest::qWaitFor([&] { return ReadAll(iniPath) == savedAtTheLoss; }, 20000),
             qPrintable(game.Account()));
    // Still running a while later, and still played.
    QTest::qWait(1000);
    QCOMPARE(game.Process.state(), QProcess::Running);
    game.Process.write("picset 2\n");
    QVERIFY2(game.WaitFor("picset 2", 20000), qPrintable(game.Account()));
    game.Signal(SIGTERM);
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QCOMPARE(ReadAll(iniPath), savedAtTheEnd);
#endif
}

int main(int argc, char **argv)
{
#ifdef GEMINO_HAVE_XSMP
    if (argc == 3 && std::strcmp(argv[1], ManagerArg) == 0)
        return RunManagerChild(argv[2]);
#endif
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv);
    int result;
    {
        TApplication app(argc, argv);
        TestSessionManager test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    return result;
}

#include "tst_sessionmanager.moc"
