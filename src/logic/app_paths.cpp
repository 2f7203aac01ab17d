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

TAppPaths TAppPaths::ForThisRun()
{
    return TAppPaths{ExecutableDir(), GetAppConfigDir() + QStringLiteral("geminogame.ini"),
                     GetAppConfigDir() + QStringLiteral("statistic.dat")};
}
