// The application object: name, version, icon, and the default error handler. Every error that
// escapes an event handler is caught where the event loop dispatches it and shown in the
// error box; OK returns to the event loop, Abort ends the program at once.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication
{
    Q_OBJECT
public:
    // Before Qt starts: closed standard descriptors opened on /dev/null, SIGXFSZ and SIGPIPE ignored.
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box for one error: the message with a full stop added when missing, an empty
    // line and the two "Press …" lines, buttons OK and Abort.
    static void ShowException(const QString &message);
    // Shows the error box for the exception being handled (call inside a catch block).
    static void HandleException(std::exception_ptr error);
    // Runs a step of a handler; an error it raises goes to the error box, as at the event loop.
    static void Guarded(const std::function<void()> &step);

    // The window the error box belongs to, so that it opens over the game.
    static QWidget *ErrorBoxOwner();

    // The error box's full text for a message.
    static QString ErrorBoxText(const QString &message);
};

// Binds an event handler to a signal so that an error it raises ends the handler and goes to
// the error box right there, instead of unwinding through the toolkit's own frames.
template <typename TObj>
auto Handler(TObj *obj, void (TObj::*method)())
{
    return [obj, method] { TApplication::Guarded([obj, method] { (obj->*method)(); }); };
}

// The same for a handler given as a callable, e.g. one that captures a card's index.
template <typename TObj, typename F>
auto Handler(TObj *, F step)
{
    return [step] { TApplication::Guarded(step); };
}

// Sets the application's name, version, desktop file name, icon, palette and Qt's German texts
// before the main window is created.
void SetupApplication(QApplication &app);

// Loads Qt's own German texts into the application; false when the catalogue is not installed,
// with one warning in the game's log that Qt's own texts stay in English.
bool LoadQtGerman(QApplication &app);
