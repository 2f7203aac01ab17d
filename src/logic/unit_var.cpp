/*
 * Puts each of the eight shared globals back to its empty or zero value.
 */
#include "unit_var.h"

void ResetGlobals()
{
    AppPath.clear();
    IniFileName.clear();
    StatistFile.clear();
    PicSet = 0;
    DeckPage = 0;
    SoundOn = false;
    LastPlayerName.clear();
    StatistData = TStatistRec{};
}
