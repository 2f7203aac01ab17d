// Playing a game on the real card widgets: presses, releases, the clock, the cues and the end
// of a game, on a known deal.
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "statist_rec.h"

#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

namespace {
// Looks up the child QLabel by its object name and returns its text. findChild returns null when
// no child has that name, so every caller passes a label the window is expected to have.
QString LabelText(QWidget *w, const char *name)
{
    return w->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// Closes whatever dialog the end of a game opens, so the test never waits on it.
TModalAnswer CloseNextDialog()
{
    // The answer's callback gets the dialog and calls its "reject" slot by name through the
    // meta-object system, so no button on it has to be found.
    return TModalAnswer([](QWidget *dlg) { QMetaObject::invokeMethod(dlg, "reject"); });
}
} // namespace

// Each slot builds its own TGameFixture and window, so no cards, cues or records carry over from
// one test to the next.
class TestPlay : public QObject
{
    Q_OBJECT

private slots:
    void pressOnFoundCardDoesNothing();
    void pressOnOpenCardKeepsItOpen();
    void anyButtonTurnsACard_data();
    void anyButtonTurnsACard();
    void doubleClickCountsAsPress();
    void releaseWithFewerThanTwoOpenDoesNothing();
    void releaseElsewhereGoesToThePressedCard();
    void matchAdvancesCounter();
    void mismatchCoversBoth();
    void gameEndsOnTheTickAfterLastMatch();
    void clockRollsOverOnTicks();
    void resultRecordCutsAndBlanks_data();
    void resultRecordCutsAndBlanks();
    void handEditedSetIsStoredAsTheSetDealt_data();
    void handEditedSetIsStoredAsTheSetDealt();
    void noCueWithSoundOff();
};

// Turning card 1 and then its partner finds that pair. A later press and release on a found card
// must leave it found, start no clock, play no cue and load no picture.
void TestPlay::pressOnFoundCardDoesNothing()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    // "Neu" would start the clock; a fresh window has it stopped, so stop it as after an end.
    w->ClockTimer()->stop();
    // Emptied here, so that only a sound from the press below would show.
    f.Cues.clear();
    // Counts Changed signals from card 1's picture: zero means its face was never loaded again.
    QSignalSpy loads(w->MemImageAt(1)->Picture(), &TPicture::Changed);
    f.Press(1);
    f.Release(1);
    QCOMPARE(w->Board().MemRec(1).State, TMemState::Found);
    QVERIFY(!w->ClockTimer()->isActive());
    QVERIFY(f.Cues.isEmpty());
    QCOMPARE(loads.count(), 0);
}

// A press on a covered card opens it and starts the clock. A second press on the open card loads
// nothing, yet it still adds a second "down.wav": the cue follows the press, not a change of face.
void TestPlay::pressOnOpenCardKeepsItOpen()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    f.Press(4);
    QVERIFY(w->ClockTimer()->isActive());
    QCOMPARE(w->Board().MemRec(4).State, TMemState::Open);
    f.Release(4);
    // Made after the first press and release, so it counts only what the second press does.
    QSignalSpy loads(w->MemImageAt(4)->Picture(), &TPicture::Changed);
    f.Press(4);
    f.Release(4);
    QCOMPARE(w->Board().MemRec(4).State, TMemState::Open);
    QCOMPARE(loads.count(), 0);
    QCOMPARE(f.Cues, (QStringList{"down.wav", "down.wav"}));
}

// One row for each of four mouse buttons, the extra button included.
void TestPlay::anyButtonTurnsACard_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
    QTest::newRow("extra") << Qt::XButton1;
}

// Each button must open card 2, with a face that differs from the back saved first, and must also
// complete the pair, so the counter reads "1/10".
void TestPlay::anyButtonTurnsACard()
{
    QFETCH(Qt::MouseButton, button);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    // The covered card's back, captured before any press, for comparison with the face once it is
    // open.
    const QImage back = w->MemImageAt(2)->Picture()->Graphic();
    f.Press(2, button);
    QCOMPARE(w->Board().MemRec(2).State, TMemState::Open);
    QVERIFY(w->MemImageAt(2)->Picture()->Graphic() != back);
    f.Release(2, button);
    f.Press(f.PartnerOf(2), button);
    f.Release(f.PartnerOf(2), button);
    QCOMPARE(w->Board().MemRec(2).State, TMemState::Found);
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("1/10"));
}

void TestPlay::doubleClickCountsAsPress()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    // Events sent through windowHandle need a shown, exposed window, so the test waits for it
    // before clicking.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Through the window, as a real double-click arrives: press, release, double-click, release.
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, w->MemImageAt(9)->geometry().center());
    QCOMPARE(w->Board().MemRec(9).State, TMemState::Open);
    QCOMPARE(f.Cues.count(QStringLiteral("down.wav")), 2);
}

