// The game's settings as one value: the player's choices and the last player's name, as the
// settings file holds them, with the section and key each lives under, their defaults, and the
// order in which they are read and written. Loaded at start, saved at the end, handed to
// whoever needs them.
#pragma once

#include <QString>

class TIniFile;

struct TSettings
{
    qint32 PicSet = 0;     // picture set 0..3
    qint32 DeckPage = 1;   // card back 1..2
    bool SoundOn = true;   // whether the cues play
    QString LastPlayerName; // the name last entered in the result dialog, whole

    bool operator==(const TSettings &) const = default;
};

// "SETUP"/"PicSet", "SETUP"/"DeckPage", "SETUP"/"SoundOn", "STATE"/"Player", with the defaults
// above for what is missing or unusable.
TSettings ReadSettings(const TIniFile &ini);
// The same four entries in the same order, in memory; the caller saves the file.
void WriteSettings(TIniFile &ini, const TSettings &settings);

// The settings in the file; the defaults when there is no file. Creates nothing.
TSettings LoadSettingsFile(const QString &fileName);
// Writes the four settings into the settings file, keeping what else it holds.
void SaveSettingsFile(const QString &fileName, const TSettings &settings);
