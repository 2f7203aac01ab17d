// Faults made real at the operating-system level, for the tests that check what the game does
// about them: a file size limit in a child process, a small tmpfs, and files that are no regular
// files (FIFOs, sockets, devices) in a file's place.
#pragma once

#include "gemino_error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs action in a forked child whose files may grow to at most limit bytes, so that a write
// beyond it fails with EFBIG as on a full disk (SIGXFSZ ignored). Returns the message of the game
// error the action raised, an empty string when it raised none, or "<…>" when the child failed.
template <typename F>
QString RaisedUnderFileSizeLimit(qint64 limit, F action)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t pid = fork();
    if (pid < 0)
        return QStringLiteral("<no child>");
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits{rlim_t(limit), rlim_t(limit)};
        QByteArray message;
        if (setrlimit(RLIMIT_FSIZE, &limits) != 0) {
            message = "<no file size limit>";
        } else {
            try {
                action();
            } catch (const EGeminoError &e) {
                message = e.Message().toUtf8();
            } catch (...) {
                message = "<another error>";
            }
        }
        const bool told = ::write(fds[1], message.constData(), size_t(message.size())) == message.size();
        _exit(told ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray told;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child failed>");
    return QString::fromUtf8(told);
}

// A tmpfs of a few pages mounted on an existing directory for the object's lifetime (root only).
class TSmallTmpfs
{
public:
    TSmallTmpfs(const QString &dir, int pages)
        : FDir(QFile::encodeName(dir))
    {
        const QByteArray options = "size=" + QByteArray::number(pages * 4) + "k,mode=755";
        FMounted = geteuid() == 0 && mount("tmpfs", FDir.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TSmallTmpfs()
    {
        if (FMounted)
            umount2(FDir.constData(), MNT_DETACH);
    }
    TSmallTmpfs(const TSmallTmpfs &) = delete;
    TSmallTmpfs &operator=(const TSmallTmpfs &) = delete;
    bool Mounted() const { return FMounted; }

    // Fills the file system with one file until a write fails, then frees pagesLeft pages of it.
    bool FillUp(int pagesLeft) const
    {
        const QByteArray filler = FDir + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, page.constData(), size_t(page.size()))) > 0;)
            size += n;
        const bool freed = ftruncate(fd, size - off_t(pagesLeft) * 4096) == 0;
        ::close(fd);
        return freed && size >= off_t(pagesLeft) * 4096;
    }

private:
    QByteArray FDir;
    bool FMounted = false;
};

// The kinds of node that may stand where the game expects a regular file.
enum class TSpecialNode { Fifo, Socket, CharDevice };

// Makes such a node at path; a character device (the numbers of /dev/zero) only as root, so
// false elsewhere. A socket stays bound after its descriptor is closed.
inline bool MakeSpecialNode(TSpecialNode kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case TSpecialNode::Fifo:
        return mkfifo(name.constData(), 0666) == 0;
    case TSpecialNode::CharDevice:
        return geteuid() == 0 && mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    case TSpecialNode::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    }
    return false;
}

// The file type bits of what stands at path, links not followed.
inline mode_t NodeType(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}
