// The result record and its storage rules: each field is a length byte and a fixed area of UTF-8
// bytes. Only the counted bytes are the value; the bytes behind it keep whatever stood there.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// One result as stored in the statistics file: four length-prefixed strings, no gaps.
struct TStatistRec
{
    std::uint8_t NameLen;
    char Name[20];
    std::uint8_t DateLen;
    char Date[10];
    std::uint8_t TimeLen;
    char Time[6];
    std::uint8_t MotiveLen;
    char Motive[10];
};
static_assert(sizeof(TStatistRec) == 50, "the statistics record is 50 bytes on disk");
static_assert(offsetof(TStatistRec, DateLen) == 21 && offsetof(TStatistRec, TimeLen) == 32
                  && offsetof(TStatistRec, MotiveLen) == 39,
              "field offsets of the statistics record");

enum class TStatistField { Name, Date, Time, Motive };

// Stores text as its UTF-8 bytes: copies at most the field's capacity, cut at the last whole UTF-8
// character that fits (never inside one), sets the length byte; the bytes behind stay as they were.
void StoreStatistText(TStatistRec &rec, TStatistField field, const QString &text);

// The value of a field as text: length byte clamped to capacity; an incomplete UTF-8 sequence at the
// end (from older files) dropped; invalid bytes elsewhere decoded leniently (never crash).
QString StatistText(const TStatistRec &rec, TStatistField field);
