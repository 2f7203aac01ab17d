// The game clock's arithmetic: it counts ticks, never reads the system time.
#pragma once

#include <QDate>
#include <QString>

// One tick: a second more, carried into the minutes after 59. Minutes are not limited.
void AdvanceClock(qint32 &playMin, qint32 &playSec);
// "mm:ss", each part with at least two digits: 00:07, 12:05, 100:00.
QString ClockText(qint32 playMin, qint32 playSec);
// The local date as dd.mm.yyyy.
QString DateText(const QDate &date);
