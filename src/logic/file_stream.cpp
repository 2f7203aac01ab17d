#include "file_stream.h"

#include "gemino_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether something other than a regular file stands at the name, after following links. Looked
// at through an O_PATH descriptor, so that a device's driver is never asked to open it and a FIFO
// is never waited on; a name that does not exist (or a dangling link) is no such thing.
bool IsSpecialFile(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_PATH | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool special = fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
    ::close(fd);
    return special;
}

} // namespace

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
    const bool reading = mode == fmOpenRead;
    // Something other than a regular file is never written to: refused before the open, which
    // would start a device. Reading opens without blocking and the check after it refuses them.
    if (!reading && IsSpecialFile(fileName))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    // fmOpenOrCreate never truncates: another process may have created the file and written to it
    // meanwhile.
    const int flags = reading ? O_RDONLY : mode == fmOpenReadWrite ? O_RDWR : O_RDWR | O_CREAT;
    if (!OpenRegular(flags, reading ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        throw EGeminoError(mode == fmOpenOrCreate ? FileErrors::UnableToCreate(fileName)
                                                  : FileErrors::UnableToOpen(fileName));
}

bool TFileStream::OpenRegular(int flags, QIODevice::OpenMode mode)
{
    // O_NONBLOCK: a FIFO or device in the file's place must not hold the game at the open.
    const int fd = ::open(QFile::encodeName(FFile.fileName()).constData(),
                          flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // A regular file never blocks; clearing the flag keeps reads and writes whole.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Unbuffered: every read and write goes to the file at once, and so does its failure.
    if (!FFile.open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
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
        throw EGeminoError(FileErrors::StreamWrite());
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
    // The rename would replace whatever the name (or a link's target) is: never a device or FIFO.
    if (IsSpecialFile(fileName))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a failing write is seen here: a buffered write whose flush fails inside
    // commit() goes unnoticed there, and the short temporary file would be renamed over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        throw EGeminoError(FileErrors::StreamWrite());
    }
    if (!file.commit())
        throw EGeminoError(FileErrors::StreamWrite());
}
