#include "session_end.h"

#include "board_layout.h"
#include "gemino_log.h"
#include "unit_geminogame.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <utility>
#include <unistd.h>

namespace {
constexpr int SessionSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler only writes a byte into this pipe; the event loop reads it. Made once per
// process, as the handlers stay installed until the process ends.
int SignalPipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
    errno = saved;
}

bool InstallSignalHandlers()
{
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : SessionSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

void IgnoreSessionSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (int signal : SessionSignals)
        sigaction(signal, &action, nullptr);
}
} // namespace

TSessionEnd::TSessionEnd(QWidget *mainWindow)
    : QObject(mainWindow), FMainWindow(mainWindow), FNotifier(nullptr)
{
    if (InstallSignalHandlers()) {
        FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::SignalArrived);
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { EndSession(); });
    // However the event loop ends, the save that follows is not to be cut short by a signal.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { IgnoreSessionSignals(); });
}

void TSessionEnd::SignalArrived()
{
    char bytes[16];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    EndSession();
}

void TSessionEnd::EndSession()
{
    if (FEnding)
        return;
    FEnding = true;
    IgnoreSessionSignals();
    if (FMainWindow)
        FMainWindow->close();
    // A modal dialog's own loop ends too and its showing returns "cancelled".
    QCoreApplication::exit(0);
}

// The main window while it lives (its destruction writes the settings). A process-wide pointer
// because the handler that std::atexit runs takes no arguments; under a lock because Qt's
// Wayland plugin may tell of a lost compositor on a thread of its own.
static TForm_Gemino *GameWindow = nullptr;
static std::mutex GameWindowLock;

// The windowing system gone (the X server died, the connection broke): Qt ends the process with
// exit() from inside the event loop, and the window is never destroyed. The settings are written
// here instead, the one time they are written in that run.
static void SaveSettingsAtExit()
{
    const std::lock_guard<std::mutex> lock(GameWindowLock);
    TForm_Gemino *window = std::exchange(GameWindow, nullptr);
    if (!window)
        return;
    try {
        window->SaveIniFile();
    } catch (const std::exception &e) {
        qCWarning(lcGemino, "%s", e.what());
    }
}

// Qt's Wayland plugin ends the process with _exit() when the compositor is gone (killed, or ended
// in order), which runs no exit handler; it says so just before, and the settings are written then.
static QtMessageHandler QtsHandler = nullptr;

static void WatchForLostCompositor(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")))
        SaveSettingsAtExit();
    if (QtsHandler)
        QtsHandler(type, context, message);
}

int RunGame()
{
    auto window = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
    FitWindowToScreen(window.get());
    new TSessionEnd(window.get());
    {
        const std::lock_guard<std::mutex> lock(GameWindowLock);
        GameWindow = window.get();
    }
    static const bool registered = std::atexit(SaveSettingsAtExit) == 0;
    (void)registered;
    if (!QtsHandler)
        QtsHandler = qInstallMessageHandler(WatchForLostCompositor);
    window->show();
    const int result = QApplication::exec();
    {
        const std::lock_guard<std::mutex> lock(GameWindowLock);
        GameWindow = nullptr;
    }
    window.reset(); // the window's destruction writes the settings
    return result;
}
