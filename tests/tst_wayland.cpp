// The window's first start under Wayland on a screen smaller than the start size: weston at
// 1366 x 768 with its panel, started by the test, the game as its Wayland client.
#include "board_layout.h"
#include "game_fixture.h"
#include "gemino_application.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {
bool WestonRuns = false;
}

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void firstStartIsWhollyVisible();
};

void TestWayland::firstStartIsWhollyVisible()
{
    if (!WestonRuns)
        QSKIP("weston or Qt's Wayland plugin missing: the start under Wayland cannot be tried");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    FitWindowToScreen(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The compositor hands over the room beside its panel: less than the output's 768 rows.
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY2(w->height() < 768, qPrintable(QString::number(w->height())));
    QVERIFY(w->height() > 600);
    QVERIFY(w->width() <= 1366);
    // The whole board lies inside the window, the bottom row of cards included.
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY2(w->rect().contains(w->MemImageAt(I)->geometry()), qPrintable(QString::number(I)));
}

int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    QProcess weston;
    if (!QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = QStringLiteral("gemino-%1").arg(getpid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        weston.setStandardOutputFile(QProcess::nullDevice());
        weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                                 QStringLiteral("--width=1366"), QStringLiteral("--height=768"),
                                                 QStringLiteral("--socket=") + socket,
                                                 QStringLiteral("--idle-time=0")});
        const QString path = runtime.path() + QLatin1Char('/') + socket;
        bool ended = !weston.waitForStarted(5000);
        for (int wait = 0; wait < 100 && !ended && !QFile::exists(path); ++wait)
            ended = weston.waitForFinished(50);
        // A moment for the shell's panel, which takes its room before any window comes.
        if (!ended && QFile::exists(path) && !weston.waitForFinished(1000)) {
            WestonRuns = true;
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
            qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "wayland");
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    int result;
    {
        TApplication app(argc, argv);
        TestWayland test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    if (weston.state() != QProcess::NotRunning) {
        weston.terminate();
        weston.waitForFinished(5000);
    }
    return result;
}

#include "tst_wayland.moc"
