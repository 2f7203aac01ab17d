// The whole framed window on the screen under a window manager: the game started as a player
// starts it, under openbox on an Xvfb of its own, on small screens at scale factors 1 and 2. The
// frame the window manager draws (title bar and borders) is read from the X server as openbox
// reports it.
#include "gemino_application.h"
#include "program_start.h"
#include "x_server.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <unistd.h>

namespace {
// Passed as the first argument, it makes main run the game itself instead of the tests; the test
// starts this same binary with it as the game under openbox.
constexpr char RunGameArg[] = "--run-game";

// What a tool prints on the display, or empty when it fails; `failure` then gets its words.
QString Run(const QString &program, const QStringList &args, const QString &display, QString *failure = nullptr)
{
    // Runs the tool with DISPLAY set to the test's server and waits up to 20 s for it to end. A
    // timeout, a crash or a non-zero exit code returns an empty string, so a tool that succeeds
    // but prints nothing looks the same to callers. `failure` is written only on these failure
    // paths.
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    const bool finished = tool.waitForFinished(20000);
    if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        if (failure)
            *failure = finished ? QString::fromLocal8Bit(tool.readAllStandardError()).trimmed()
                                : QStringLiteral("no answer within 20 s");
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// Reads the first "label: number" pair in the text, with a possible minus sign, or -1 when none
// matches; "Width: 1366" gives 1366. The label goes into the pattern as it is, and the match is
// case-sensitive, so "Width" does not match "Border width".
int Field(const QString &text, const QString &label)
{
    const QRegularExpressionMatch m = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window with its frame, in the X server's pixels; empty while the frame is not known.
QRect FramedWindow(const QString &id, const QString &display)
{
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, display);
    const QString extents = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}, display);
    // _NET_FRAME_EXTENTS holds left, right, top, bottom in that order, and xprop prints them as "=
    // l, r, t, b". For example, extents 1, 1, 28, 1 around a client at 100,50 of 800 x 600 give a
    // framed rectangle at 99,22 of 802 x 629.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    // An empty rectangle tells the settling loop below to keep waiting until openbox has published
    // the extents.
    if (info.isEmpty() || !m.hasMatch())
        return QRect();
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt(), top = m.captured(3).toInt(),
              bottom = m.captured(4).toInt();
    return QRect(Field(info, QStringLiteral("Absolute upper-left X")) - left,
                 Field(info, QStringLiteral("Absolute upper-left Y")) - top,
                 Field(info, QStringLiteral("Width")) + left + right, Field(info, QStringLiteral("Height")) + top + bottom);
}

} // namespace

class TestWmFrame : public QObject
{
    Q_OBJECT

private slots:
    void framedWindowFitsTheScreen_data();
    void framedWindowFitsTheScreen();
};

void TestWmFrame::framedWindowFitsTheScreen_data()
{
    // The third row is the first screen doubled, so at scale 2 the game sees 1366 x 768
    // device-independent pixels. The frame, however, is measured in the server's real pixels.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 1;
    QTest::newRow("1024 x 600") << QSize(1024, 600) << 1;
    QTest::newRow("2732 x 1536 at scale 2") << QSize(2732, 1536) << 2;
}

