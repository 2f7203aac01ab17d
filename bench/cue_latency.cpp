// Press to first sample on the sink: the real main window (offscreen) plays its cues through a
// private PulseAudio server with a null sink, whose monitor parec records; a thread of its own reads
// the recording as it comes and dates the first sample of each sound by the moment it arrived
// (the monitor hands on blocks of about a millisecond), so a figure is at most that much late. Each press on a card (the card's press handler,
// as in the press figure) is timed up to the first sample of its "down.wav" on the sink. The
// window appears, and the presses begin a moment later, as a player's would; the first press also
// uploads the cue to the server. Prints the times in milliseconds, one a line.
#include "gemino_application.h"
#include "pulse_server.h"
#include "unit_geminogame.h"
#include "app_paths.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = TPulseServer::Rate;
constexpr int Presses = 30;
// A sample louder than this after this many quiet ones starts a sound.
constexpr int Loud = 328; // -40 dBFS
constexpr int QuietBefore = Rate / 200; // 5 ms

// parec on the sink's monitor, read on a thread of its own; notes when each sound began.
class TOnsetWatch
{
public:
    explicit TOnsetWatch(const TPulseServer &server)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            std::exit(1);
        const std::string address = server.Address().toStdString();
        const std::string source = std::string(TPulseServer::SinkName) + ".monitor";
        const std::string rate = "--rate=" + std::to_string(Rate);
        const char *argv[] = {"parec", "-s", address.c_str(), "-d", source.c_str(), "--raw", "--format=s16le",
                              "--channels=1", rate.c_str(), "--latency-msec=1", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        if (posix_spawnp(&FParec, "parec", &actions, nullptr, const_cast<char **>(argv), environ) != 0)
            std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        FFd = pipeFds[0];
        FReader = std::thread([this] { Read(); });
    }
    ~TOnsetWatch()
    {
        kill(FParec, SIGTERM);
        waitpid(FParec, nullptr, 0);
        FReader.join();
        ::close(FFd);
    }

    // The first sound that began at `after` or later, waiting up to 2 s for it.
    std::optional<Clock::time_point> OnsetAfter(Clock::time_point after)
    {
        std::unique_lock<std::mutex> lock(FLock);
        std::optional<Clock::time_point> found;
        FChanged.wait_for(lock, std::chrono::seconds(2), [&] {
            for (Clock::time_point t : FOnsets) {
                if (t >= after) {
                    found = t;
                    return true;
                }
            }
            return false;
        });
        return found;
    }


private:
    void Read()
    {
        std::vector<qint16> chunk(4096);
        int quiet = QuietBefore;
        for (;;) {
            const ssize_t got = ::read(FFd, chunk.data(), chunk.size() * sizeof(qint16));
            const Clock::time_point now = Clock::now();
            if (got <= 0)
                return;
            const size_t n = size_t(got) / sizeof(qint16);
            for (size_t i = 0; i < n; ++i) {
                if (std::abs(chunk[i]) <= Loud) {
                    ++quiet;
                    continue;
                }
                if (quiet >= QuietBefore) {
                    // Dated when the recording got it: the sink had it no later than that.
                    const std::lock_guard<std::mutex> lock(FLock);
                    FOnsets.push_back(now);
                    FChanged.notify_all();
                }
                quiet = 0;
            }
        }
    }

    pid_t FParec = 0;
    int FFd = -1;
    std::thread FReader;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<Clock::time_point> FOnsets;
};

} // namespace

int main(int argc, char **argv)
{
    if (!TPulseServer::Available()) {
        std::fprintf(stderr, "cue_latency: pulseaudio and parec are needed\n");
        return 1;
    }
    TPulseServer server;
    const QString failure = server.Start();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "cue_latency: %s\n", qPrintable(failure));
        return 1;
    }
    qputenv("PULSE_SERVER", server.Address());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TApplication app(argc, argv);
    TOnsetWatch watch(server);

    // No settings file: the cues are on.
    auto game = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
    game->show();
    if (!QTest::qWaitForWindowExposed(game.get()))
        return 1;
    QTest::qWait(600);
    for (int i = 0; i < Presses; ++i) {
        const Clock::time_point start = Clock::now();
        game->MemImageMouseDown(1);
        game->MemImageMouseUp();
        QCoreApplication::processEvents();
        const std::optional<Clock::time_point> onset = watch.OnsetAfter(start);
        if (!onset) {
            std::fprintf(stderr, "cue_latency: press %d was not heard within 2 s\n", i + 1);
            return 1;
        }
        std::printf("%.3f\n", std::chrono::duration<double, std::milli>(*onset - start).count());
        // down.wav is 20 ms; the next press comes after a quiet moment.
        QTest::qWait(120);
    }
    game.reset();
    return 0;
}
