#include "sound_thread.h"

#include "cue_file.h"
#include "gemino_log.h"
#include "gemino_product.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <canberra.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every cue plays under this one id: a new cue stops the one still playing.
constexpr std::uint32_t CueId = 1;
// A cue that waited this long for the sound thread (a server that stopped answering, a cue file on
// storage that did) is dropped: a press is not to sound seconds after it was made.
constexpr auto StaleAfter = std::chrono::seconds(1);
// After a failed connection the next cue tries again only this much later.
constexpr auto RetryOpenAfter = std::chrono::seconds(5);
// At quit the sound thread has this long to close its connection. One stuck in a server that
// stopped answering, or in a read from storage that did, is left behind: the exit goes on.
constexpr auto StopWait = std::chrono::milliseconds(300);

struct TCueRequest
{
    QByteArray File;
    Clock::time_point Asked;
};

// What the window's thread and the sound thread share; held by both, so that a thread left behind
// at quit still finds it when it wakes.
struct TMailbox
{
    std::mutex Lock;
    std::condition_variable Wake;
    std::optional<TCueRequest> Next;
    bool OpenWanted = false;
    std::atomic<bool> Stop = false;
    bool Stopped = false;
};

// What is said once per run, whichever sound thread finds it.
struct TReported
{
    std::mutex Lock;
    bool NoSound = false;
    bool CueError = false;
    QSet<QByteArray> Unplayable;
};

TReported &Reported()
{
    // Never destroyed: a sound thread left behind at quit may still look here.
    static TReported *const reported = new TReported;
    return *reported;
}

// Whether this is the first time the run has this to say.
bool FirstTime(bool TReported::*flag)
{
    TReported &r = Reported();
    const std::lock_guard<std::mutex> lock(r.Lock);
    return !std::exchange(r.*flag, true);
}

// libcanberra, loaded on the sound thread when the first connection is made, not linked: the
// window's start then waits neither for it nor for the six libraries it brings (its reader of
// Ogg Vorbis files among them), which are most of what the dynamic linker does at start beyond
// Qt's own. The package depends on it all the same.
struct TCanberra
{
    decltype(&ca_context_create) ContextCreate;
    decltype(&ca_context_change_props) ContextChangeProps;
    decltype(&ca_context_open) ContextOpen;
    decltype(&ca_context_destroy) ContextDestroy;
    decltype(&ca_context_cancel) ContextCancel;
    decltype(&ca_context_play) ContextPlay;
    decltype(&ca_strerror) StrError;
};

