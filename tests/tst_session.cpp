// One game without a window: presses and releases in every order, the clock and its ticks, the
// end of a game and its record, and "Neu" in the middle of a game.
#include "game_clock.h"
#include "game_session.h"
#include "statist_rec.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

namespace {
// Draws 0, 1, 2, ... in turn: the deal puts picture P on cards 2P-1 and 2P, so the pairs are
// (1,2), (3,4), ... (19,20), and a second deal does the same.
class TCountingRandom : public TRandomGenerator
{
public:
    // Returns the running count reduced into range and then steps on. For example, range 20 gives
    // 0, 1, 2 and so on until 19, and then starts again from 0.
    int Random(int range) override { return FNext++ % range; }

private:
    // Counts every call made on this generator; nothing sets it back to zero between deals.
    int FNext = 0;
};

// A session on the counting deal, with everything it says recorded.
struct TSessionProbe
{
    // Every signal is connected before the first NewGame, and Clear then drops what that deal
    // emitted, so each test starts with empty lists. OnFirstPress leaves the clock standing until
    // a card is pressed.
    explicit TSessionProbe(bool soundOn = true)
        : Session(std::make_unique<TCountingRandom>())
    {
        QObject::connect(&Session, &TGameSession::cueWanted, [this](const QString &cue) { Cues << cue; });
        QObject::connect(&Session, &TGameSession::faceChanged,
                         [this](int I, const QString &res) { Faces << QStringLiteral("%1:%2").arg(I).arg(res); });
        QObject::connect(&Session, &TGameSession::pairsFoundChanged, [this](int n) { Counts << n; });
        QObject::connect(&Session, &TGameSession::timeChanged,
                         [this](qint32 m, qint32 s) { Times << ClockText(m, s); });
        QObject::connect(&Session, &TGameSession::finished, [this](const TStatistRec &rec) { Records << rec; });
        Settings.SoundOn = soundOn;
        Settings.LastPlayerName = QStringLiteral("Jörg");
        // The deal and the record read the settings the session holds, so they are handed over
        // before NewGame.
        Session.SetSettings(Settings);
        Session.NewGame(TGameSession::TClockStart::OnFirstPress);
        Clear();
    }
    // "Neu" with the probe's settings as they stand.
    void Deal()
    {
        Session.SetSettings(Settings);
        Session.NewGame();
    }
    // Empties the four signal lists but keeps Records, so a game's record stays visible after a
    // Clear.
    void Clear()
    {
        Cues.clear();
        Faces.clear();
        Counts.clear();
        Times.clear();
    }
    // "p3" presses card 3, "r3" releases on card 3, "t" ticks; separated by blanks.
    void Play(const QString &events)
    {
        for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Gives 0 for "t", which carries no number.
            const int I = event.mid(1).toInt();
            if (event.startsWith(QLatin1Char('p')))
                Session.Press(I);
            else if (event.startsWith(QLatin1Char('r')))
                Session.Release();
            else
                Session.Tick();
        }
    }
    // The states of cards 1 to 6: c covered, o open, f found.
    QString States() const
    {
        QString states;
        for (int I = 1; I <= 6; ++I)
            states += QLatin1Char("cof"[int(Session.Board().MemRec(I).State)]);
        return states;
    }
    void FindAllPairs()
    {
        // With the counting deal, pair P sits on cards 2P-1 and 2P. For example, P = 3 plays "p5
        // r5 p6 r6".
        for (int P = 1; P <= PairCount; ++P)
            Play(QStringLiteral("p%1 r%1 p%2 r%2").arg(2 * P - 1).arg(2 * P));
    }

    // The probe's own copy of the settings: changes to it reach the session only through Deal.
    TSettings Settings;
    TGameSession Session;
    // Faces holds "card:resource" strings, one for each faceChanged signal.
    QStringList Cues, Faces, Times;
    QList<int> Counts;
    QList<TStatistRec> Records;
};
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void pressesAndReleasesInEveryOrder_data();
    void pressesAndReleasesInEveryOrder();
    void clockStandsUntilTheFirstPress();
    void tickAfterTheLastPairEndsTheGame();
    void finishedGameTakesNoMorePressesOrTicks();
    void recordCutsTheNameAndNamesTheSet_data();
    void recordCutsTheNameAndNamesTheSet();
    void laterRecordsKeepTheBytesBehindTheirFields();
    void newGameMidGameDealsAnewAndRunsTheClock();
    void missingCardBackBecomesTheFirst();
};

