// Stripping the control characters and spaces (codes 0x00..0x20) that editors, stray tools and
// pasted text leave around a value, for bytes and for text alike.
#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace TextStrip {
inline unsigned Code(char c) { return static_cast<unsigned char>(c); }
inline unsigned Code(QChar c) { return c.unicode(); }
} // namespace TextStrip

// The text without leading and trailing codes 0x00..0x20 (QByteArrayView or QStringView).
template <typename TView>
TView StripControls(TView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && TextStrip::Code(text[first]) <= 0x20)
        ++first;
    while (last > first && TextStrip::Code(text[last - 1]) <= 0x20)
        --last;
    return text.sliced(first, last - first);
}
