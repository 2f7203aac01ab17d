// Faults made real at the operating-system level, for the tests that check what the game does
// about them: limits and broken standard streams on a child process that keeps the game's own
// signal dispositions, a lock another process holds, a small tmpfs, and files that are no regular
// files (FIFOs, sockets, devices) in a file's place.
#pragma once

#include "gemino_error.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <sched.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
enum class TSpecialNode { Fifo, Socket, CharDevice, Directory };

// Makes such a node at path; a character device (the numbers of /dev/zero) only as root, so
// false elsewhere. A socket stays bound after its descriptor is closed.
inline bool MakeSpecialNode(TSpecialNode kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case TSpecialNode::Fifo:
        return mkfifo(name.constData(), 0666) == 0;
    case TSpecialNode::Directory:
        return ::mkdir(name.constData(), 0777) == 0;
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

// How a child process is started: what a launcher, the shell or the system does to a program before
// it runs. Everything is applied in the child between fork and exec. SIGXFSZ and SIGPIPE are put
// back to their default (ending the process), whatever this test process does with them: the
// child ignores them only when its own code does.
struct TChildSetup
{
    QList<QByteArray> Env;        // "NAME=bytes" sets, a bare "NAME" removes; applied in order
    rlim_t FileSizeLimit = RLIM_INFINITY;
    rlim_t AddressSpaceLimit = RLIM_INFINITY;
    enum { ErrorKept, ErrorClosed, ErrorPipeWithoutReader } StandardError = ErrorKept;
    bool InputClosed = false;
    bool AsNobody = false;
    QByteArray HomeOverlay; // bound over the password database's home of root, in a mount namespace of its own
};

// Starts program with args as setup says. Qt starts a child with vfork semantics: until it runs
// the program, the child shares this process's memory, so it may neither change the environment
// nor allocate (putenv there once changed this test's own TMPDIR). The program's arguments and
// environment are therefore made here, as bytes (a folder name need not be UTF-8), and the child
// only makes system calls, the last its own execve.
inline void StartChild(QProcess &process, const TChildSetup &setup, const QString &program, const QStringList &args)
{
    struct TExec
    {
        QList<QByteArray> Strings;
        std::vector<char *> Argv, Envp;
    };
    auto exec = std::make_shared<TExec>();
    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString &arg : args)
        argv << arg.toLocal8Bit();
    QList<QByteArray> envp;
    for (char **entry = environ; *entry; ++entry)
        envp << QByteArray(*entry);
    for (const QByteArray &change : setup.Env) {
        const qsizetype equals = change.indexOf('=');
        const QByteArray name = equals < 0 ? change : change.left(equals);
        envp.removeIf([&](const QByteArray &entry) { return entry.startsWith(name + '='); });
        if (change.contains('='))
            envp << change;
    }
    exec->Strings = argv + envp;
    for (QByteArray &string : exec->Strings)
        (exec->Argv.size() < size_t(argv.size()) ? exec->Argv : exec->Envp).push_back(string.data());
    exec->Argv.push_back(nullptr);
    exec->Envp.push_back(nullptr);
    process.setChildProcessModifier([setup, exec] {
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        const rlimit files{setup.FileSizeLimit, setup.FileSizeLimit};
        const rlimit space{setup.AddressSpaceLimit, setup.AddressSpaceLimit};
        if (setrlimit(RLIMIT_FSIZE, &files) != 0 || setrlimit(RLIMIT_AS, &space) != 0)
            _exit(121);
        if (!setup.HomeOverlay.isEmpty()
            && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount(setup.HomeOverlay.constData(), "/root", nullptr, MS_BIND, nullptr) != 0))
            _exit(122);
        if (setup.InputClosed)
            ::close(0);
        if (setup.StandardError == TChildSetup::ErrorClosed) {
            ::close(2);
        } else if (setup.StandardError == TChildSetup::ErrorPipeWithoutReader) {
            int fds[2];
            if (pipe(fds) != 0 || dup2(fds[1], 2) != 2)
                _exit(123);
            ::close(fds[0]);
            ::close(fds[1]);
        }
        // The system calls themselves: C library's setuid and setgid would also change the
        // credentials of the threads of this test process, whose memory the child shares.
        if (setup.AsNobody && (syscall(SYS_setgroups, 0, nullptr) != 0 || syscall(SYS_setgid, 65534) != 0
                               || syscall(SYS_setuid, 65534) != 0))
            _exit(124);
        execve(exec->Argv[0], exec->Argv.data(), exec->Envp.data());
        _exit(127);
    });
    process.start(program, args);
}

// A write lock on a whole file, held by this process (fcntl F_SETLK) until the object goes: for a
// child process it is a lock another process holds.
class TForeignLock
{
public:
    explicit TForeignLock(const QString &path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        FHeld = FFd >= 0 && fcntl(FFd, F_SETLK, &fl) == 0;
    }
    ~TForeignLock() { Release(); }
    TForeignLock(const TForeignLock &) = delete;
    TForeignLock &operator=(const TForeignLock &) = delete;
    bool Held() const { return FHeld; }
    void Release()
    {
        if (FFd >= 0)
            ::close(FFd); // drops the lock
        FFd = -1;
        FHeld = false;
    }

private:
    int FFd;
    bool FHeld = false;
};

// Whether the process has a file of that name open (its descriptors as /proc shows them).
inline bool HasOpen(qint64 pid, const QString &path)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QByteArray wanted = QFile::encodeName(path);
    for (int fd = 0; fd < 256; ++fd) {
        char target[4096];
        const ssize_t n = readlink(QFile::encodeName(fds + QLatin1Char('/') + QString::number(fd)).constData(), target,
                                   sizeof target);
        if (n > 0 && QByteArray(target, n) == wanted)
            return true;
    }
    return false;
}

// What a descriptor of a process is open on, as /proc names it.
inline QByteArray DescriptorTarget(qint64 pid, int fd)
{
    char target[4096];
    const ssize_t n = readlink(QFile::encodeName(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).constData(),
                               target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}