// The library's functions, or nullptr with the reason in `why` where it cannot be loaded.
const TCanberra *Canberra(std::string *why)
{
    struct TLoaded
    {
        std::optional<TCanberra> Functions;
        std::string Why;
    };
    static const TLoaded loaded = []() -> TLoaded {
        // Kept for the program's lifetime: the server's threads it starts may outlive a context.
        void *library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return {std::nullopt, dlerror()};
        const auto bind = [library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        TCanberra ca{};
        if (!bind(ca.ContextCreate, "ca_context_create") || !bind(ca.ContextChangeProps, "ca_context_change_props")
            || !bind(ca.ContextOpen, "ca_context_open") || !bind(ca.ContextDestroy, "ca_context_destroy")
            || !bind(ca.ContextCancel, "ca_context_cancel") || !bind(ca.ContextPlay, "ca_context_play")
            || !bind(ca.StrError, "ca_strerror"))
            return {std::nullopt, "libcanberra.so.0 lacks a function"};
        return {ca, std::string()};
    }();
    if (!loaded.Functions && why)
        *why = loaded.Why;
    return loaded.Functions ? &*loaded.Functions : nullptr;
}

// The cues' connection to the sound server, used on the sound thread alone.
class TSoundServer
{
public:
    explicit TSoundServer(const TMailbox &mailbox)
        : FMailbox(mailbox)
    {
    }
    ~TSoundServer()
    {
        if (FContext)
            FCa->ContextDestroy(FContext);
        ReleaseBytes();
    }
    TSoundServer(const TSoundServer &) = delete;
    TSoundServer &operator=(const TSoundServer &) = delete;

    bool Open();
    void Play(const QByteArray &file, const TCueFile &checked);
    void ReportUnplayable(const QByteArray &file);

private:
    void Disconnected(const char *cause);
    // Nothing is said once the game has begun to quit.
    bool Quiet() const { return FMailbox.Stop; }

    // The checked bytes of a cue in memory of their own (a memfd) that the server library reads
    // by its name in /proc/self/fd: no FIFO or device put at the cue's name meanwhile can reach
    // it. Held until ReleaseBytes, once the play has read them (libcanberra reads the file within
    // ca_context_play, uploading it to the server's cache). The name; `file` itself where this
    // process may not open its own /proc/self (a /proc mounted with hidepid, some containers), as
    // no other file would be taken away however the game ends.
    QByteArray HoldBytes(const QByteArray &file, const QByteArray &bytes);
    void ReleaseBytes();

    const TMailbox &FMailbox;
    const TCanberra *FCa = nullptr; // set by the first Open that finds the library
    ca_context *FContext = nullptr;
    int FBytes = -1;
    std::optional<Clock::time_point> FRetryAt;
};

bool TSoundServer::Open()
{
    if (FContext)
        return true;
    if (FRetryAt && Clock::now() < *FRetryAt)
        return false;
    std::string why;
    FCa = Canberra(&why);
    if (!FCa) {
        Disconnected(why.c_str());
        return false;
    }
    ca_context *context = nullptr;
    int error = FCa->ContextCreate(&context);
    if (error == CA_SUCCESS)
        error = FCa->ContextChangeProps(context, CA_PROP_APPLICATION_NAME, GEMINO_PRODUCT_NAME,
                                        CA_PROP_APPLICATION_ID, GEMINO_DESKTOP_ID,
                                        CA_PROP_APPLICATION_ICON_NAME, "geminogame", nullptr);
    if (error == CA_SUCCESS)
        error = FCa->ContextOpen(context);
    if (error != CA_SUCCESS) {
        if (context)
            FCa->ContextDestroy(context);
        Disconnected(FCa->StrError(error));
        return false;
    }
    FContext = context;
    return true;
}

namespace {
bool WriteWhole(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

void TSoundServer::ReleaseBytes()
{
    if (FBytes >= 0)
        ::close(FBytes);
    FBytes = -1;
}

QByteArray TSoundServer::HoldBytes(const QByteArray &file, const QByteArray &bytes)
{
    ReleaseBytes();
    FBytes = memfd_create("gemino-cue", MFD_CLOEXEC);
    if (FBytes >= 0 && WriteWhole(FBytes, bytes)) {
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(FBytes);
        const int probe = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            ::close(probe);
            return name;
        }
    }
    ReleaseBytes();
    return file;
}

void TSoundServer::Play(const QByteArray &file, const TCueFile &checked)
{
    FCa->ContextCancel(FContext, CueId);
    const QByteArray played = HoldBytes(file, checked.Bytes);
    // Cached permanently under its own name: the first play uploads the file as a sample, every
    // later one only names it.
    const int error = FCa->ContextPlay(FContext, CueId, CA_PROP_EVENT_ID, checked.SampleName.c_str(),
                                      CA_PROP_MEDIA_FILENAME, played.constData(),
                                      CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                      CA_PROP_MEDIA_ROLE, "event", nullptr);
    ReleaseBytes();
    if (error == CA_ERROR_DISCONNECTED || error == CA_ERROR_STATE || error == CA_ERROR_NODRIVER) {
        Disconnected(FCa->StrError(error));
    } else if (error == CA_ERROR_NOTFOUND && (played != file || CheckCueFile(file).State == TCueFile::TState::Playable)) {
        // The bytes were just found playable: what was not found is a device to play them on (no
        // server answered, and libcanberra went on to a sound card there is none of).
        Disconnected("no sound device");
    } else if (error != CA_SUCCESS && !Quiet() && FirstTime(&TReported::CueError)) {
        qCWarning(lcGemino, "Sound cue \"%s\" could not be played: %s.", ShownCuePath(file).constData(),
                  FCa->StrError(error));
    }
}

// The server went away, or none answered: the next cue, a while later, connects again.
void TSoundServer::Disconnected(const char *cause)
{
    if (FContext)
        FCa->ContextDestroy(FContext);
    FContext = nullptr;
    FRetryAt = Clock::now() + RetryOpenAfter;
    if (!Quiet() && FirstTime(&TReported::NoSound))
        qCWarning(lcGemino, "No sound: %s; the cues are silent until a sound server answers.", cause);
}

void TSoundServer::ReportUnplayable(const QByteArray &file)
{
    TReported &r = Reported();
    {
        const std::lock_guard<std::mutex> lock(r.Lock);
        if (Quiet() || r.Unplayable.contains(file))
            return;
        r.Unplayable.insert(file);
    }
    qCWarning(lcGemino, "Sound cue \"%s\" is not a WAV file that can be played; it stays silent.",
              ShownCuePath(file).constData());
}

// The sound thread: takes the latest cue, looks at its file, and plays it unless it waited too
// long (the file's storage or the server held it up); closes the connection when told to stop.
void RunSoundThread(const std::shared_ptr<TMailbox> &mailbox)
{
    pthread_setname_np(pthread_self(), "gemino-sound");
    {
        TSoundServer server(*mailbox);
        for (;;) {
            std::optional<TCueRequest> cue;
            {
                std::unique_lock<std::mutex> lock(mailbox->Lock);
                mailbox->Wake.wait(lock, [&] { return mailbox->Next || mailbox->OpenWanted || mailbox->Stop; });
                if (mailbox->Stop)
                    break;
                cue = std::exchange(mailbox->Next, std::nullopt);
                mailbox->OpenWanted = false;
            }
            const TCueFile checked = cue ? CheckCueFile(cue->File) : TCueFile{};
            if (checked.State == TCueFile::TState::Unplayable)
                server.ReportUnplayable(cue->File);
            if (!server.Open() || checked.State != TCueFile::TState::Playable)
                continue;
            if (Clock::now() - cue->Asked < StaleAfter && !mailbox->Stop)
                server.Play(cue->File, checked);
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mailbox->Lock);
        mailbox->Stopped = true;
    }
    mailbox->Wake.notify_all();
}

// Blocks every signal in the calling thread for its lifetime: a thread started meanwhile, and the
// server library's own threads it starts, take none, so the session's signals reach the window's
// thread, which ends the game.
class TSignalsBlocked
{
public:
    TSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &FPrevious);
    }
    ~TSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }
    TSignalsBlocked(const TSignalsBlocked &) = delete;
    TSignalsBlocked &operator=(const TSignalsBlocked &) = delete;

