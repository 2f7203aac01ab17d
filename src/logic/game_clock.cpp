/*
 * Advances the counted clock by one second and formats it, and a date, as zero-padded text.
 */
#include "game_clock.h"

#include <QDate>

void AdvanceClock(qint32 &playMin, qint32 &playSec)
{
    ++playSec;
    if (playSec > 59) {
        ++playMin;
        playSec = 0;
    }
}

QString ClockText(qint32 playMin, qint32 playSec)
{
    auto twoDigits = [](qint32 v) {
        return v < 10 ? QStringLiteral("0%1").arg(v) : QString::number(v);
    };
    return twoDigits(playMin) + QLatin1Char(':') + twoDigits(playSec);
}

QString DateText(const QDate &date)
{
    // A width is a minimum only: a day of 3 becomes 03, while a five-digit year keeps all five
    // digits.
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}
