// Linked into a copy of a program's unchanged main(): when the program's main window (1012 x 860)
// has painted and flushed its first frame, prints "<CLOCK_MONOTONIC ns> <VmHWM kB>" to stdout and
// ends the process at once, so a launcher can time start-up on any platform plugin (offscreen
// included) and callgrind counts the instructions up to that frame and no further.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long PeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void ReportAndExit()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                PeakResidentKb());
    std::fflush(stdout);
    _exit(0);
}

class TFirstPaintProbe : public QObject
{
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // A window paints its children and flushes the frame in the same pass; a zero timer runs
        // right after that pass.
        if (event->type() == QEvent::Paint && !FSeen) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            // The game's window fits its screen (the offscreen one is 800 x 600), so it is known
            // by its name; the baseline's by its size.
            if (widget && (widget->window()->size() == QSize(1012, 860)
                           || widget->window()->objectName() == QLatin1String("TForm_Gemino"))) {
                FSeen = true;
                QTimer::singleShot(0, ReportAndExit);
            }
        }
        return false;
    }

private:
    bool FSeen = false;
};

void InstallFirstPaintProbe()
{
    QCoreApplication::instance()->installEventFilter(new TFirstPaintProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintProbe)
