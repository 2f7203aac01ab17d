// The card board: the twenty card records and the rules of play. It deals, opens a covered card
// on a press, compares the two open cards on a release, counts the pairs found and tells when
// the board is complete. It runs without a window: it says by signals which picture a card
// shows and when a card's state changed, and whoever shows the cards follows them.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

inline constexpr int MemCount = 20;   // cards on the board
inline constexpr int PairCount = 10;  // pictures, each on two cards
inline constexpr int PicSetCount = 4; // picture sets of ten faces each

enum class TMemState : qint32 { Covered = 0, Open = 1, Found = 2 };

struct TMemRec
{
    TMemState State = TMemState::Covered;
    qint32 Number = 0; // picture number 1..10, 0 before the first deal
    QString FileName;  // resource name of the card's face picture
};

// The pseudo-random generator of a run, seeded once when made; the deals continue its sequence.
// Tests hand in one of their own to deal a layout they choose.
class TRandomGenerator
{
public:
    // Seeds with the given value, or from the clock's tick count when there is none.
    explicit TRandomGenerator(std::optional<std::uint32_t> seed = std::nullopt);
    virtual ~TRandomGenerator() = default;
    virtual int Random(int range); // uniform 0 .. range-1

private:
    std::mt19937 FEngine;
};

// The name of the picture set the board deals: outside 0..3 that is the first one, "Fotos".
QString PicSetName(qint32 picSet);
// The offset of a picture set's face numbers: 10 * picSet for 0..3, else 0.
int PicSetOffset(qint32 picSet);
// The card back to show: 1 or 2; any other value means 1.
qint32 ValidDeckPage(qint32 deckPage);

class TCardBoard : public QObject
{
    Q_OBJECT
public:
    explicit TCardBoard(QObject *parent = nullptr);

    // The record of card I, 1..20. Only the operations below change it.
    const TMemRec &MemRec(int I) const { return FMemRec[I]; }

    // Dealing: covering every card, then placing the ten pictures of a set twice each.
    void DeckMemImage(int I, qint32 deckPage);
    void ResetMemImages(qint32 deckPage);
    void NumbersMemImages(qint32 picSet, TRandomGenerator &random);

    // Playing. A press on a found card is no move at all: false, nothing changes. Otherwise a
    // covered card shows its face and becomes open, an open one stays as it is; true.
    bool OpenMemImage(int I);
    // On a release: compares the two open cards of lowest index; an equal pair is found, an
    // unequal one is covered again with the given back. True when a pair was found.
    bool CheckMemImages(qint32 deckPage);
    // Pairs found since the last deal.
    int FoundPairs() const { return FFoundPairs; }
    // Whether every card is found.
    bool FinalMemImages() const;

signals:
    // Card I shows the picture `res` from now on ("DECK_1", "PIC_7"): said at the moment the
    // picture is to be loaded, before the card's state follows.
    void faceChanged(int I, const QString &res);
    // Card I's state changed (opened, found, covered).
    void cardChanged(int I);

private:
    // Index 1..20; element 0 is unused so that card I is FMemRec[I].
    std::array<TMemRec, MemCount + 1> FMemRec{};
    int FFoundPairs = 0;
};
