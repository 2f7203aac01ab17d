// The game's log category, "gemino": what goes wrong quietly (a cue that stays silent, a missing
// sound module) is said here once per run, never to the player.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGemino)
