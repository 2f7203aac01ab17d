/*
 * Keeps the twenty card records, reached as 1..20, and changes them only by dealing, opening and
 * comparing. Opening or covering a card emits faceChanged before its state moves, and every state
 * change emits cardChanged. ResetMemImages zeroes the pair count and CheckMemImages raises it per
 * match.
 */
#include "card_board.h"

#include <QDateTime>

TRandomGenerator::TRandomGenerator(std::optional<std::uint32_t> seed)
    : FEngine(seed ? *seed : static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()))
{
}

int TRandomGenerator::Random(int range)
{
    // Range must be at least 1; for 20 it gives 0..19.
    std::uniform_int_distribution<int> dist(0, range - 1);
    return dist(FEngine);
}

QString PicSetName(qint32 picSet)
{
    static const char *const Names[PicSetCount] = {"Fotos", "Cartoons", "Animation", "Formen"};
    // Outside 0..3 the board deals the first set (PicSetOffset), so that is the set played.
    return QString::fromLatin1(Names[(picSet >= 0 && picSet < PicSetCount) ? picSet : 0]);
}

int PicSetOffset(qint32 picSet) { return (picSet >= 0 && picSet < PicSetCount) ? picSet * PairCount : 0; }

qint32 ValidDeckPage(qint32 deckPage) { return (deckPage == 1 || deckPage == 2) ? deckPage : 1; }

TCardBoard::TCardBoard(QObject *parent)
    : QObject(parent)
{
}

void TCardBoard::DeckMemImage(int I, qint32 deckPage)
{
    emit faceChanged(I, QStringLiteral("DECK_%1").arg(ValidDeckPage(deckPage)));
}

void TCardBoard::ResetMemImages(qint32 deckPage)
{
    FFoundPairs = 0;
    for (int I = 1; I <= MemCount; ++I) {
        DeckMemImage(I, deckPage);
        FMemRec[I].State = TMemState::Covered;
        emit cardChanged(I);
    }
}

void TCardBoard::NumbersMemImages(qint32 picSet, TRandomGenerator &random)
{
    for (int I = 1; I <= MemCount; ++I)
        FMemRec[I].Number = 0;
    const int offset = PicSetOffset(picSet);
    for (int P = 1; P <= PairCount; ++P) {
        for (int copy = 0; copy < 2; ++copy) {
            int N;
            // Draws again until it hits a card still numbered 0, so each card gets exactly one
            // picture and each pair lands on two cards.
            do {
                N = random.Random(MemCount) + 1;
            } while (FMemRec[N].Number != 0);
            FMemRec[N].Number = P;
            // With picture set 2 the offset is 20, so pair 3 shows PIC_23.
            FMemRec[N].FileName = QStringLiteral("PIC_%1").arg(P + offset);
        }
    }
}

bool TCardBoard::OpenMemImage(int I)
{
    TMemRec &rec = FMemRec[I];
    if (rec.State == TMemState::Found)
        return false;
    if (rec.State == TMemState::Covered) {
        emit faceChanged(I, rec.FileName);
        rec.State = TMemState::Open;
        emit cardChanged(I);
    }
    return true;
}

bool TCardBoard::CheckMemImages(qint32 deckPage)
{
    int P1 = 0;
    int P2 = 0;
    // The loop stops as soon as P2 is set; one or no open card returns false with nothing changed.
    for (int I = 1; I <= MemCount && P2 == 0; ++I) {
        if (FMemRec[I].State != TMemState::Open)
            continue;
        if (P1 == 0)
            P1 = I;
        else
            P2 = I;
    }
    if (P2 == 0)
        return false;
    // Cards 4 and 11 both numbered 7 become Found and count one pair; numbered 7 and 2 they get
    // the back again and turn Covered.
    const bool result = FMemRec[P1].Number == FMemRec[P2].Number;
    if (result) {
        FMemRec[P1].State = TMemState::Found;
        FMemRec[P2].State = TMemState::Found;
        ++FFoundPairs;
    } else {
        DeckMemImage(P1, deckPage);
        DeckMemImage(P2, deckPage);
        FMemRec[P1].State = TMemState::Covered;
        FMemRec[P2].State = TMemState::Covered;
    }
    emit cardChanged(P1);
    emit cardChanged(P2);
    return result;
}

bool TCardBoard::FinalMemImages() const
{
    for (int I = 1; I <= MemCount; ++I) {
        if (FMemRec[I].State != TMemState::Found)
            return false;
    }
    return true;
}