void TestPlay::releaseWithFewerThanTwoOpenDoesNothing()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    // A release before any press must change nothing. The following press opens card 3, and its
    // release, with only one card open, leaves it open with one cue and the counter at "0/10".
    f.Release(3);
    f.Press(3);
    f.Release(3);
    QCOMPARE(w->Board().MemRec(3).State, TMemState::Open);
    QCOMPARE(f.Cues, QStringList{"down.wav"});
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("0/10"));
}

void TestPlay::releaseElsewhereGoesToThePressedCard()
{
    // The player presses the second card and lets go over the tool bar: the release still
    // belongs to the pressed card and compares the pair.
    TGameFixture f;
    // The partner is pressed at its centre, and the button is let go at (600, 25), away from every
    // card. Qt's implicit mouse grab sends that release to the pressed card, so the pair is still
    // compared.
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    f.Turn(5);
    const int partner = f.PartnerOf(5);
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, w->MemImageAt(partner)->geometry().center());
    QTest::mouseMove(w->windowHandle(), QPoint(600, 25));
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, QPoint(600, 25));
    QCOMPARE(w->Board().MemRec(partner).State, TMemState::Found);
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("1/10"));
}

void TestPlay::matchAdvancesCounter()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    // Taken before any card is turned, because Turn and Press work on card numbers.
    const int partner = f.PartnerOf(6);
    f.Turn(6);
    f.Press(partner);
    // While the button is held both faces stay open.
    QCOMPARE(w->Board().MemRec(6).State, TMemState::Open);
    QCOMPARE(w->Board().MemRec(partner).State, TMemState::Open);
    f.Release(partner);
    QCOMPARE(w->Board().MemRec(6).State, TMemState::Found);
    QCOMPARE(w->Board().MemRec(partner).State, TMemState::Found);
    QCOMPARE(w->Board().FoundPairs(), 1);
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("1/10"));
    // Each press plays "down.wav", and the found pair adds "set.wav" on the release.
    QCOMPARE(f.Cues, (QStringList{"down.wav", "down.wav", "set.wav"}));
}

// The test expects StrangerOf(1) not to match card 1. On release both cards go back to the saved
// back image, the counter stays at "0/10", and only the two press cues play.
void TestPlay::mismatchCoversBoth()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    const QImage back = w->MemImageAt(1)->Picture()->Graphic();
    const int other = f.StrangerOf(1);
    f.Turn(1);
    f.Press(other);
    QVERIFY(w->MemImageAt(other)->Picture()->Graphic() != back);
    f.Release(other);
    QCOMPARE(w->Board().MemRec(1).State, TMemState::Covered);
    QCOMPARE(w->Board().MemRec(other).State, TMemState::Covered);
    QCOMPARE(w->MemImageAt(1)->Picture()->Graphic(), back);
    QCOMPARE(w->MemImageAt(other)->Picture()->Graphic(), back);
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("0/10"));
    QCOMPARE(f.Cues, (QStringList{"down.wav", "down.wav"}));
}

void TestPlay::gameEndsOnTheTickAfterLastMatch()
{
    TGameFixture f;
    // The player name is written as UTF-8 bytes, and the record must give it back as "Jörg".
    // PicSet=2 is recorded as "Animation" (checked at the end of the test).
    f.WriteIni("[SETUP]\r\nPicSet=2\r\n[STATE]\r\nPlayer=J\xc3\xb6rg\r\n");
    TForm_Gemino *w = f.Create();
    w->TB_NewClick(); // the clock runs
    // 125 ticks bring the clock to 02:05. The tick that ends the game adds one more second, giving
    // 126 s, shown as "02:06".
    for (int i = 0; i < 125; ++i)
        w->Timer1Timer();
    f.FindAllPairs();
    // With all ten pairs found the clock still runs and no "final.wav" has played: the game ends
    // only on the next tick.
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("10/10"));
    QVERIFY(w->ClockTimer()->isActive());
    QVERIFY(!f.Cues.contains(QStringLiteral("final.wav")));

    // Set up before the tick that opens the end-of-game dialog, so that tick does not block the
    // test.
    TModalAnswer answer = CloseNextDialog();
    w->Timer1Timer();
    QVERIFY(answer.Answered());
    QVERIFY(!answer.Dialog());
    QVERIFY(!w->ClockTimer()->isActive());
    QCOMPARE(LabelText(w, "Label_Time"), QStringLiteral("02:06"));
    QCOMPARE(f.Cues.last(), QStringLiteral("final.wav"));
    QCOMPARE(f.Records.size(), 1);
    const TStatistRec &rec = f.Records.first();
    QCOMPARE(StatistText(rec, TStatistField::Name), QStringLiteral("Jörg"));
    // The record keeps the day in the form dd.MM.yyyy.
    QCOMPARE(StatistText(rec, TStatistField::Date), QDate::currentDate().toString("dd.MM.yyyy"));
    QCOMPARE(StatistText(rec, TStatistField::Time), QStringLiteral("02:06"));
    QCOMPARE(StatistText(rec, TStatistField::Motive), QStringLiteral("Animation"));
}

