#include "session_end.h"

#include "gemino_application.h"
#include "unit_geminogame.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#ifdef GEMINO_HAVE_ICE
#include <X11/ICE/ICElib.h>
#include <sys/eventfd.h>
#endif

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

#ifdef GEMINO_HAVE_ICE
// The session's end of the window, for libICE's error handler, which is given no object.
QPointer<TSessionEnd> SessionWatch;

// The session manager's connection broke (the manager died): libICE's default handler would end
// the game. The connection is dropped instead: its descriptor is made one that never becomes
// readable (an eventfd nobody writes), so Qt's watch on it goes quiet and no later descriptor takes
// its number; libICE marks the connection broken and writes nothing more to it. The settings are
// saved as at a logout, and the game plays on outside any session.
extern "C" void DropDeadSessionManager(IceConn connection)
{
    const int fd = IceConnectionNumber(connection);
    const int quiet = eventfd(0, EFD_CLOEXEC);
    if (quiet >= 0 && fd >= 0 && quiet != fd) {
        dup3(quiet, fd, O_CLOEXEC);
        ::close(quiet);
    }
    if (SessionWatch)
        QMetaObject::invokeMethod(SessionWatch, &TSessionEnd::SaveAsAtLogout, Qt::QueuedConnection);
}
#endif

void IgnoreSessionSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (int signal : SessionSignals)
        sigaction(signal, &action, nullptr);
}
} // namespace

TSessionEnd::TSessionEnd(TForm_Gemino *mainWindow)
    : QObject(mainWindow), FMainWindow(mainWindow), FNotifier(nullptr)
{
    if (InstallSignalHandlers()) {
        FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::SignalArrived);
    }
    // The session manager asks to save before the logout, which the user may still cancel: the
    // settings are saved and the game goes on. The game ends when the session does (the quit or
    // the signal that follows).
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { SaveAsAtLogout(); });
#ifdef GEMINO_HAVE_ICE
    SessionWatch = this;
    IceSetIOErrorHandler(DropDeadSessionManager);
#endif
    // However the event loop ends, the save that follows is not to be cut short by a signal.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { IgnoreSessionSignals(); });
}

void TSessionEnd::SaveAsAtLogout()
{
    if (FMainWindow)
        TApplication::Guarded([this] { FMainWindow->SaveIniFile(); });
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
