// Where the game's files live: the executable's real directory, the directory of the cue files
// and the per-user configuration directory ($XDG_CONFIG_HOME when absolute, else ~/.config, then
// "Gemino Game/"; the home from $HOME, else from the password database). Names are taken as the
// bytes the system gives; a folder whose name is not UTF-8 is reached as /proc/self/fd/N.
#pragma once

#include <QString>

// The directory of the running executable (links resolved), with a trailing '/'.
QString ExecutableDir();
// The directory of the cue files, with a trailing '/': `exeDir` when any cue file lies there (a
// build tree, an install under a user prefix), else `dataDir`, where a system install puts them.
QString CueDir(const QString &exeDir, const QString &dataDir);
// The same with the data directory fixed when the game was built.
QString CueDir(const QString &exeDir);
// The per-user configuration directory of the application, with a trailing '/'. Creates nothing,
// except a configuration home whose name is not UTF-8 and that does not exist yet.
QString GetAppConfigDir();

// The places of one run: where the cue files lie and the full paths of the two files. Formed
// once at start and handed to whoever reads or writes them; tests point them elsewhere.
struct TAppPaths
{
    QString AppPath;     // the executable's directory, with a trailing '/'
    QString IniFileName; // geminogame.ini in the configuration directory
    QString StatistFile; // statistic.dat in the same directory

    // The paths of this run, from the executable and the configuration directory.
    static TAppPaths ForThisRun();
};
