// The game's log category, "gemino": what goes wrong quietly (a cue that stays silent, no sound
// server) is said here once per run, never to the player.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGemino)
