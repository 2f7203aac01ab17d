// The card board: the twenty card records and the rules of play. It deals, opens a covered card
// on a press, compares the two open cards on a release, counts the pairs found and tells when
// the board is complete, reporting each of these as a signal. It runs without a window: showing
// a picture on a card goes through TMemImageView, which the main window implements.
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

// Where the board shows pictures: the main window loads them into its card images.
class TMemImageView
{
public:
    virtual ~TMemImageView() = default;
    virtual void LoadMemImage(int I, const QString &res) = 0;
};

// The one pseudo-random generator of the process, seeded once per run.
namespace GeminoRandom {
// Seeds with the given value, or from the clock's tick count when there is none.
void Randomize(std::optional<std::uint32_t> seed = std::nullopt);
int Random(int range); // uniform 0 .. range-1
} // namespace GeminoRandom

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
    explicit TCardBoard(TMemImageView *view, QObject *parent = nullptr);

    // Index 1..20; element 0 is unused so that card I is MemRec[I].
    std::array<TMemRec, MemCount + 1> MemRec{};

    // Dealing: covering every card, then placing the ten pictures of a set twice each.
    void DeckMemImage(int I, qint32 deckPage);
    void ResetMemImages(qint32 deckPage);
    void NumbersMemImages(qint32 picSet);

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
    void cardsCovered(); // every card, by a deal or "Neu"
    void cardOpened(int I);
    void pairFound(int first, int second);
    void pairMissed(int first, int second);
    void boardFinished();

private:
    TMemImageView *FView;
    int FFoundPairs = 0;
};
