#include "file_stream.h"

#include "gemino_error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/falloc.h>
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

// Lets the thread's events run for about ms milliseconds, input left for later: the window repaints,
// its clock ticks and the end of the session is noticed. False when the application's event loops
// are being left meanwhile, so that a wait ends with them.
bool HandleEventsFor(int ms)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(ms);
        return true;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    return loop.exec(QEventLoop::ExcludeUserInputEvents) == 1;
}

// Runs pread or pwrite until the whole buffer is moved from offset 0, again after a signal.
template <typename Buffer, typename Call>
bool MoveAllAt(int fd, Buffer *data, qsizetype size, Call call)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = call(fd, data + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool WriteAllAt(int fd, const QByteArray &bytes)
{
    return MoveAllAt(fd, bytes.constData(), bytes.size(), ::pwrite);
}

bool ReadAllAt(int fd, QByteArray &bytes)
{
    return MoveAllAt(fd, bytes.data(), bytes.size(), ::pread);
}

// A sync the file system does not offer is no failure; one that fails (EIO) is.
bool SyncData(int fd)
{
    return ::fdatasync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// Rewrites a file whose directory takes no temporary file. The new size is reserved before a byte
// of the old content is overwritten, so a full disk (or a file size limit) fails with the file
// untouched; the old tail is cut only once the new content is on disk. A write or sync that fails
// after the reservation puts the old content back.
void RewriteInPlace(const QString &fileName, const QByteArray &content)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    QByteArray old(qsizetype(st.st_size), Qt::Uninitialized);
    if (!ReadAllAt(fd, old))
        throw EGeminoError(FileErrors::StreamWrite());
    // The blocks are reserved without changing the file's size, so a kill right after it leaves the
    // old file as it was. A file system that cannot reserve goes on to the writes.
    if (content.size() > old.size() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(content.size())) != 0
        && errno != EOPNOTSUPP)
        throw EGeminoError(FileErrors::StreamWrite());
    if (!WriteAllAt(fd, content) || !SyncData(fd)) {
        if (WriteAllAt(fd, old) && ftruncate(fd, off_t(old.size())) == 0)
            SyncData(fd);
        throw EGeminoError(FileErrors::StreamWrite());
    }
    if (content.size() < old.size() && (ftruncate(fd, off_t(content.size())) != 0 || !SyncData(fd)))
        throw EGeminoError(FileErrors::StreamWrite());
}

// QSaveFile names its temporary file after the file and six letters or digits; one that is still
// there was left by a run killed between writing and renaming it.
void RemoveStrayTemporaries(const QString &fileName)
{
    const QFileInfo info(QFileInfo(fileName).exists() ? QFileInfo(fileName).canonicalFilePath() : fileName);
    const QRegularExpression own(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDir dir(info.absolutePath());
    const QFileInfoList strays = dir.entryInfoList({info.fileName() + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &stray : strays) {
        if (!stray.isSymLink() && own.match(stray.fileName()).hasMatch())
            QFile::remove(stray.absoluteFilePath());
    }
}

// Whether QSaveFile's temporary name (the file's name and a dot and six characters) is longer
// than a path may be.
bool TemporaryNameTooLong(const QString &fileName)
{
    return QFile::encodeName(QFileInfo(fileName).absoluteFilePath()).size() + 7 >= PATH_MAX;
}

} // namespace

bool FileExists(const QString &fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0)
        return true;
    if (errno == EACCES || errno == EPERM || errno == EIO)
        throw EGeminoError(FileErrors::UnableToOpen(fileName));
    return false;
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
    : FFileName(fileName), FFile(fileName)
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
    const int fd = ::open(QFile::encodeName(FFileName).constData(),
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
    // A concurrent writer of the same file holds it for one record; a lock held longer belongs to
    // something else, which the game does not wait for.
    const QDeadlineTimer deadline(LockWaitMs);
    while (fcntl(FFile.handle(), F_SETLK, &fl) == -1) {
        if (errno == EINTR)
            continue;
        if (errno != EACCES && errno != EAGAIN)
            return; // a file system without locks still gets the single-write append
        if (deadline.hasExpired() || !HandleEventsFor(20))
            throw EGeminoError(FileErrors::UnableToOpen(FFileName));
    }
    FLocked = true;
}

bool TFileStream::IsAtPath() const
{
    struct stat open {}, named {};
    return fstat(FFile.handle(), &open) == 0
        && ::stat(QFile::encodeName(FFileName).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool TFileStream::Truncate(qint64 size)
{
    return FFile.resize(size);
}

void SaveWholeFile(const QString &fileName, const QByteArray &content)
{
    ForceDirectories(QFileInfo(fileName).absolutePath());
    // The rename would replace whatever the name (or a link's target) is: never a device or FIFO.
    if (IsSpecialFile(fileName))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    // In a directory so deep that the file's name fits but the temporary name does not, no save
    // through a temporary file can succeed (as root the first one may, through an unnamed file
    // linked at its name; no later one can): the file is made when missing and rewritten in place.
    if (TemporaryNameTooLong(fileName)) {
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0)
            throw EGeminoError(FileErrors::UnableToCreate(fileName));
        ::close(fd);
        RewriteInPlace(fileName, content);
        return;
    }
    RemoveStrayTemporaries(fileName);
    QSaveFile file(fileName);
    // Unbuffered, so that a failing write is seen here: a buffered write whose flush fails inside
    // commit() goes unnoticed there, and the short temporary file would be renamed over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!QFileInfo(fileName).isFile())
            throw EGeminoError(FileErrors::UnableToCreate(fileName));
        RewriteInPlace(fileName, content);
        return;
    }
    // commit() syncs too, but goes on when that fails: data that did not reach the disk must not
    // replace the old file.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError
        || !SyncData(int(file.handle()))) {
        file.cancelWriting();
        throw EGeminoError(FileErrors::StreamWrite());
    }
    if (!file.commit())
        throw EGeminoError(FileErrors::StreamWrite());
}
