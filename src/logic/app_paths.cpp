#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString WithDelimiter(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool IsAbsolute(const QByteArray &path) { return path.startsWith('/'); }

// Creates a folder and its missing parents by the bytes of its name, private to the player as
// the XDG rules ask for the configuration home.
void MakeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.first(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
}

// A folder name as the game's file functions can use it. Qt turns file names into text as UTF-8
// and cannot give back a byte that is not UTF-8 (Latin-1 "é"): such a folder is opened once by its
// bytes and reached through that descriptor, /proc/self/fd/N, for the rest of the run.
QString UsableFolder(const QByteArray &path)
{
    if (path.isValidUtf8())
        return QFile::decodeName(path);
    static QMutex lock;
    static QHash<QByteArray, QString> opened;
    const QMutexLocker locked(&lock);
    if (const auto known = opened.constFind(path); known != opened.constEnd())
        return *known;
    const int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QFile::decodeName(path);
    const QString usable = QStringLiteral("/proc/self/fd/%1").arg(fd);
    opened.insert(path, usable);
    return usable;
}

// The player's home: $HOME when it names a folder, else the password database's entry, as the XDG
// rules fall back to. Empty when neither knows one.
QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (IsAbsolute(home))
        return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return QByteArray(entry->pw_dir);
    return {};
}

} // namespace

QString ExecutableDir()
{
    // /proc/self/exe names the real file even when the game was started through a link.
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length == ssize_t(sizeof exe))
        return WithDelimiter(QCoreApplication::applicationDirPath());
    const QByteArray path(exe, length);
    return WithDelimiter(UsableFolder(path.first(std::max<qsizetype>(path.lastIndexOf('/'), 1))));
}

QString CueDir(const QString &exeDir, const QString &dataDir)
{
    // The directory as a whole: one cue missing beside the executable stays silent, never taken
    // from the other place.
    const QString beside = WithDelimiter(exeDir);
    for (const char *cue : {"down.wav", "set.wav", "final.wav"}) {
        if (QFileInfo::exists(beside + QLatin1String(cue)))
            return beside;
    }
    return WithDelimiter(dataDir);
}

QString CueDir(const QString &exeDir)
{
    return CueDir(exeDir, QStringLiteral(GEMINO_CUE_DATA_DIR));
}

QString GetAppConfigDir()
{
    // Only an absolute $XDG_CONFIG_HOME counts; a relative one would follow the working directory.
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    if (!IsAbsolute(base)) {
        const QByteArray home = HomeFolder();
        if (home.isEmpty())
            return ExecutableDir();
        base = home + "/.config";
    }
    if (!base.isValidUtf8())
        MakeFolders(base); // reached through a descriptor, so it must be there
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty())
        title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return WithDelimiter(UsableFolder(base)) + title + QLatin1Char('/');
}

TAppPaths TAppPaths::ForThisRun()
{
    return TAppPaths{ExecutableDir(), GetAppConfigDir() + QStringLiteral("geminogame.ini"),
                     GetAppConfigDir() + QStringLiteral("statistic.dat")};
}
