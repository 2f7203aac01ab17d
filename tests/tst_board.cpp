// The card board without a window: deals, covering, comparing, the end test and the clock text.
#include "card_board.h"
#include "game_clock.h"

#include <QSignalSpy>
#include <QTest>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {
// Records every picture the board asks to show, in order, as "card:picture".
class TRecordingView
{
public:
    explicit TRecordingView(TCardBoard &board)
    {
        QObject::connect(&board, &TCardBoard::faceChanged, [this](int I, const QString &res) {
            Loads << QStringLiteral("%1:%2").arg(I).arg(res);
        });
    }
    QStringList Loads;
};

// Deals the layout a test chooses: it draws, for each picture in turn, its two cards in
// ascending order, so no draw is rejected. `cards` names the picture of some cards; the other
// pictures fill the remaining cards two by two, in ascending order. A later deal repeats it.
class TLayoutRandom : public TRandomGenerator
{
public:
    explicit TLayoutRandom(std::initializer_list<std::pair<int, int>> cards)
    {
        std::array<int, MemCount + 1> picture{};
        std::array<int, PairCount + 1> placed{};
        for (const auto &[I, P] : cards) {
            if (I < 1 || I > MemCount || picture[I] != 0 || P < 1 || P > PairCount || ++placed[P] > 2)
                qFatal("TLayoutRandom: no such layout");
            picture[I] = P;
        }
        int filler = 1;
        for (int I = 1; I <= MemCount; ++I) {
            if (picture[I] != 0)
                continue;
            while (placed[filler] == 2)
                ++filler;
            picture[I] = filler;
            ++placed[filler];
        }
        for (int P = 1; P <= PairCount; ++P) {
            for (int I = 1; I <= MemCount; ++I) {
                if (picture[I] == P)
                    FDraws.push_back(I - 1);
            }
        }
    }
    int Random(int range) override { return FDraws[FNext++ % FDraws.size()] % range; }

private:
    std::vector<int> FDraws;
    std::size_t FNext = 0;
};

// Covers every card and deals the chosen layout, the way a new game does.
void Deal(TCardBoard &board, std::initializer_list<std::pair<int, int>> cards)
{
    TLayoutRandom random(cards);
    board.ResetMemImages(1);
    board.NumbersMemImages(0, random);
}

// Opens both cards and compares them on the release, as a player finding a pair does.
bool FindPair(TCardBoard &board, int first, int second)
{
    board.OpenMemImage(first);
    board.OpenMemImage(second);
    return board.CheckMemImages(1);
}
} // namespace

class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PicSet = 0;
        DeckPage = 1;
    }

    void dealPlacesEveryPictureTwice_data();
    void dealPlacesEveryPictureTwice();
    void sameSeedGivesSameLayout();
    void resetCoversEveryCardAndKeepsLayout();
    void deckPageOutOfRangeIsCorrected_data();
    void deckPageOutOfRangeIsCorrected();
    void checkWithFewerThanTwoOpenChangesNothing();
    void checkEqualPairMarksBothFound();
    void checkUnequalPairCoversBothInOrder();
    void checkLooksOnlyAtTwoLowestOpenCards();
    void finalOnlyWhenAllFound();
    void pressOpensCoveredKeepsOpenIgnoresFound();
    void releaseComparesAndReports();
    void wholeGameCountsPairsToTheEnd();
    void clockText_data();
    void clockText();
    void clockRollsOver_data();
    void clockRollsOver();
    void dateText();

private:
    qint32 PicSet = 0;
    qint32 DeckPage = 1;
};

void TestBoard::dealPlacesEveryPictureTwice_data()
{
    QTest::addColumn<int>("picSet");
    QTest::addColumn<int>("firstFace");
    QTest::newRow("Fotos") << 0 << 1;
    QTest::newRow("Cartoons") << 1 << 11;
    QTest::newRow("Animation") << 2 << 21;
    QTest::newRow("Formen") << 3 << 31;
    QTest::newRow("below range") << -1 << 1;
    QTest::newRow("above range") << 4 << 1;
}

