#include "program_start.h"

#include "board_layout.h"
#include "gemino_log.h"
#include "session_end.h"
#include "unit_geminogame.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

// The main window while it lives (its destruction writes the settings). A process-wide pointer
// because the handler that std::atexit runs takes no arguments.
static TForm_Gemino *GameWindow = nullptr;

// The windowing system gone (the X server died, the connection broke): Qt ends the process with
// exit() from inside the event loop, and the window is never destroyed. The settings are written
// here instead, the one time they are written in that run.
static void SaveSettingsAtExit()
{
    TForm_Gemino *window = std::exchange(GameWindow, nullptr);
    if (!window)
        return;
    try {
        window->SaveIniFile();
    } catch (const std::exception &e) {
        qCWarning(lcGemino, "%s", e.what());
    }
}

int RunGame()
{
    auto window = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
    FitWindowToScreen(window.get());
    new TSessionEnd(window.get());
    GameWindow = window.get();
    static const bool registered = std::atexit(SaveSettingsAtExit) == 0;
    (void)registered;
    window->show();
    const int result = QApplication::exec();
    GameWindow = nullptr;
    window.reset(); // the window's destruction writes the settings
    return result;
}
