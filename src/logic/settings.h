// The game's settings as one value: the player's choices and the last player's name. Held by the
// game session, edited by the setup dialog, loaded and saved by the settings store.
#pragma once

#include <QString>

struct TSettings
{
    qint32 PicSet = 0;      // picture set 0..3
    qint32 DeckPage = 1;    // card back 1..2
    bool SoundOn = true;    // whether the cues play
    QString LastPlayerName; // the name last entered in the result dialog, whole

    bool operator==(const TSettings &) const = default;
};
