#include "file_stream.h"

#include "gemino_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool FileFaults::TakeWriteBudget(qint64 count)
{
    if (WriteBudget < 0)
        return true;
    if (count > WriteBudget) {
        WriteBudget = 0;
        return false;
    }
    WriteBudget -= count;
    return true;
}

void ForceDirectories(const QString &dir)
{
    QFileInfo info(dir);
    if (info.isDir())
        return;
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw EGeminoError(FileErrors::CouldNotCreateDir(QDir::toNativeSeparators(QDir::cleanPath(dir))));
}

TFileStream::TFileStream(const QString &fileName, TMode mode)
    : FFile(fileName)
{
    switch (mode) {
    case fmOpenRead:
        if (QFileInfo(fileName).isDir() || !FFile.open(QIODevice::ReadOnly))
            throw EGeminoError(FileErrors::UnableToOpen(fileName));
        break;
    case fmOpenReadWrite:
        if (QFileInfo(fileName).isDir() || !FFile.open(QIODevice::ReadWrite))
            throw EGeminoError(FileErrors::UnableToOpen(fileName));
        break;
    case fmOpenOrCreate:
        // Never truncates: another process may have created the file and written to it meanwhile.
        if (QFileInfo(fileName).isDir() || !FFile.open(QIODevice::ReadWrite))
            throw EGeminoError(FileErrors::UnableToCreate(fileName));
        break;
    }
}

TFileStream::~TFileStream()
{
    if (FLocked) {
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fcntl(FFile.handle(), F_SETLK, &fl);
    }
}

qint64 TFileStream::Size() const { return FFile.size(); }

void TFileStream::Seek(qint64 pos)
{
    if (!FFile.seek(pos))
        throw EGeminoError(FileErrors::StreamRead());
}

void TFileStream::ReadBuffer(char *buffer, qint64 count)
{
    if (count <= 0)
        return;
    if (FFile.read(buffer, count) != count)
        throw EGeminoError(FileErrors::StreamRead());
}

qint64 TFileStream::Read(char *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 got = FFile.read(buffer, count);
    if (got < 0)
        throw EGeminoError(FileErrors::StreamRead());
    return got;
}

void TFileStream::WriteBuffer(const char *buffer, qint64 count)
{
    if (count <= 0)
        return;
    if (!FileFaults::TakeWriteBudget(count))
        throw EGeminoError(FileErrors::StreamWrite());
    if (FFile.write(buffer, count) != count || !FFile.flush())
        throw EGeminoError(FileErrors::StreamWrite());
}

void TFileStream::LockExclusive() { Lock(F_WRLCK); }
void TFileStream::LockShared() { Lock(F_RDLCK); }

void TFileStream::Lock(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    // Waits for a concurrent writer of the same file to finish its record.
    while (fcntl(FFile.handle(), F_SETLKW, &fl) == -1) {
        if (errno != EINTR)
            return; // a file system without locks still gets the single-write append
    }
    FLocked = true;
}

void SaveWholeFile(const QString &fileName, const QByteArray &content)
{
    ForceDirectories(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    if (!FileFaults::TakeWriteBudget(content.size()) || file.write(content) != content.size()) {
        file.cancelWriting();
        throw EGeminoError(FileErrors::StreamWrite());
    }
    if (!file.commit())
        throw EGeminoError(FileErrors::StreamWrite());
}
