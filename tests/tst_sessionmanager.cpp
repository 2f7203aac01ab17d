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

#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <vector>

#ifdef GEMINO_HAVE_XSMP
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#endif

namespace {

// Settings with values the game corrects and text it normalises, so that a save shows in the bytes.
const QByteArray LogoutIni("; kept\n[setup]\nPicSet=3\nDeckPage=7\nSoundOn=0\n[STATE]\n  Player = Eva  \n[Other]\nx=1\n");

// Where libICE puts its local sockets; made by the first ICE listener on the machine.
constexpr char IceSocketDir[] = "/tmp/.ICE-unix";

#ifdef GEMINO_HAVE_XSMP
// A session manager for one client at a time. It serves its clients from a thread of its own, as
// the separate process it is on a desktop would: the game's registration waits for the manager's
// answer while the game starts. Every use of libICE and libSM, and what was heard, is under one
// lock.
class TSessionManager
{
public:
    explicit TSessionManager(const QString &dir)
        : FAuthorityFile(QFile::encodeName(dir + QStringLiteral("/ICEauthority")))
    {
        Current() = this;
        char error[256] = "";
        // Once per process: libSM keeps the protocol registered.
        static const bool initialised = SmsInitialize("Gemino Game tests", "1.0", NewClient, nullptr, nullptr,
                                                      sizeof error, error);
        // Left at libICE's defaults, a broken connection would end the test process.
        IceSetIOErrorHandler([](IceConn) {});
        IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) { Note(QStringLiteral("ICE error")); });
        SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) { Note(QStringLiteral("XSMP error")); });
        if (!initialised) {
            FError = QStringLiteral("SmsInitialize: %1").arg(QString::fromLocal8Bit(error));
            return;
        }
        if (!IceListenForConnections(&FListenCount, &FListeners, sizeof error, error)) {
            FError = QStringLiteral("IceListenForConnections: %1").arg(QString::fromLocal8Bit(error));
            return;
        }
        Authorise();
        if (FError.isEmpty())
            FServer = std::thread([this] { Serve(); });
    }
    ~TSessionManager()
    {
        FStop = true;
        if (FServer.joinable())
            FServer.join();
        for (IceConn connection : std::vector<IceConn>(FConnections))
            Drop(connection);
        if (FListeners)
            IceFreeListenObjs(FListenCount, FListeners); // takes the local socket off the disk
        Current() = nullptr;
    }
    TSessionManager(const TSessionManager &) = delete;
    TSessionManager &operator=(const TSessionManager &) = delete;

    // Empty when the manager listens.
    QString Error() const { return FError; }
    // The value of SESSION_MANAGER for a client on this machine, and its ICEAUTHORITY.
    QByteArray Address() const { return FLocalIds.join(','); }
    QByteArray AuthorityFile() const { return FAuthorityFile; }

    // What the clients did, in order: "registered", "save done: 1", "closed", "lost", ...
    QStringList Heard() const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return FHeard;
    }
    QString Account() const { return QStringLiteral("the manager heard: ") + Heard().join(u", "); }
    // Waits up to ms for the heard line; false when it did not come.
    bool WaitFor(const QString &line, int ms) const
    {
        QDeadlineTimer deadline(ms);
        while (!Heard().contains(line)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    // Whether a client is registered (and has not left).
    bool HasClient() const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return FClient;
    }
    // Sends the registered client a message, as libSM's SmsSaveYourself, SmsShutdownCancelled or
    // SmsDie, and forgets what was heard before; false when no client is registered.
    template <typename F>
    bool Send(F message)
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (!FClient)
            return false;
        FHeard.clear();
        message(FClient);
        return true;
    }

