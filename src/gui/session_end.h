// The end of a session. SIGTERM, SIGHUP and SIGINT end the game as "Ende" does: they close the
// main window and leave the event loops, and the window's destruction writes the settings, the one
// time it does at every end. The session manager's request to save before a logout, which the
// user may still cancel, saves the settings and leaves the game running; so does the session
// manager's death (its connection broke), after which the game plays on outside the session.
#pragma once

#include "unit_geminogame.h"

#include <QObject>
#include <QPointer>

class QSocketNotifier;

class TSessionEnd : public QObject
{
    Q_OBJECT
public:
    // Watches for the three signals (for the rest of the process) and the session manager.
    explicit TSessionEnd(TForm_Gemino *mainWindow);

    // Closes the main window and leaves every event loop, a modal dialog's too; from then on
    // the three signals are ignored, so none interrupts the save that follows.
    void EndSession();
    // Saves the settings as "Ende" does and leaves the game running: at the session manager's
    // request before a logout, and when the session manager died.
    void SaveAsAtLogout();

private:
    void SignalArrived();

    QPointer<TForm_Gemino> FMainWindow;
    QSocketNotifier *FNotifier;
    bool FEnding = false;
};