void TestBoard::dealPlacesEveryPictureTwice()
{
    QFETCH(int, picSet);
    QFETCH(int, firstFace);
    PicSet = picSet;
    TCardBoard board;
    TRecordingView view(board);
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        TRandomGenerator random(seed);
        board.ResetMemImages(DeckPage);
        board.NumbersMemImages(PicSet, random);
        QMap<int, QStringList> byNumber;
        for (int I = 1; I <= MemCount; ++I) {
            const TMemRec &rec = board.MemRec(I);
            QCOMPARE(rec.State, TMemState::Covered);
            QVERIFY2(rec.Number >= 1 && rec.Number <= 10, qPrintable(QString::number(rec.Number)));
            QCOMPARE(rec.FileName, QStringLiteral("PIC_%1").arg(firstFace + rec.Number - 1));
            byNumber[rec.Number] << rec.FileName;
        }
        QCOMPARE(byNumber.size(), 10);
        for (const QStringList &names : std::as_const(byNumber))
            QCOMPARE(names.size(), 2);
    }
}

void TestBoard::sameSeedGivesSameLayout()
{
    TCardBoard first, second;
    TRandomGenerator firstRandom(42), secondRandom(42);
    first.NumbersMemImages(PicSet, firstRandom);
    second.NumbersMemImages(PicSet, secondRandom);
    bool differsFromNext = false;
    for (int I = 1; I <= MemCount; ++I)
        QCOMPARE(first.MemRec(I).Number, second.MemRec(I).Number);
    // A later deal continues the sequence and gives another layout.
    second.NumbersMemImages(PicSet, secondRandom);
    for (int I = 1; I <= MemCount; ++I)
        differsFromNext |= first.MemRec(I).Number != second.MemRec(I).Number;
    QVERIFY(differsFromNext);
}

void TestBoard::resetCoversEveryCardAndKeepsLayout()
{
    TCardBoard board;
    TRecordingView view(board);
    TRandomGenerator random(7);
    board.NumbersMemImages(PicSet, random);
    std::array<TMemRec, MemCount + 1> layout;
    for (int I = 1; I <= MemCount; ++I)
        layout[I] = board.MemRec(I);
    // Card 8 found with its partner, card 3 open.
    int partner = 1;
    while (partner == 8 || board.MemRec(partner).Number != board.MemRec(8).Number)
        ++partner;
    QVERIFY(FindPair(board, 8, partner));
    const int open = partner == 3 ? 4 : 3;
    board.OpenMemImage(open);
    QCOMPARE(board.MemRec(open).State, TMemState::Open);
    view.Loads.clear();
    board.ResetMemImages(DeckPage);
    QCOMPARE(view.Loads.size(), MemCount);
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(view.Loads[I - 1], QStringLiteral("%1:DECK_1").arg(I));
        QCOMPARE(board.MemRec(I).State, TMemState::Covered);
        QCOMPARE(board.MemRec(I).Number, layout[I].Number);
        QCOMPARE(board.MemRec(I).FileName, layout[I].FileName);
    }
}

void TestBoard::deckPageOutOfRangeIsCorrected_data()
{
    QTest::addColumn<int>("deckPage");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("kept");
    QTest::newRow("0") << 0 << "DECK_1" << 1;
    QTest::newRow("3") << 3 << "DECK_1" << 1;
    QTest::newRow("-7") << -7 << "DECK_1" << 1;
    QTest::newRow("2") << 2 << "DECK_2" << 2;
}

void TestBoard::deckPageOutOfRangeIsCorrected()
{
    QFETCH(int, deckPage);
    QFETCH(QString, shown);
    QFETCH(int, kept);
    TCardBoard board;
    TRecordingView view(board);
    board.DeckMemImage(5, deckPage);
    QCOMPARE(view.Loads, QStringList{QStringLiteral("5:") + shown});
    QCOMPARE(ValidDeckPage(deckPage), kept);
}