void TestSession::pressesAndReleasesInEveryOrder_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QString>("states");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QStringList>("cues");
    QTest::addColumn<bool>("clockRunning");
    const QStringList none;
    const QString down = QStringLiteral("down.wav"), set = QStringLiteral("set.wav");
    QTest::newRow("release before any press") << "r1" << true << "cccccc" << 0 << none << false;
    // The first press on a covered card also starts the clock.
    QTest::newRow("one card turned") << "p1 r1" << true << "occccc" << 0 << QStringList{down} << true;
    QTest::newRow("second card held: both open") << "p1 r1 p3" << true << "ococcc" << 0
                                                   << QStringList{down, down} << true;
    QTest::newRow("unequal pair covered on release") << "p1 r1 p3 r3" << true << "cccccc" << 0
                                                     << QStringList{down, down} << true;
    QTest::newRow("equal pair found") << "p1 r1 p2 r2" << true << "ffcccc" << 1
                                      << QStringList{down, down, set} << true;
    QTest::newRow("equal pair, sound off") << "p1 r1 p2 r2" << false << "ffcccc" << 1 << none << true;
    QTest::newRow("release outside the second card") << "p1 r1 p2 r5" << true << "ffcccc" << 1
                                                     << QStringList{down, down, set} << true;
    QTest::newRow("open card pressed again") << "p1 r1 p1 r1" << true << "occccc" << 0
                                             << QStringList{down, down} << true;
    QTest::newRow("press on a found card") << "p1 r1 p2 r2 p2 r2" << true << "ffcccc" << 1
                                           << QStringList{down, down, set} << true;
    // After the pair, card 3 is the only open card. A release with one card open leaves it open,
    // whichever card the release names.
    QTest::newRow("release on a found card") << "p1 r1 p2 r2 p3 r1" << true << "ffoccc" << 1
                                             << QStringList{down, down, set, down} << true;
    QTest::newRow("pair after a miss") << "p1 r1 p3 r3 p2 r2 p1 r1" << true << "ffcccc" << 1
                                       << QStringList{down, down, down, down, set} << true;
    // Three cards are open before any release. The release compares the two lowest-numbered cards,
    // 1 and 3, and covers them, while card 5 stays open.
    QTest::newRow("third card open: lowest two compared") << "p5 p1 p3 r3" << true << "cccco" + QString("c")
                                                          << 0 << QStringList{down, down, down} << true;
    // The second release finds no two open cards and changes nothing.
    QTest::newRow("release twice after a pair") << "p3 r3 p4 r4 r4" << true << "ccffcc" << 1
                                                << QStringList{down, down, set} << true;
}

void TestSession::pressesAndReleasesInEveryOrder()
{
    QFETCH(QString, events);
    QFETCH(bool, soundOn);
    QFETCH(QString, states);
    QFETCH(int, counter);
    QFETCH(QStringList, cues);
    QFETCH(bool, clockRunning);
    TSessionProbe probe(soundOn);
    probe.Play(events);
    QCOMPARE(probe.States(), states);
    QCOMPARE(probe.Session.Counter(), counter);
    // Counts stays empty when no pair is found, which the test treats as 0.
    QCOMPARE(probe.Counts.isEmpty() ? 0 : probe.Counts.last(), counter);
    QCOMPARE(probe.Cues, cues);
    QCOMPARE(probe.Session.ClockRunning(), clockRunning);
    QVERIFY(probe.Records.isEmpty());
}

void TestSession::clockStandsUntilTheFirstPress()
{
    TSessionProbe probe;
    QSignalSpy running(&probe.Session, &TGameSession::clockRunningChanged);
    probe.Play(QStringLiteral("t t"));
    QVERIFY(probe.Times.isEmpty());
    // A press on a covered card starts it; only a running clock counts the ticks.
    probe.Play(QStringLiteral("p7 t r7 t"));
    QCOMPARE(running.count(), 1);
    QCOMPARE(probe.Times, (QStringList{"00:01", "00:02"}));
    QCOMPARE(probe.Session.PlaySec(), 2);
}

