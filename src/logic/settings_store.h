// The game's settings as the settings file holds them: which section and key each lives under,
// their defaults, and the order in which they are read and written.
#pragma once

#include <QString>

class TIniFile;

struct TSettings
{
    qint32 PicSet = 0;
    qint32 DeckPage = 1;
    bool SoundOn = true;
    QString Player;

    bool operator==(const TSettings &) const = default;
};

// "SETUP"/"PicSet", "SETUP"/"DeckPage", "SETUP"/"SoundOn", "STATE"/"Player", with the defaults
// above for what is missing or unusable.
TSettings ReadSettings(const TIniFile &ini);
// The same four entries in the same order, in memory; the caller saves the file.
void WriteSettings(TIniFile &ini, const TSettings &settings);

// Writes the globals' four settings into the settings file, keeping what else it holds.
void SaveSettingsFile(const QString &fileName);

// The four settings as the globals hold them, and the globals set from them.
TSettings CurrentSettings();
void ApplySettings(const TSettings &settings);
