// Where the game's files live: the executable's real directory and the per-user
// configuration directory ($XDG_CONFIG_HOME when absolute, else ~/.config, then "Gemino Game/").
#pragma once

#include <QString>

// The directory of the running executable (links resolved), with a trailing '/'.
QString ExecutableDir();
// The per-user configuration directory of the application, with a trailing '/'. Creates nothing.
QString GetAppConfigDir();
