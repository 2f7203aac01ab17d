// The card board without a window: deals, covering, comparing, the end test and the clock text.
#include "card_board.h"
#include "game_clock.h"
#include "unit_var.h"

#include <QTest>

namespace {
// Records every picture the board asks to show, in order.
class TRecordingView : public TMemImageView
{
public:
    QStringList Loads;
    void LoadMemImage(int I, const QString &res) override
    {
        Loads << QStringLiteral("%1:%2").arg(I).arg(res);
    }
};
} // namespace

class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetGlobals();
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
    void clockText_data();
    void clockText();
    void clockRollsOver_data();
    void clockRollsOver();
    void dateText();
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
    TRecordingView view;
    TCardBoard board(&view);
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        GeminoRandom::SetSeed(seed);
        board.ResetMemImages();
        board.NumbersMemImages();
        QMap<int, QStringList> byNumber;
        for (int I = 1; I <= MemCount; ++I) {
            const TMemRec &rec = board.MemRec[I];
            QCOMPARE(rec.State, msCovered);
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
    TRecordingView view;
    TCardBoard first(&view), second(&view);
    GeminoRandom::SetSeed(42);
    first.NumbersMemImages();
    GeminoRandom::SetSeed(42);
    second.NumbersMemImages();
    bool differsFromNext = false;
    for (int I = 1; I <= MemCount; ++I)
        QCOMPARE(first.MemRec[I].Number, second.MemRec[I].Number);
    // A later deal continues the sequence and gives another layout.
    second.NumbersMemImages();
    for (int I = 1; I <= MemCount; ++I)
        differsFromNext |= first.MemRec[I].Number != second.MemRec[I].Number;
    QVERIFY(differsFromNext);
}

void TestBoard::resetCoversEveryCardAndKeepsLayout()
{
    TRecordingView view;
    TCardBoard board(&view);
    GeminoRandom::SetSeed(7);
    board.NumbersMemImages();
    const auto layout = board.MemRec;
    board.MemRec[3].State = msOpen;
    board.MemRec[8].State = msFound;
    view.Loads.clear();
    board.ResetMemImages();
    QCOMPARE(view.Loads.size(), MemCount);
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(view.Loads[I - 1], QStringLiteral("%1:DECK_1").arg(I));
        QCOMPARE(board.MemRec[I].State, msCovered);
        QCOMPARE(board.MemRec[I].Number, layout[I].Number);
        QCOMPARE(board.MemRec[I].FileName, layout[I].FileName);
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
    DeckPage = deckPage;
    TRecordingView view;
    TCardBoard board(&view);
    board.DeckMemImage(5);
    QCOMPARE(view.Loads, QStringList{QStringLiteral("5:") + shown});
    QCOMPARE(DeckPage, kept);
}

void TestBoard::checkWithFewerThanTwoOpenChangesNothing()
{
    TRecordingView view;
    TCardBoard board(&view);
    GeminoRandom::SetSeed(3);
    board.NumbersMemImages();
    QVERIFY(!board.CheckMemImages());
    board.MemRec[11].State = msOpen;
    QVERIFY(!board.CheckMemImages());
    QCOMPARE(board.MemRec[11].State, msOpen);
    QVERIFY(view.Loads.isEmpty());
}

void TestBoard::checkEqualPairMarksBothFound()
{
    TRecordingView view;
    TCardBoard board(&view);
    board.MemRec[7] = {msOpen, 4, "PIC_4"};
    board.MemRec[12] = {msOpen, 4, "PIC_4"};
    QVERIFY(board.CheckMemImages());
    QCOMPARE(board.MemRec[7].State, msFound);
    QCOMPARE(board.MemRec[12].State, msFound);
    QVERIFY(view.Loads.isEmpty());
}

void TestBoard::checkUnequalPairCoversBothInOrder()
{
    DeckPage = 2;
    TRecordingView view;
    TCardBoard board(&view);
    board.MemRec[7] = {msOpen, 4, "PIC_4"};
    board.MemRec[12] = {msOpen, 9, "PIC_9"};
    QVERIFY(!board.CheckMemImages());
    QCOMPARE(view.Loads, (QStringList{"7:DECK_2", "12:DECK_2"}));
    QCOMPARE(board.MemRec[7].State, msCovered);
    QCOMPARE(board.MemRec[12].State, msCovered);
}

void TestBoard::checkLooksOnlyAtTwoLowestOpenCards()
{
    TRecordingView view;
    TCardBoard board(&view);
    board.MemRec[3] = {msOpen, 2, "PIC_2"};
    board.MemRec[9] = {msOpen, 2, "PIC_2"};
    board.MemRec[15] = {msOpen, 5, "PIC_5"};
    QVERIFY(board.CheckMemImages());
    QCOMPARE(board.MemRec[3].State, msFound);
    QCOMPARE(board.MemRec[9].State, msFound);
    QCOMPARE(board.MemRec[15].State, msOpen);
}

void TestBoard::finalOnlyWhenAllFound()
{
    TRecordingView view;
    TCardBoard board(&view);
    GeminoRandom::SetSeed(5);
    board.ResetMemImages();
    board.NumbersMemImages();
    QVERIFY(!board.FinalMemImages());
    for (int I = 1; I <= MemCount; ++I)
        board.MemRec[I].State = msFound;
    QVERIFY(board.FinalMemImages());
    board.MemRec[20].State = msOpen;
    QVERIFY(!board.FinalMemImages());
    board.MemRec[20].State = msFound;
    board.MemRec[1].State = msCovered;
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
