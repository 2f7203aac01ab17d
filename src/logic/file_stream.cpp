#include "file_stream.h"

#include "gemino_error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// How a whole-file lock went: taken, not offered by the file system (the save goes on without),
// or held by another process past the wait.
enum class TLockTaken { Locked, NoLocks, Busy };

// Locks the whole file (advisory, fcntl), waiting at most TFileStream::LockWaitMs for another
// process's lock with the window's events handled meanwhile.
TLockTaken LockWholeFile(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    const QDeadlineTimer deadline(TFileStream::LockWaitMs);
    while (fcntl(fd, F_SETLK, &fl) == -1) {
        if (errno == EINTR)
            continue;
        if (errno != EACCES && errno != EAGAIN)
            return TLockTaken::NoLocks;
        if (deadline.hasExpired() || !HandleEventsFor(20))
            return TLockTaken::Busy;
    }
    return TLockTaken::Locked;
}

// Rewrites a file whose folder takes no new file (a read-only folder holding a writable file).
// The whole rewrite holds the file's write lock, the one the results file is saved under, so two
// games saving at once take turns and neither cuts the other's text. The new size is reserved
// before a byte of the old content is overwritten, so a full disk (or a file size limit) fails with
// the file untouched; the old tail is cut only once the new content is on disk. A write or sync
// that fails after the reservation puts the old content back.
void RewriteInPlace(int folder, const QByteArray &name, const QString &fileName, const QByteArray &content)
{
    const int fd = ::openat(folder, name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    if (LockWholeFile(fd, F_WRLCK) == TLockTaken::Busy)
        throw EGeminoError(FileErrors::UnableToOpen(fileName));
    // Read under the lock: another game's save may have changed the size meanwhile.
    if (fstat(fd, &st) != 0)
        throw EGeminoError(FileErrors::StreamWrite());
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

// A temporary file is the file's name, a dot and six letters or digits, write-locked by the save
// that writes it until its rename; one that is still there and that no process holds was left by
// a run killed between writing and renaming it. Looked for relative to the folder, so that no path
// is too long to remove it.
void RemoveStrayTemporaries(int folder, const QByteArray &name)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *dir = fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const auto closeDir = qScopeGuard([dir] { closedir(dir); });
    const auto isOwn = [&name](const char *entry) {
        const size_t length = std::strlen(entry);
        if (length != size_t(name.size()) + 7 || std::memcmp(entry, name.constData(), size_t(name.size())) != 0
            || entry[name.size()] != '.')
            return false;
        return std::all_of(entry + name.size() + 1, entry + length,
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    };
    std::vector<QByteArray> strays;
    while (const dirent *entry = readdir(dir)) {
        struct stat st {};
        if (isOwn(entry->d_name) && fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            strays.emplace_back(entry->d_name);
    }
    for (const QByteArray &stray : strays) {
        const int fd = ::openat(folder, stray.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // Another game's save in progress holds its temporary file's lock.
        if (fcntl(fd, F_SETLK, &fl) == 0)
            ::unlinkat(folder, stray.constData(), 0);
        ::close(fd);
    }
}

// Whether the open file is the one at the name in the folder.
bool IsAt(int fd, int folder, const QByteArray &name)
{
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Makes a new file of a temporary name beside `name` in the folder and write-locks it until it is
// closed; its descriptor, or -1 with errno set.
int CreateTemporary(int folder, const QByteArray &name, QByteArray &temporary)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + '.';
        for (int i = 0; i < 6; ++i)
            temporary += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        const int fd = ::openat(folder, temporary.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fd;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &fl);
        // Another game's save may have taken it for a stray before the lock: then another name.
        if (IsAt(fd, folder, temporary))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The file a save replaces: the target of a symbolic link (the link is kept), else the name.
QString SaveTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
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
    // A concurrent writer of the same file holds it for one record; a lock held longer belongs to
    // something else, which the game does not wait for. A file system without locks still gets
    // the single-write append.
    switch (LockWholeFile(FFile.handle(), type)) {
    case TLockTaken::Locked:
        FLocked = true;
        return;
    case TLockTaken::NoLocks:
        return;
    case TLockTaken::Busy:
        throw EGeminoError(FileErrors::UnableToOpen(FFileName));
    }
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
    const QFileInfo target(SaveTarget(fileName));
    // The temporary file and the rename are relative to the folder, so they work wherever the
    // file's own path fits, however little room is left in a path for a longer name.
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    const QByteArray name = QFile::encodeName(target.fileName());
    struct stat old {};
    const bool exists = fstatat(folder, name.constData(), &old, 0) == 0;
    if (exists && (!S_ISREG(old.st_mode) || faccessat(folder, name.constData(), W_OK, 0) != 0))
        throw EGeminoError(FileErrors::UnableToCreate(fileName));
    RemoveStrayTemporaries(folder, name);
    QByteArray temporary;
    const int fd = CreateTemporary(folder, name, temporary);
    if (fd < 0) {
        if (errno == ENOSPC || errno == EDQUOT)
            throw EGeminoError(FileErrors::StreamWrite());
        // A folder that takes no new file (read-only, or a name with no room for the temporary's
        // suffix) still lets a writable file in it be rewritten.
        if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS && errno != ENAMETOOLONG))
            throw EGeminoError(FileErrors::UnableToCreate(fileName));
        RewriteInPlace(folder, name, fileName, content);
        return;
    }
    bool renamed = false;
    const auto removeTemporary = qScopeGuard([&] {
        if (!renamed)
            ::unlinkat(folder, temporary.constData(), 0);
    });
    // The new file gets the old one's permissions; a first file those of a new file.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // Data that did not reach the disk never replaces the old file. The rename comes before the
    // close, which would give up the temporary file's lock.
    if ((exists && fchmod(fd, old.st_mode & 07777) != 0) || !WriteAllAt(fd, content) || !SyncData(fd))
        throw EGeminoError(FileErrors::StreamWrite());
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        throw EGeminoError(FileErrors::StreamWrite());
    renamed = true;
}
