// A session manager started by a test, as a desktop has one: libSM's and libICE's server side on
// a local ICE socket, with a magic cookie for its clients in an authority file of its own. It
// serves from a thread of its own, as the separate process it is on a desktop would, and notes
// what its client tells it.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

// One client at a time. The thread is needed: a client's registration waits for the manager's
// answer while the client starts. Every use of libICE and libSM, and what was heard, is under one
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