void TestSession::tickAfterTheLastPairEndsTheGame()
{
    TSessionProbe probe;
    // This press starts the clock. FindAllPairs later presses card 1 again while it is still open,
    // which does no harm.
    probe.Play(QStringLiteral("p1 r1"));
    for (int i = 0; i < 125; ++i)
        probe.Play(QStringLiteral("t"));
    probe.FindAllPairs();
    QCOMPARE(probe.Session.Counter(), PairCount);
    QVERIFY(probe.Session.ClockRunning());
    QVERIFY(probe.Records.isEmpty());
    QVERIFY(!probe.Cues.contains(QStringLiteral("final.wav")));
    // Emptied here, so the comparison below sees only what the ending tick plays.
    probe.Cues.clear();
    probe.Play(QStringLiteral("t"));
    QCOMPARE(probe.Records.size(), 1);
    QVERIFY(!probe.Session.ClockRunning());
    QCOMPARE(probe.Times.last(), QStringLiteral("02:06"));
    QCOMPARE(probe.Counts.last(), PairCount);
    QCOMPARE(probe.Cues, QStringList{"final.wav"});
    // That tick's second counts in the record's time, which is the clock's.
    const TStatistRec &rec = probe.Records.first();
    QCOMPARE(StatistText(rec, TStatistField::Time), ClockText(probe.Session.PlayMin(), probe.Session.PlaySec()));
    QCOMPARE(StatistText(rec, TStatistField::Time), QStringLiteral("02:06"));
    QCOMPARE(StatistText(rec, TStatistField::Name), QStringLiteral("Jörg"));
    QCOMPARE(StatistText(rec, TStatistField::Date), DateText(QDate::currentDate()));
    QCOMPARE(StatistText(rec, TStatistField::Motive), QStringLiteral("Fotos"));
}

void TestSession::finishedGameTakesNoMorePressesOrTicks()
{
    TSessionProbe probe;
    // The first press starts the clock, and the tick afterwards ends the game with its single
    // record.
    probe.FindAllPairs();
    probe.Play(QStringLiteral("t"));
    QCOMPARE(probe.Records.size(), 1);
    probe.Clear();
    QSignalSpy running(&probe.Session, &TGameSession::clockRunningChanged);
    // Presses, releases and ticks after the end must emit nothing and add no second record.
    probe.Play(QStringLiteral("p4 r4 t t p20 r20 t"));
    QCOMPARE(running.count(), 0);
    QVERIFY(probe.Cues.isEmpty());
    QVERIFY(probe.Faces.isEmpty());
    QVERIFY(probe.Times.isEmpty());
    QCOMPARE(probe.Records.size(), 1);
}

void TestSession::recordCutsTheNameAndNamesTheSet_data()
{
    QTest::addColumn<int>("picSet");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("motive");
    QTest::newRow("Formen") << 3 << "Anna" << "Anna" << "Formen";
    // The name is cut to 20 UTF-8 bytes. "Jürgen" takes 7 (ü is 2), the blank 8, "Größe" 15 (ö and
    // ß are 2 each), the hyphen 16, "M" 17, "ü" 19 and "l" 20.
    QTest::newRow("long name cut to 20 bytes") << 1 << "Jürgen Größe-Müllers" << "Jürgen Größe-Mül" << "Cartoons";
    // A set the file names outside 0..3 deals the first set, and that is the set played.
    QTest::newRow("set out of range") << 7 << "" << "" << "Fotos";
}

