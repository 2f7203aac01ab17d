#include "program_start.h"

#include "board_layout.h"
#include "gemino_log.h"
#include "session_end.h"
#include "unit_geminogame.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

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
