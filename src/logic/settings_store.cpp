#include "settings_store.h"

#include "ini_file.h"
#include "unit_var.h"

namespace {
const QString Setup = QStringLiteral("SETUP");
const QString State = QStringLiteral("STATE");
} // namespace

TSettings ReadSettings(const TIniFile &ini)
{
    const TSettings defaults;
    TSettings s;
    s.PicSet = ini.ReadInteger(Setup, QStringLiteral("PicSet"), defaults.PicSet);
    s.DeckPage = ini.ReadInteger(Setup, QStringLiteral("DeckPage"), defaults.DeckPage);
    s.SoundOn = ini.ReadBool(Setup, QStringLiteral("SoundOn"), defaults.SoundOn);
    s.Player = ini.ReadString(State, QStringLiteral("Player"), defaults.Player);
    return s;
}

void WriteSettings(TIniFile &ini, const TSettings &settings)
{
    ini.WriteInteger(Setup, QStringLiteral("PicSet"), settings.PicSet);
    ini.WriteInteger(Setup, QStringLiteral("DeckPage"), settings.DeckPage);
    ini.WriteBool(Setup, QStringLiteral("SoundOn"), settings.SoundOn);
    ini.WriteString(State, QStringLiteral("Player"), settings.Player);
}

void SaveSettingsFile(const QString &fileName)
{
    TIniFile ini(fileName);
    WriteSettings(ini, CurrentSettings());
    // One atomic write holds the final state of the four writes.
    ini.UpdateFile();
}

TSettings CurrentSettings()
{
    return TSettings{PicSet, DeckPage, SoundOn, LastPlayerName};
}

void ApplySettings(const TSettings &settings)
{
    PicSet = settings.PicSet;
    DeckPage = settings.DeckPage;
    SoundOn = settings.SoundOn;
    LastPlayerName = settings.Player;
}