void TestBoard::checkWithFewerThanTwoOpenChangesNothing()
{
    TCardBoard board;
    TRecordingView view(board);
    TRandomGenerator random(3);
    board.NumbersMemImages(PicSet, random);
    QVERIFY(!board.CheckMemImages(DeckPage));
    QVERIFY(view.Loads.isEmpty());
    board.OpenMemImage(11);
    view.Loads.clear();
    QVERIFY(!board.CheckMemImages(DeckPage));
    QCOMPARE(board.MemRec(11).State, TMemState::Open);
    QVERIFY(view.Loads.isEmpty());
}

void TestBoard::checkEqualPairMarksBothFound()
{
    TCardBoard board;
    Deal(board, {{7, 4}, {12, 4}});
    board.OpenMemImage(7);
    board.OpenMemImage(12);
    TRecordingView view(board);
    QVERIFY(board.CheckMemImages(DeckPage));
    QCOMPARE(board.MemRec(7).State, TMemState::Found);
    QCOMPARE(board.MemRec(12).State, TMemState::Found);
    QVERIFY(view.Loads.isEmpty());
}

void TestBoard::checkUnequalPairCoversBothInOrder()
{
    DeckPage = 2;
    TCardBoard board;
    Deal(board, {{7, 4}, {12, 9}});
    board.OpenMemImage(7);
    board.OpenMemImage(12);
    TRecordingView view(board);
    QVERIFY(!board.CheckMemImages(DeckPage));
    QCOMPARE(view.Loads, (QStringList{"7:DECK_2", "12:DECK_2"}));
    QCOMPARE(board.MemRec(7).State, TMemState::Covered);
    QCOMPARE(board.MemRec(12).State, TMemState::Covered);
}

void TestBoard::checkLooksOnlyAtTwoLowestOpenCards()
{
    // A session lets a player open no third card, but the board itself does not count them.
    TCardBoard board;
    Deal(board, {{3, 2}, {9, 2}, {15, 5}});
    board.OpenMemImage(15);
    board.OpenMemImage(9);
    board.OpenMemImage(3);
    QVERIFY(board.CheckMemImages(DeckPage));
    QCOMPARE(board.MemRec(3).State, TMemState::Found);
    QCOMPARE(board.MemRec(9).State, TMemState::Found);
    QCOMPARE(board.MemRec(15).State, TMemState::Open);
}

void TestBoard::finalOnlyWhenAllFound()
{
    // Cards are found two at a time, so the last pair is the first and the last card: the
    // board is not complete while they are covered, nor while they are open.
    TCardBoard board;
    Deal(board, {{1, 10}, {20, 10}});
    QVERIFY(!board.FinalMemImages());
    for (int P = 1; P < PairCount; ++P)
        QVERIFY(FindPair(board, 2 * P, 2 * P + 1));
    QCOMPARE(board.MemRec(19).State, TMemState::Found);
    QCOMPARE(board.MemRec(1).State, TMemState::Covered);
    QVERIFY(!board.FinalMemImages());
    board.OpenMemImage(20);
    board.OpenMemImage(1);
    QVERIFY(!board.FinalMemImages());
    QVERIFY(board.CheckMemImages(DeckPage));
    QVERIFY(board.FinalMemImages());
}