void TestPlay::clockRollsOverOnTicks()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->TB_NewClick(); // the clock runs
    // Each pair is a total tick count and the clock text expected at it. At 6000 ticks (100
    // minutes) the minutes run on to three digits, giving "100:00".
    const QList<std::pair<int, QString>> marks = {
        {59, "00:59"}, {60, "01:00"}, {599, "09:59"}, {600, "10:00"}, {5999, "99:59"}, {6000, "100:00"}};
    int ticks = 0;
    for (const auto &[at, text] : marks) {
        // Ticks add up across the marks, so each mark only ticks the difference from the one
        // before.
        while (ticks < at) {
            w->Timer1Timer();
            ++ticks;
        }
        QCOMPARE(LabelText(w, "Label_Time"), text);
    }
}

void TestPlay::resultRecordCutsAndBlanks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("picSet");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("motive");
    QTest::addColumn<QString>("name");
    QTest::newRow("100 minutes whole") << 6000 << 3 << "Mia" << "100:00" << "Formen" << "Mia";
    // 60000 ticks make 1000 minutes. The record's time keeps only six characters, so "1000:00" is
    // cut to "1000:0"; "100:00" in the row above just fits.
    QTest::newRow("1000 minutes cut") << 60000 << 0 << "Mia" << "1000:0" << "Fotos" << "Mia";
    // PicSet=-1 still gives "Fotos".
    QTest::newRow("set out of range") << 1 << -1 << "Mia" << "00:01" << "Fotos" << "Mia";
    // The 26-character name is cut to its first 20 characters: "Maximilian" (10), a blank (1) and
    // "Alexander" (9).
    QTest::newRow("long name cut") << 1 << 1 << "Maximilian Alexander Huber" << "00:01" << "Cartoons"
                                   << "Maximilian Alexander";
}

void TestPlay::resultRecordCutsAndBlanks()
{
    QFETCH(int, ticks);
    QFETCH(int, picSet);
    QFETCH(QString, player);
    QFETCH(QString, time);
    QFETCH(QString, motive);
    QFETCH(QString, name);
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nPicSet=" + QByteArray::number(picSet) + "\r\n[STATE]\r\nPlayer=" + player.toUtf8() + "\r\n");
    TForm_Gemino *w = f.Create();
    w->TB_NewClick(); // the clock runs
    // Starts at 1 because the tick that ends the game, further down, is the last one, so the row's
    // value is the total number of ticks.
    for (int i = 1; i < ticks; ++i)
        w->Timer1Timer();
    f.FindAllPairs();
    TModalAnswer answer = CloseNextDialog();
    w->Timer1Timer();
    QVERIFY(answer.Answered());
    QCOMPARE(f.Records.size(), 1);
    QCOMPARE(StatistText(f.Records.first(), TStatistField::Time), time);
    QCOMPARE(StatistText(f.Records.first(), TStatistField::Name), name);
    QCOMPARE(StatistText(f.Records.first(), TStatistField::Motive), motive);
}

void TestPlay::handEditedSetIsStoredAsTheSetDealt_data()
{
    QTest::addColumn<QByteArray>("picSet");
    QTest::newRow("negative") << QByteArray("-1");
    QTest::newRow("above the last set") << QByteArray("4");
    QTest::newRow("far above") << QByteArray("77");
}

// A set number outside the four deals the photos; the result names that set, not none.
void TestPlay::handEditedSetIsStoredAsTheSetDealt()
{
    QFETCH(QByteArray, picSet);
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nPicSet=" + picSet + "\r\n");
    TForm_Gemino *w = f.Create();
    // The setting keeps the hand-edited number just as it was read.
    QCOMPARE(w->Settings().PicSet, picSet.toInt());
    for (int I = 1; I <= MemCount; ++I) {
        // The part of each card's file name after its first four characters must be a number from
        // 1 to 10, so every card shows one of ten pictures.
        const int face = w->Board().MemRec(I).FileName.mid(4).toInt();
        QVERIFY2(face >= 1 && face <= 10, qPrintable(w->Board().MemRec(I).FileName));
    }
    f.FindAllPairs();
    TModalAnswer answer = CloseNextDialog();
    w->Timer1Timer();
    QVERIFY(answer.Answered());
    QCOMPARE(f.Records.size(), 1);
    QCOMPARE(StatistText(f.Records.first(), TStatistField::Motive), QStringLiteral("Fotos"));
}

// The clock starts with the first press inside FindAllPairs, so one tick afterwards ends the game.
// With SoundOn=0 not one cue is recorded, neither for the presses nor for the end.
void TestPlay::noCueWithSoundOff()
{
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nSoundOn=0\r\n");
    TForm_Gemino *w = f.Create();
    TModalAnswer answer = CloseNextDialog();
    f.FindAllPairs();
    w->Timer1Timer();
    QVERIFY(answer.Answered());
    QVERIFY(f.Cues.isEmpty());
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("10/10"));
}

GEMINO_TEST_MAIN(TestPlay)

#include "tst_play.moc"
