// Storage rules of the result record: each field is a length byte and a fixed area of UTF-8
// bytes. Only the counted bytes are the value; the bytes behind it keep whatever stood there.
#pragma once

#include "unit_var.h"

#include <QString>

enum class TStatistField { Name, Date, Time, Motive };

// Stores text as its UTF-8 bytes: copies at most the field's capacity, cut at the last whole UTF-8
// character that fits (never inside one), sets the length byte; the bytes behind stay as they were.
void StoreStatistText(TStatistRec &rec, TStatistField field, const QString &text);

// The value of a field as text: length byte clamped to capacity; an incomplete UTF-8 sequence at the
// end (from older files) dropped; invalid bytes elsewhere decoded leniently (never crash).
QString StatistText(const TStatistRec &rec, TStatistField field);