void TestBoard::pressOpensCoveredKeepsOpenIgnoresFound()
{
    TCardBoard board;
    Deal(board, {{4, 3}, {9, 6}, {14, 6}});
    QVERIFY(FindPair(board, 9, 14));
    TRecordingView view(board);
    QSignalSpy changed(&board, &TCardBoard::cardChanged);
    // The face is asked for before the card is open, and the change is told once it is.
    connect(&board, &TCardBoard::faceChanged, this,
            [&board] { QCOMPARE(board.MemRec(4).State, TMemState::Covered); });
    QVERIFY(board.OpenMemImage(4));
    QCOMPARE(board.MemRec(4).State, TMemState::Open);
    QCOMPARE(view.Loads, QStringList{"4:PIC_3"});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 4);
    // Pressed again while open: still a move, but nothing is loaded or reported.
    QVERIFY(board.OpenMemImage(4));
    QCOMPARE(board.MemRec(4).State, TMemState::Open);
    QCOMPARE(view.Loads.size(), 1);
    // A found card is no move at all.
    QVERIFY(!board.OpenMemImage(9));
    QCOMPARE(board.MemRec(9).State, TMemState::Found);
    QCOMPARE(view.Loads.size(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestBoard::releaseComparesAndReports()
{
    TCardBoard board;
    Deal(board, {{2, 1}, {6, 8}, {17, 1}});
    TRecordingView view(board);
    QSignalSpy changed(&board, &TCardBoard::cardChanged);
    // One open card: the release compares nothing and the card stays open.
    board.OpenMemImage(6);
    changed.clear();
    QVERIFY(!board.CheckMemImages(2));
    QCOMPARE(board.MemRec(6).State, TMemState::Open);
    QCOMPARE(changed.count(), 0);
    // A second, different card: both are covered with the back asked for.
    board.OpenMemImage(2);
    view.Loads.clear();
    changed.clear();
    QVERIFY(!board.CheckMemImages(2));
    QCOMPARE(view.Loads, (QStringList{"2:DECK_2", "6:DECK_2"}));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 6);
    QCOMPARE(board.FoundPairs(), 0);
    // The pair: found, counted and reported, its faces left as they are.
    board.OpenMemImage(17);
    board.OpenMemImage(2);
    view.Loads.clear();
    changed.clear();
    QVERIFY(board.CheckMemImages(2));
    QVERIFY(view.Loads.isEmpty());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 17);
    QCOMPARE(board.FoundPairs(), 1);
}

void TestBoard::wholeGameCountsPairsToTheEnd()
{
    TCardBoard board;
    TRandomGenerator random(11);
    board.ResetMemImages(1);
    board.NumbersMemImages(1, random);
    for (int pair = 1; pair <= PairCount; ++pair) {
        QVERIFY(!board.FinalMemImages());
        for (int I = 1; I <= MemCount; ++I) {
            if (board.MemRec(I).Number == pair)
                board.OpenMemImage(I);
        }
        QVERIFY(board.CheckMemImages(1));
        QCOMPARE(board.FoundPairs(), pair);
    }
    QVERIFY(board.FinalMemImages());
    // A new deal starts the count again.
    board.ResetMemImages(1);
    QCOMPARE(board.FoundPairs(), 0);
    QVERIFY(!board.FinalMemImages());
}

void TestBoard::clockText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << 0 << "00:00";
    QTest::newRow("seconds only") << 0 << 7 << "00:07";
    QTest::newRow("minutes and seconds") << 12 << 5 << "12:05";
    QTest::newRow("hundred minutes") << 100 << 0 << "100:00";
    QTest::newRow("thousand minutes") << 1000 << 0 << "1000:00";
}

void TestBoard::clockText()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(ClockText(minutes, seconds), text);
}

void TestBoard::clockRollsOver_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("after");
    QTest::newRow("00:59") << 0 << 59 << "01:00";
    QTest::newRow("09:59") << 9 << 59 << "10:00";
    QTest::newRow("99:59") << 99 << 59 << "100:00";
    QTest::newRow("00:08") << 0 << 8 << "00:09";
}

void TestBoard::clockRollsOver()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QString, after);
    qint32 m = minutes, s = seconds;
    AdvanceClock(m, s);
    QCOMPARE(ClockText(m, s), after);
}

void TestBoard::dateText()
{
    QCOMPARE(DateText(QDate(2026, 3, 4)), QStringLiteral("04.03.2026"));
    QCOMPARE(DateText(QDate(1999, 12, 31)), QStringLiteral("31.12.1999"));
}

QTEST_GUILESS_MAIN(TestBoard)
#include "tst_board.moc"
