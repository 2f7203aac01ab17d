// The card board: the twenty card records, the deal, the comparison of two open cards and the
// test for a finished game. It runs without a window; showing a picture on a card goes through
// TMemImageView, which the main window implements.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

struct TMemRec
{
    qint32 State = 0;  // 0 covered, 1 open, 2 found
    qint32 Number = 0; // picture number 1..10, 0 before the first deal
    QString FileName;  // resource name of the card's face picture
};

enum : qint32 { msCovered = 0, msOpen = 1, msFound = 2 };

inline constexpr int MemCount = 20;

// Where the board shows pictures: the main window loads them into its card images.
class TMemImageView
{
public:
    virtual ~TMemImageView() = default;
    virtual void LoadMemImage(int I, const QString &res) = 0;
};

// The one pseudo-random generator of the process: seeded once per run, injectable for tests.
namespace GeminoRandom {
// When set, Randomize seeds with this value instead of the clock (tests deal known boards).
inline std::optional<std::uint32_t> SeedOverride;
void Randomize();            // seeds from the clock's tick count
void SetSeed(std::uint32_t seed);
int Random(int range);       // uniform 0 .. range-1
} // namespace GeminoRandom

// The name of the picture set the board deals: outside 0..3 that is the first one, "Fotos".
QString PicSetName(qint32 picSet);
// The offset of a picture set's face numbers: 10 * picSet for 0..3, else 0.
int PicSetOffset(qint32 picSet);

class TCardBoard
{
public:
    explicit TCardBoard(TMemImageView *view) : FView(view) {}

    // Index 1..20; element 0 is unused so that card I is MemRec[I].
    std::array<TMemRec, MemCount + 1> MemRec{};

    void DeckMemImage(int I);
    void ResetMemImages();
    void NumbersMemImages();
    bool CheckMemImages();
    bool FinalMemImages() const;

private:
    TMemImageView *FView;
};