private:
    // A cookie for this manager's local addresses, for the connection and for the session
    // protocol: libICE keeps the manager's copy, the client reads its copy from the file.
    void Authorise()
    {
        char *generated = IceGenerateMagicCookie(16);
        const QByteArray cookie(generated, 16);
        std::free(generated);
        FILE *file = std::fopen(FAuthorityFile.constData(), "we");
        if (file)
            fchmod(fileno(file), 0600);
        for (int i = 0; i < FListenCount; ++i) {
            char *id = IceGetListenConnectionString(FListeners[i]);
            const QByteArray networkId(id);
            std::free(id);
            if (!networkId.startsWith("local/") && !networkId.startsWith("unix/"))
                continue;
            FLocalIds << networkId;
            FLocalListeners << FListeners[i];
            for (const char *protocol : {"ICE", "XSMP"}) {
                IceAuthDataEntry data{const_cast<char *>(protocol), const_cast<char *>(networkId.constData()),
                                      const_cast<char *>("MIT-MAGIC-COOKIE-1"), 16,
                                      const_cast<char *>(cookie.constData())};
                IceSetPaAuthData(1, &data);
                IceAuthFileEntry entry{data.protocol_name, 0, nullptr, data.network_id, data.auth_name,
                                       data.auth_data_length, data.auth_data};
                if (!file || !IceWriteAuthFileEntry(file, &entry))
                    FError = QStringLiteral("cannot write the ICE authority file");
            }
        }
        if (!file || std::fclose(file) != 0)
            FError = QStringLiteral("cannot write the ICE authority file");
        if (FLocalIds.isEmpty())
            FError = QStringLiteral("libICE listens on no local socket");
    }

    void Serve()
    {
        while (!FStop) {
            std::vector<pollfd> fds;
            std::vector<IceConn> connections;
            {
                const std::lock_guard<std::mutex> lock(FLock);
                for (IceListenObj listener : FLocalListeners)
                    fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
                connections = FConnections;
                for (IceConn connection : connections)
                    fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const std::lock_guard<std::mutex> lock(FLock);
            for (qsizetype i = 0; i < FLocalListeners.size(); ++i) {
                if (fds[size_t(i)].revents)
                    Accept(FLocalListeners[i]);
            }
            for (size_t i = 0; i < connections.size(); ++i) {
                if (fds[size_t(FLocalListeners.size()) + i].revents)
                    Process(connections[i]);
            }
        }
    }

    void Process(IceConn connection)
    {
        switch (IceProcessMessages(connection, nullptr, nullptr)) {
        case IceProcessMessagesIOError:
            FHeard << QStringLiteral("lost");
            Drop(connection);
            break;
        case IceProcessMessagesConnectionClosed: // by the close_connection callback
            Forget(connection);
            break;
        default:
            break;
        }
    }

    void Accept(IceListenObj listener)
    {
        IceAcceptStatus accepted;
        IceConn connection = IceAcceptConnection(listener, &accepted);
        if (!connection)
            return;
        // The connection's own setup (version, authentication) takes a few messages.
        QDeadlineTimer deadline(10000);
        while (IceConnectionStatus(connection) == IceConnectPending && !deadline.hasExpired()) {
            pollfd fd{IceConnectionNumber(connection), POLLIN, 0};
            if (poll(&fd, 1, 100) > 0 && IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError)
                break;
        }
        if (IceConnectionStatus(connection) == IceConnectAccepted) {
            FConnections.push_back(connection);
        } else {
            FHeard << QStringLiteral("refused");
            IceSetShutdownNegotiation(connection, False);
            IceCloseConnection(connection);
        }
    }

    void Drop(IceConn connection)
    {
        if (FClient && SmsGetIceConnection(FClient) == connection) {
            SmsCleanUp(FClient);
            FClient = nullptr;
        }
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        Forget(connection);
    }
    void Forget(IceConn connection) { std::erase(FConnections, connection); }

    // The manager libSM's and libICE's callbacks reach: the one that lives. They run in the
    // serving thread, under the lock.
    static TSessionManager *&Current()
    {
        static TSessionManager *current = nullptr;
        return current;
    }
    static void Note(const QString &what)
    {
        if (Current())
            Current()->FHeard << what;
    }
    static Status NewClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        std::memset(callbacks, 0, sizeof *callbacks);
        callbacks->register_client.callback = [](SmsConn connection, SmPointer, char *previousId) -> Status {
            std::free(previousId);
            char *id = SmsGenerateClientID(connection);
            const bool replied = id && SmsRegisterClientReply(connection, id);
            std::free(id);
            if (!replied)
                return 0;
            Current()->FClient = connection;
            Note(QStringLiteral("registered"));
            // A new client's first save, as the protocol has it: its state only, no shutdown.
            SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
            return 1;
        };
        callbacks->interact_request.callback = [](SmsConn connection, SmPointer, int) {
            Note(QStringLiteral("interact request"));
            SmsInteract(connection);
        };
        callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool cancel) {
            Note(QStringLiteral("interact done: %1").arg(cancel));
        };
        callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
            Note(QStringLiteral("save request"));
        };
        callbacks->save_yourself_phase2_request.callback = [](SmsConn connection, SmPointer) {
            Note(QStringLiteral("phase 2 request"));
            SmsSaveYourselfPhase2(connection);
        };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer, Bool success) {
            Note(QStringLiteral("save done: %1").arg(success));
        };
        callbacks->close_connection.callback = [](SmsConn connection, SmPointer, int count, char **reasons) {
            SmFreeReasons(count, reasons);
            Note(QStringLiteral("closed"));
            if (Current()->FClient == connection)
                Current()->FClient = nullptr;
            IceConn ice = SmsGetIceConnection(connection);
            SmsCleanUp(connection);
            IceSetShutdownNegotiation(ice, False);
            IceCloseConnection(ice); // freed once IceProcessMessages returns
        };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
            for (int i = 0; i < count; ++i)
                SmFreeProperty(properties[i]);
            std::free(properties);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
            for (int i = 0; i < count; ++i)
                std::free(names[i]);
            std::free(names);
        };
        callbacks->get_properties.callback = [](SmsConn connection, SmPointer) {
            SmsReturnProperties(connection, 0, nullptr);
        };
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
        return Current() ? 1 : 0;
    }

    QByteArray FAuthorityFile;
    QString FError;
    int FListenCount = 0;
    IceListenObj *FListeners = nullptr;
    QList<IceListenObj> FLocalListeners;
    QByteArrayList FLocalIds;
    mutable std::mutex FLock;
    std::atomic<bool> FStop = false;
    std::thread FServer;
    std::vector<IceConn> FConnections;
    SmsConn FClient = nullptr;
    QStringList FHeard;
};
#endif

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

// A process that is ended at the end of the scope, asked first (an X server then takes its
// socket and lock file away).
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

} // namespace

class TestSessionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logoutSavesLikeEndeAndTheGameGoesOn_data();
    void logoutSavesLikeEndeAndTheGameGoesOn();
    void cleanupTestCase();

private:
    bool FIceDirMade = false;
};

void TestSessionManager::initTestCase()
{
#ifndef GEMINO_HAVE_XSMP
    QSKIP("built without libSM and libICE (libsm-dev, libice-dev): no session manager to log out of");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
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

    TProcessGuard xvfb;
    xvfb.Process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x1024x24")});
    QVERIFY2(xvfb.Process.waitForReadyRead(20000), "Xvfb did not start");
    const QByteArray display = ':' + xvfb.Process.readLine().trimmed();
    QVERIFY(display.size() > 1);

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

int main(int argc, char **argv)
{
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
