// A key held on a card under a real X server: Xvfb's own auto-repeat, driven by xdotool. The
// test starts its own Xvfb and plays on it as the game's X11 client.
#include "game_fixture.h"
#include "gemino_application.h"

#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// The display of the Xvfb that main() started, or empty when there is none.
QString XDisplay;

class TEventCounter : public QObject
{
public:
    TEventCounter(QEvent::Type type, int *count) : FType(type), FCount(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == FType)
            ++*FCount;
        return false;
    }

private:
    QEvent::Type FType;
    int *FCount;
};

bool XdoTool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    // A bound that only a hung tool reaches.
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}
} // namespace

class TestXRepeat : public QObject
{
    Q_OBJECT

private slots:
    void heldKeyKeepsBothCardsOpen_data();
    void heldKeyKeepsBothCardsOpen();
};

void TestXRepeat::heldKeyKeepsBothCardsOpen_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Space") << "space";
    QTest::newRow("Return") << "Return";
}

void TestXRepeat::heldKeyKeepsBothCardsOpen()
{
    QFETCH(QString, key);
    if (XDisplay.isEmpty())
        QSKIP("Xvfb or xdotool missing: the X server's key repeat cannot be tried");
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The X server's own input focus on the window before the first key: Qt may count the window
    // active before the server has moved its focus, and a busy machine widens that gap.
    QVERIFY(XdoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(w->winId())}));
    const int first = 1;
    const int second = f.StrangerOf(first);
    w->MemImageAt(first)->setFocus();
    QVERIFY(XdoTool({QStringLiteral("key"), key}));
    QTRY_COMPARE(w->Board().MemRec(first).State, TMemState::Open);
    w->MemImageAt(second)->setFocus();
    // Every press that reaches the second card, the server's repeats included.
    int presses = 0;
    TEventCounter counter(QEvent::KeyPress, &presses);
    w->MemImageAt(second)->installEventFilter(&counter);
    QVERIFY(XdoTool({QStringLiteral("keydown"), key}));
    // Held for two seconds: the server repeats the key from about 0.66 s on.
    QTest::qWait(2000);
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    QCOMPARE(w->Board().MemRec(second).State, TMemState::Open);
    QCOMPARE(f.Cues.count(QStringLiteral("down.wav")), 2);
    QVERIFY2(presses > 5, "the X server repeated nothing");
    QVERIFY(XdoTool({QStringLiteral("keyup"), key}));
    QTRY_COMPARE(w->Board().MemRec(second).State, TMemState::Covered);
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Covered);
    QCOMPARE(f.Cues.count(QStringLiteral("down.wav")), 2);
}

int main(int argc, char **argv)
{
    QProcess xvfb;
    if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        // A display number of its own: the first whose lock file nobody holds.
        for (int n = 140 + int(getpid() % 200); n < 400 && XDisplay.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            // -noreset: no reset when a client leaves, which turns away one that connects then.
            xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (!xvfb.waitForStarted(5000))
                break;
            bool ended = false;
            for (int wait = 0; wait < 100 && !ended && !QFile::exists(socket); ++wait)
                ended = xvfb.waitForFinished(50);
            if (!ended && QFile::exists(socket)) {
                XDisplay = QStringLiteral(":%1").arg(n);
                qputenv("DISPLAY", XDisplay.toLatin1());
                qputenv("QT_QPA_PLATFORM", "xcb");
            } else if (!ended) {
                xvfb.kill();
                xvfb.waitForFinished(5000);
            }
        }
    }
    int result;
    {
        TApplication app(argc, argv);
        TestXRepeat test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return result;
}

#include "tst_xrepeat.moc"
