/*
 * Maps the four settings onto the settings file through TIniFile. Reading takes each key's value
 * or, where it is missing or unusable, the default. Saving loads the existing file first, sets the
 * four keys in memory and writes the file back once, so other sections and comments are kept.
 */
#include "settings_store.h"

#include "ini_file.h"

namespace {
const QString Setup = QStringLiteral("SETUP");
const QString State = QStringLiteral("STATE");
} // namespace

TSettings ReadSettings(const TIniFile &ini)
{
    // A default-built TSettings supplies every fallback, so each default is defined only in the
    // struct.
    const TSettings defaults;
    TSettings s;
    s.PicSet = ini.ReadInteger(Setup, QStringLiteral("PicSet"), defaults.PicSet);
    s.DeckPage = ini.ReadInteger(Setup, QStringLiteral("DeckPage"), defaults.DeckPage);
    s.SoundOn = ini.ReadBool(Setup, QStringLiteral("SoundOn"), defaults.SoundOn);
    // A name that is not UTF-8 comes back with its high bytes as lone surrogates, which the save
    // turns back into the same bytes.
    s.LastPlayerName = ini.ReadString(State, QStringLiteral("Player"), defaults.LastPlayerName);
    return s;
}

void WriteSettings(TIniFile &ini, const TSettings &settings)
{
    ini.WriteInteger(Setup, QStringLiteral("PicSet"), settings.PicSet);
    ini.WriteInteger(Setup, QStringLiteral("DeckPage"), settings.DeckPage);
    ini.WriteBool(Setup, QStringLiteral("SoundOn"), settings.SoundOn);
    ini.WriteString(State, QStringLiteral("Player"), settings.LastPlayerName);
}

TSettings LoadSettingsFile(const QString &fileName)
{
    return ReadSettings(TIniFile(fileName));
}

void SaveSettingsFile(const QString &fileName, const TSettings &settings)
{
    TIniFile ini(fileName);
    WriteSettings(ini, settings);
    // One atomic write holds the final state of the four writes.
    ini.UpdateFile();
}