void TestSession::recordCutsTheNameAndNamesTheSet()
{
    QFETCH(int, picSet);
    QFETCH(QString, player);
    QFETCH(QString, name);
    QFETCH(QString, motive);
    TSessionProbe probe;
    probe.Settings.PicSet = picSet;
    probe.Settings.LastPlayerName = player;
    probe.Deal();
    probe.FindAllPairs();
    probe.Play(QStringLiteral("t"));
    QCOMPARE(probe.Records.size(), 1);
    QCOMPARE(StatistText(probe.Records.first(), TStatistField::Name), name);
    QCOMPARE(StatistText(probe.Records.first(), TStatistField::Motive), motive);
    // The first press starts the clock and the ending tick is the only tick, so the time is one
    // second.
    QCOMPARE(StatistText(probe.Records.first(), TStatistField::Time), QStringLiteral("00:01"));
}

void TestSession::laterRecordsKeepTheBytesBehindTheirFields()
{
    // One record serves the whole run: a shorter value leaves the longer one's bytes behind it,
    // as the saved record left them.
    TSessionProbe probe;
    // Zero-initialised, so after StoreStatistText only the name field holds anything.
    TStatistRec saved{};
    StoreStatistText(saved, TStatistField::Name, QStringLiteral("Maximilian"));
    probe.Session.KeepResult(QStringLiteral("Maximilian"), saved);
    probe.Settings.LastPlayerName = QStringLiteral("Max");
    probe.Deal();
    probe.FindAllPairs();
    probe.Play(QStringLiteral("t"));
    const TStatistRec &rec = probe.Records.first();
    QCOMPARE(StatistText(rec, TStatistField::Name), QStringLiteral("Max"));
    // StatistText reads back "Max", yet the first ten raw bytes still spell the earlier name:
    // "Max" overwrote only its own three bytes.
    QCOMPARE(QByteArray(rec.Name, 10), QByteArray("Maximilian"));
}

void TestSession::newGameMidGameDealsAnewAndRunsTheClock()
{
    TSessionProbe probe;
    // Card 9 is held down and never released when "Neu" comes, three ticks into a running clock.
    probe.Play(QStringLiteral("p1 r1 p2 r2 p5 r5 p9 t t t"));
    QCOMPARE(probe.States(), QStringLiteral("ffccoc"));
    probe.Clear();
    QSignalSpy running(&probe.Session, &TGameSession::clockRunningChanged);
    probe.Deal();
    QCOMPARE(probe.States(), QStringLiteral("cccccc"));
    QCOMPARE(probe.Session.Board().MemRec(9).State, TMemState::Covered);
    // The deal sends one face for each card, each card's back, together with a counter of 0 and
    // the time "00:00".
    QCOMPARE(probe.Faces.size(), MemCount);
    QCOMPARE(probe.Faces.first(), QStringLiteral("1:DECK_1"));
    QCOMPARE(probe.Counts, QList<int>{0});
    QCOMPARE(probe.Times, QStringList{"00:00"});
    // The clock kept running through "Neu" and counts from zero.
    QCOMPARE(running.count(), 0);
    QVERIFY(probe.Session.ClockRunning());
    probe.Play(QStringLiteral("t"));
    QCOMPARE(probe.Times.last(), QStringLiteral("00:01"));
    // No result is left by the game that was dropped, and the new one counts its own pairs.
    probe.Play(QStringLiteral("p1 r1 p2 r2"));
    QCOMPARE(probe.Session.Counter(), 1);
    QVERIFY(probe.Records.isEmpty());
}

void TestSession::missingCardBackBecomesTheFirst()
{
    TSessionProbe probe;
    // There is no card back page 5: the session falls back to page 1, and its own settings show
    // the corrected value.
    probe.Settings.DeckPage = 5;
    probe.Deal();
    QCOMPARE(probe.Session.Settings().DeckPage, 1);
    QVERIFY(probe.Faces.contains(QStringLiteral("20:DECK_1")));
    probe.Settings.DeckPage = 2;
    probe.Faces.clear();
    probe.Deal();
    probe.Play(QStringLiteral("p1 r1 p3 r3"));
    // mid(MemCount) skips the deal's one face per card. The counting deal puts pictures 1 and 2 on
    // cards 1 and 3, and the mismatch covers both with the page-2 back.
    QCOMPARE(probe.Faces.mid(MemCount), (QStringList{"1:PIC_1", "3:PIC_2", "1:DECK_2", "3:DECK_2"}));
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
