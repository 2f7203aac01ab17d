#include "sound_thread.h"

#include "gemino_log.h"
#include "gemino_product.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <pthread.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every cue plays under this one id: a new cue stops the one still playing.
constexpr std::uint32_t CueId = 1;
// A cue that waited this long for the sound thread (a server that stopped answering) is dropped:
// a press is not to sound seconds after it was made.
constexpr auto StaleAfter = std::chrono::seconds(1);
// After a failed connection the next cue tries again only this much later.
constexpr auto RetryOpenAfter = std::chrono::seconds(5);

struct TCueRequest
{
    QByteArray File;
    Clock::time_point Asked;
};

// The name of the file's sample in the sound server's cache: the same file (path, size, time
// of change) keeps its name from run to run, a changed file gets a new one.
std::string SampleName(const QByteArray &file)
{
    struct stat st {};
    if (stat(file.constData(), &st) != 0)
        return {};
    const QByteArray identity = file + '\0' + QByteArray::number(qint64(st.st_size)) + '\0'
        + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    return "gemino-game-" + QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16).toStdString();
}

// The one sound thread of the process and the one libcanberra context, used only there.
class TSoundThread
{
public:
    static TSoundThread &Instance()
    {
        // Never destroyed: the thread may be stuck in the sound server's library when the process
        // ends, and the exit is not to wait for it, nor to free what it still uses.
        static TSoundThread *const thread = new TSoundThread;
        return *thread;
    }

    // Leaves a cue for the sound thread; a cue it has not taken yet gives way to this one.
    void Post(const QString &file)
    {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FNext = TCueRequest{QFile::encodeName(file), Clock::now()};
        }
        FWake.notify_one();
    }

    void Prepare()
    {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FOpenWanted = true;
        }
        FWake.notify_one();
    }

private:
    TSoundThread()
    {
        // The thread, and the server library's own threads it starts, take no signal: the session
        // signals reach the window's thread, which ends the game.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        std::thread([this] { Run(); }).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Run()
    {
        for (;;) {
            std::optional<TCueRequest> cue;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(lock, [this] { return FNext || FOpenWanted; });
                cue = std::exchange(FNext, std::nullopt);
                FOpenWanted = false;
            }
            if (!Open())
                continue;
            if (cue && Clock::now() - cue->Asked < StaleAfter)
                Play(cue->File);
        }
    }

    bool Open()
    {
        if (FContext)
            return true;
        if (FRetryAt && Clock::now() < *FRetryAt)
            return false;
        ca_context *context = nullptr;
        int error = ca_context_create(&context);
        if (error == CA_SUCCESS)
            error = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, GEMINO_PRODUCT_NAME,
                                            CA_PROP_APPLICATION_ID, GEMINO_DESKTOP_ID,
                                            CA_PROP_APPLICATION_ICON_NAME, "geminogame", nullptr);
        if (error == CA_SUCCESS)
            error = ca_context_open(context);
        if (error != CA_SUCCESS) {
            if (context)
                ca_context_destroy(context);
            NoSound(error);
            return false;
        }
        FContext = context;
        return true;
    }

    void Play(const QByteArray &file)
    {
        const std::string sample = SampleName(file);
        if (sample.empty())
            return;
        ca_context_cancel(FContext, CueId);
        // Cached permanently under its own name: the first play uploads the file as a sample,
        // every later one only names it.
        const int error = ca_context_play(FContext, CueId, CA_PROP_EVENT_ID, sample.c_str(),
                                          CA_PROP_MEDIA_FILENAME, file.constData(),
                                          CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                          CA_PROP_MEDIA_ROLE, "event", nullptr);
        if (error == CA_ERROR_DISCONNECTED || error == CA_ERROR_STATE || error == CA_ERROR_NODRIVER) {
            // The server went away: the next cue connects again.
            ca_context_destroy(FContext);
            FContext = nullptr;
            NoSound(error);
        } else if (error != CA_SUCCESS && !FCueErrorReported) {
            FCueErrorReported = true;
            qCWarning(lcGemino, "Sound cue \"%s\" could not be played: %s.", file.constData(), ca_strerror(error));
        }
    }

    // Said once per run, however often the server is missing.
    void NoSound(int error)
    {
        FRetryAt = Clock::now() + RetryOpenAfter;
        if (FNoSoundReported)
            return;
        FNoSoundReported = true;
        qCWarning(lcGemino, "No sound: %s; the cues stay silent.", ca_strerror(error));
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<TCueRequest> FNext;
    bool FOpenWanted = false;

    // The sound thread's own.
    ca_context *FContext = nullptr;
    std::optional<Clock::time_point> FRetryAt;
    bool FNoSoundReported = false;
    bool FCueErrorReported = false;
};

class TDesktopSoundBackEnd final : public TSoundBackEnd
{
public:
    void Play(const QString &file) override { TSoundThread::Instance().Post(file); }
    void Prepare() override { TSoundThread::Instance().Prepare(); }
};

} // namespace

std::unique_ptr<TSoundBackEnd> NewDesktopSoundBackEnd()
{
    return std::make_unique<TDesktopSoundBackEnd>();
}
