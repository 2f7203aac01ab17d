/*
 * Deals and judges the cards. One process-wide Mersenne Twister, seeded from the clock or from
 * SeedOverride, drives the deal. The deal puts each of the ten picture numbers on two randomly
 * chosen free cards. CheckMemImages then turns the first two open cards into a found pair or
 * covers them again, and FinalMemImages reports when no card is left unfound. The picture-set
 * helpers map a set index to its name and to the offset of its face numbers.
 */
#include "card_board.h"

#include "unit_var.h"

#include <QDateTime>

namespace {
// A function-local static, so every caller shares one engine; until Randomize or SetSeed runs it
// has the default seed and deals the same board each run.
std::mt19937 &Generator()
{
    static std::mt19937 generator;
    return generator;
}
} // namespace

void GeminoRandom::Randomize()
{
    // Milliseconds since the epoch are cut to 32 bits for the seed.
    Generator().seed(SeedOverride ? *SeedOverride
                                  : static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()));
}

void GeminoRandom::SetSeed(std::uint32_t seed) { Generator().seed(seed); }

int GeminoRandom::Random(int range)
{
    // Range 20 gives 0..19, which NumbersMemImages shifts to card indices 1..20.
    std::uniform_int_distribution<int> dist(0, range - 1);
    return dist(Generator());
}

QString PicSetName(qint32 picSet)
{
    static const char *const Names[] = {"Fotos", "Cartoons", "Animation", "Formen"};
    // Outside 0..3 the board deals the first set (PicSetOffset), so that is the set played.
    return QString::fromLatin1(Names[(picSet >= 0 && picSet <= 3) ? picSet : 0]);
}

int PicSetOffset(qint32 picSet) { return (picSet >= 0 && picSet <= 3) ? picSet * 10 : 0; }

void TCardBoard::DeckMemImage(int I)
{
    // An out-of-range DeckPage is stored back as 1, so the field itself is corrected for later
    // calls.
    if (DeckPage < 1 || DeckPage > 2)
        DeckPage = 1;
    FView->LoadMemImage(I, QStringLiteral("DECK_%1").arg(DeckPage));
}

void TCardBoard::ResetMemImages()
{
    for (int I = 1; I <= MemCount; ++I) {
        DeckMemImage(I);
        MemRec[I].State = msCovered;
    }
}

void TCardBoard::NumbersMemImages()
{
    // Clearing comes first because the draw loop below treats Number 0 as a free card.
    for (int I = 1; I <= MemCount; ++I)
        MemRec[I].Number = 0;
    const int offset = PicSetOffset(PicSet);
    for (int P = 1; P <= 10; ++P) {
        for (int copy = 0; copy < 2; ++copy) {
            int N;
            // Redraws until it hits a free card; 20 placements fill exactly 20 cards, and the last
            // one waits for a 1-in-20 draw.
            do {
                N = GeminoRandom::Random(MemCount) + 1;
            } while (MemRec[N].Number != 0);
            MemRec[N].Number = P;
            // For example, PicSet 2 and picture 3 give "PIC_23".
            MemRec[N].FileName = QStringLiteral("PIC_%1").arg(P + offset);
        }
    }
}

bool TCardBoard::CheckMemImages()
{
    int P1 = 0;
    int P2 = 0;
    // Takes the first two open cards in index order and stops at the second; with fewer than two
    // open, P2 stays 0 and nothing changes.
    for (int I = 1; I <= MemCount && P2 == 0; ++I) {
        if (MemRec[I].State != msOpen)
            continue;
        if (P1 == 0)
            P1 = I;
        else
            P2 = I;
    }
    if (P2 == 0)
        return false;
    const bool result = MemRec[P1].Number == MemRec[P2].Number;
    if (result) {
        MemRec[P1].State = msFound;
        MemRec[P2].State = msFound;
    } else {
        // On a miss both cards show the deck picture again before they are marked covered.
        DeckMemImage(P1);
        DeckMemImage(P2);
        MemRec[P1].State = msCovered;
        MemRec[P2].State = msCovered;
    }
    return result;
}

bool TCardBoard::FinalMemImages() const
{
    for (int I = 1; I <= MemCount; ++I) {
        // Found is the highest state, so only found cards pass this test.
        if (MemRec[I].State < msFound)
            return false;
    }
    return true;
}
