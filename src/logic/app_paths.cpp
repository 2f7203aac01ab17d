#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

static QString WithDelimiter(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString ExecutableDir()
{
    // /proc/self/exe names the real file even when the game was started through a link.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dir = exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).absolutePath();
    return WithDelimiter(dir);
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
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Only an absolute $XDG_CONFIG_HOME counts; a relative one would follow the working directory.
    if (!base.isEmpty() && QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    if (base.isEmpty())
        return ExecutableDir();
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty())
        title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return WithDelimiter(base) + title + QLatin1Char('/');
}