private:
    sigset_t FPrevious;
};

// The sound thread of the windows that play cues: started for the first of them, stopped when
// the last goes.
class TSoundThread
{
public:
    TSoundThread()
        : FMailbox(std::make_shared<TMailbox>())
    {
        const TSignalsBlocked blocked;
        FThread = std::thread(RunSoundThread, FMailbox);
    }
    ~TSoundThread() { Stop(); }
    TSoundThread(const TSoundThread &) = delete;
    TSoundThread &operator=(const TSoundThread &) = delete;

    // The running thread, started when none runs; null when it cannot be started.
    static std::shared_ptr<TSoundThread> Shared();

    // Tells the thread to stop and waits for it a short while: joined when it stopped, else left
    // behind. Nothing plays after it.
    void Stop()
    {
        if (!FThread.joinable())
            return;
        FMailbox->Stop = true;
        std::unique_lock<std::mutex> lock(FMailbox->Lock);
        FMailbox->Wake.notify_all();
        const bool stopped = FMailbox->Wake.wait_for(lock, StopWait, [this] { return FMailbox->Stopped; });
        lock.unlock();
        stopped ? FThread.join() : FThread.detach();
    }

    // Leaves a cue for the sound thread; a cue it has not taken yet gives way to this one.
    void Post(const QString &file)
    {
        {
            const std::lock_guard<std::mutex> lock(FMailbox->Lock);
            FMailbox->Next = TCueRequest{QFile::encodeName(file), Clock::now()};
        }
        FMailbox->Wake.notify_all();
    }

    void Prepare()
    {
        {
            const std::lock_guard<std::mutex> lock(FMailbox->Lock);
            FMailbox->OpenWanted = true;
        }
        FMailbox->Wake.notify_all();
    }

private:
    std::shared_ptr<TMailbox> FMailbox;
    std::thread FThread;
};

std::mutex RunningLock;
std::weak_ptr<TSoundThread> Running;

// The application object's end stops the thread too, should a window that plays cues outlive it.
void StopAtQuit()
{
    std::shared_ptr<TSoundThread> thread;
    {
        const std::lock_guard<std::mutex> locked(RunningLock);
        thread = Running.lock();
    }
    if (thread)
        thread->Stop();
}

std::shared_ptr<TSoundThread> TSoundThread::Shared()
{
    const std::lock_guard<std::mutex> locked(RunningLock);
    std::shared_ptr<TSoundThread> thread = Running.lock();
    if (thread)
        return thread;
    static const bool stopsAtQuit = (qAddPostRoutine(StopAtQuit), true);
    (void)stopsAtQuit;
    try {
        thread = std::make_shared<TSoundThread>();
    } catch (const std::system_error &e) {
        if (FirstTime(&TReported::NoSound))
            qCWarning(lcGemino, "No sound: the sound thread could not be started (%s); the cues are silent "
                                "until it can be.", e.what());
        return nullptr;
    }
    Running = thread;
    return thread;
}

class TDesktopSoundBackEnd final : public TSoundBackEnd
{
public:
    void Play(const QString &file) override
    {
        if (Thread())
            FThread->Post(file);
    }
    void Prepare() override
    {
        if (Thread())
            FThread->Prepare();
    }

private:
    // Started on the first cue or connection asked for; tried again at the next one when it could
    // not be started.
    bool Thread()
    {
        if (!FThread)
            FThread = TSoundThread::Shared();
        return FThread != nullptr;
    }

    std::shared_ptr<TSoundThread> FThread;
};

} // namespace

std::unique_ptr<TSoundBackEnd> NewDesktopSoundBackEnd()
{
    return std::make_unique<TDesktopSoundBackEnd>();
}
