// The settings in the settings file: the section and key each setting lives under, their
// defaults, and the order in which they are read and written. Loaded at start, saved at the end.
#pragma once

#include "settings.h"

#include <QString>

class TIniFile;

// "SETUP"/"PicSet", "SETUP"/"DeckPage", "SETUP"/"SoundOn", "STATE"/"Player", with the defaults
// above for what is missing or unusable.
TSettings ReadSettings(const TIniFile &ini);
// The same four entries in the same order, in memory; the caller saves the file.
void WriteSettings(TIniFile &ini, const TSettings &settings);

// The settings in the file; the defaults when there is no file. Creates nothing.
TSettings LoadSettingsFile(const QString &fileName);
// Writes the four settings into the settings file, keeping what else it holds.
void SaveSettingsFile(const QString &fileName, const TSettings &settings);
