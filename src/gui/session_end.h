// The end of a session ends the game as "Ende" does: SIGTERM, SIGHUP and SIGINT, and the session
// manager's request to save, close the main window and leave the event loops, and the window's
// destruction writes the settings, the one time it does at every end.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

class TSessionEnd : public QObject
{
    Q_OBJECT
public:
    // Watches for the three signals (for the rest of the process) and the session manager.
    explicit TSessionEnd(QWidget *mainWindow);

    // Closes the main window and leaves every event loop, a modal dialog's too; from then on
    // the three signals are ignored, so none interrupts the save that follows.
    void EndSession();

private:
    void SignalArrived();

    QPointer<QWidget> FMainWindow;
    QSocketNotifier *FNotifier;
    bool FEnding = false;
};

// Creates the main window, fits it to its screen, shows it and runs the event loop until the
// window is closed or the session ends; then destroys the window. Returns the loop's result.
int RunGame();
