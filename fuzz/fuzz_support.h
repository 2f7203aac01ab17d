// Helpers shared by the fuzz targets: a file the readers can open by name without touching the
// disk, and a check that stops the run with a message when a property does not hold.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// A failed property is a finding: print it and abort, which libFuzzer reports with the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// An anonymous in-memory file, reachable by path through /proc so that the game's readers open it
// as they open any file. Refilled for every input.
class TMemFile
{
public:
    TMemFile()
        : FFd(memfd_create("gemino-fuzz", 0))
    {
        if (FFd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    ~TMemFile() { close(FFd); }
    TMemFile(const TMemFile &) = delete;
    TMemFile &operator=(const TMemFile &) = delete;

    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(FFd); }

    void Fill(const void *data, size_t size)
    {
        FUZZ_CHECK(ftruncate(FFd, 0) == 0);
        FUZZ_CHECK(size == 0 || pwrite(FFd, data, size, 0) == ssize_t(size));
    }

    QByteArray Content() const
    {
        QByteArray out(lseek(FFd, 0, SEEK_END), Qt::Uninitialized);
        FUZZ_CHECK(out.isEmpty() || pread(FFd, out.data(), size_t(out.size()), 0) == out.size());
        return out;
    }

private:
    int FFd;
};

// A scratch directory on tmpfs where there is one (atomic saves need a real directory for their
// temporary file and rename).
inline QString FuzzScratchDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() && access("/dev/shm", W_OK) == 0
                                 ? QStringLiteral("/dev/shm/gemino-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/gemino-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

inline void WriteWholeFile(const QString &path, const void *data, size_t size)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(size == 0 || write(fd, data, size) == ssize_t(size));
    close(fd);
}

inline QByteArray ReadWholeFile(const QString &path)
{
    QByteArray out;
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    FUZZ_CHECK(fd >= 0);
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, got);
    close(fd);
    FUZZ_CHECK(got == 0);
    return out;
}