void TestWmFrame::framedWindowFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    // The test is skipped, not failed, when any one of the five tools is not on the PATH.
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 missing: no window manager to try the frame under").arg(tool)));
    }
    QTemporaryDir home;
    QVERIFY(home.isValid());
    TXServer xvfb(screen);
    const QString display = xvfb.Display();
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // HOME and XDG_CONFIG_HOME point into the empty temporary directory, so openbox and the game
    // both start from fresh configuration there. Together with --sm-disable, dropping
    // SESSION_MANAGER keeps openbox from reaching for a session manager.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.remove(QStringLiteral("SESSION_MANAGER"));
    TProcessGuard openbox;
    openbox.Process.setProcessEnvironment(env);
    openbox.Process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(openbox.Process.waitForStarted(5000));
    // The window manager has taken the display once it names its check window on the root.
    QDeadlineTimer managerUp(60000);
    // The root property is polled every 100 ms for up to 60 s. The wait ends early, and the test
    // fails, once openbox has exited.
    QString said, failure;
    while (!(said = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, display,
                        &failure)).contains(QStringLiteral("window id"))) {
        if (managerUp.hasExpired() || openbox.Process.state() == QProcess::NotRunning) {
            openbox.Process.waitForFinished(1000);
            QFAIL(qPrintable(QStringLiteral("openbox did not manage %1 (openbox %2, exit code %3; Xvfb %4; xprop said \"%5\"): %6")
                                 .arg(display,
                                      openbox.Process.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                                 .arg(openbox.Process.exitCode())
                                 .arg(xvfb.Running() ? QStringLiteral("running") : QStringLiteral("ended"),
                                      said.isEmpty() ? failure : said.trimmed(),
                                      QString::fromLocal8Bit(openbox.Process.readAllStandardError()))));
        }
        QTest::qWait(100);
    }

    TProcessGuard game;
    // The game gets openbox's environment with X11 forced and the row's scale factor, so it starts
    // as a player would on that screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    game.Process.setProcessEnvironment(env);
    game.Process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunGameArg)});
    QVERIFY(game.Process.waitForStarted(5000));
    QString id;
    QDeadlineTimer shown(30000);
    // xdotool prints one window id per line; the first is taken. The anchored pattern matches only
    // a title that is exactly "Gemino Game", and --onlyvisible waits until the window is mapped.
    while ((id = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                 QStringLiteral("^Gemino Game$")},
                     display, &failure).split(QLatin1Char('\n')).value(0).trimmed()).isEmpty()) {
        if (shown.hasExpired() || game.Process.state() == QProcess::NotRunning) {
            game.Process.waitForFinished(1000);
            QFAIL(qPrintable(QStringLiteral("no window of the game shown on %1 (game %2, exit code %3; xdotool said \"%4\"; "
                                            "the windows there: %5): %6")
                                 .arg(display,
                                      game.Process.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                                 .arg(game.Process.exitCode())
                                 .arg(failure, Run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}, display),
                                      QString::fromLocal8Bit(game.Process.readAllStandardError()))));
        }
        QTest::qWait(100);
    }
    // Settled: the same framed rectangle three times in a row.
    QRect framed, last;
    // `same` counts consecutive equal, non-empty reads. For example, reads A, B, B, B, B give 0,
    // 0, 1, 2, 3, so settling takes at least four reads. The loop gives up after 50 reads, about 5
    // s.
    int same = 0;
    for (int i = 0; i < 50 && same < 3; ++i) {
        QTest::qWait(100);
        framed = FramedWindow(id, display);
        same = !framed.isEmpty() && framed == last ? same + 1 : 0;
        last = framed;
    }
    QVERIFY2(same >= 3, qPrintable(QStringLiteral("the window did not settle")));
    // The screen is in X pixels, the same units as the framed rectangle, so the bounds in the
    // checks below widen with `scale` to allow for rounding.
    const QRect area(QPoint(0, 0), screen);
    const QString seen = QStringLiteral("framed %1,%2 %3x%4 on %5x%6")
                             .arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())
                             .arg(screen.width()).arg(screen.height());
    QVERIFY2(area.contains(framed), qPrintable(seen));
    // The window takes the screen's height: no room left above its title bar, nor below it.
    QVERIFY2(framed.top() <= scale && framed.bottom() >= area.bottom() - scale - 1, qPrintable(seen));
    // Centred across the screen.
    QVERIFY2(qAbs(framed.left() - (area.right() - framed.right())) <= 2 * scale, qPrintable(seen));
}

int main(int argc, char **argv)
{
    // In the child, the game runs under its own application object with no test code; the process
    // exits when the game does.
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0) {
        TApplication app(argc, argv);
        return RunGame();
    }
    TApplication app(argc, argv);
    TestWmFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wmframe.moc"
