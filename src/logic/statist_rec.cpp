#include "statist_rec.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

struct TFieldRef
{
    std::uint8_t *Len;
    char *Area;
    int Capacity;
};

TFieldRef FieldOf(TStatistRec &rec, TStatistField field)
{
    switch (field) {
    case TStatistField::Name:
        return {&rec.NameLen, rec.Name, int(sizeof rec.Name)};
    case TStatistField::Date:
        return {&rec.DateLen, rec.Date, int(sizeof rec.Date)};
    case TStatistField::Time:
        return {&rec.TimeLen, rec.Time, int(sizeof rec.Time)};
    case TStatistField::Motive:
        break;
    }
    return {&rec.MotiveLen, rec.Motive, int(sizeof rec.Motive)};
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes a sequence takes when it starts with this lead byte; 0 for anything that cannot lead.
int SequenceLength(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Length without a character whose encoding is cut apart at the end (a file written by a program
// that cuts names at a byte count holds such tails).
int WithoutIncompleteTail(const char *bytes, int len)
{
    int lead = len;
    while (lead > 0 && len - lead < 3 && IsContinuation(bytes[lead - 1]))
        --lead;
    if (lead == 0)
        return len;
    const int need = SequenceLength(bytes[lead - 1]);
    const int have = len - (lead - 1);
    return need > have ? lead - 1 : len;
}

} // namespace

void StoreStatistText(TStatistRec &rec, TStatistField field, const QString &text)
{
    const TFieldRef f = FieldOf(rec, field);
    const QByteArray bytes = text.toUtf8();
    int count = int(std::min<qsizetype>(bytes.size(), f.Capacity));
    // A cut before a continuation byte would split a character: step back to its start.
    while (count > 0 && count < bytes.size() && IsContinuation(bytes[count]))
        --count;
    std::memcpy(f.Area, bytes.constData(), size_t(count));
    *f.Len = std::uint8_t(count);
}

QString StatistText(const TStatistRec &rec, TStatistField field)
{
    const TFieldRef f = FieldOf(const_cast<TStatistRec &>(rec), field);
    const int len = std::min<int>(*f.Len, f.Capacity);
    return QString::fromUtf8(f.Area, WithoutIncompleteTail(f.Area, len));
}
