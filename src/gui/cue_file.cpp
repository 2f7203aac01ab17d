#include "cue_file.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The sound server keeps a cue whole as a sample; the game's longest is under 200 KB.
constexpr qint64 MaxCueSize = 16 * 1024 * 1024;
// Chunks looked at before the "data" chunk must have turned up.
constexpr int MaxChunks = 64;
// Sample rates that every sound server plays; outside them a cue is refused (a rate of 1 Hz
// once brought the game down).
constexpr quint32 MinRate = 8000;
constexpr quint32 MaxRate = 192000;

bool ReadAt(const QByteArray &bytes, char *buffer, qint64 count, qint64 pos)
{
    if (pos < 0 || count < 0 || pos + count > bytes.size())
        return false;
    std::memcpy(buffer, bytes.constData() + pos, size_t(count));
    return true;
}

// Reads the whole of an open regular file of the given size; false when it is not all there.
bool ReadWhole(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(size);
    for (qint64 done = 0; done < size;) {
        const ssize_t n = pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A "fmt " chunk of the sample format that libcanberra reads: integer PCM of 8 or 16 bits, one or
// two channels, a common sample rate, and a frame size that fits them.
bool IsPlayableFormat(const char *fmt)
{
    const quint16 tag = qFromLittleEndian<quint16>(fmt);
    const quint16 channels = qFromLittleEndian<quint16>(fmt + 2);
    const quint32 rate = qFromLittleEndian<quint32>(fmt + 4);
    const quint16 blockAlign = qFromLittleEndian<quint16>(fmt + 12);
    const quint16 bits = qFromLittleEndian<quint16>(fmt + 14);
    return tag == 1 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2)
        && rate >= MinRate && rate <= MaxRate && blockAlign == channels * bits / 8;
}

// Walks the RIFF chunks of a file's bytes as libcanberra's reader does:
// a playable "fmt " chunk of 16 bytes, then a "data" chunk of whole frames, at least one, that
// lies wholly inside the file; the chunks between are not empty and of even length.
bool HasPlayableWaveChunks(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    char header[12];
    if (!ReadAt(bytes, header, 12, 0) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0
        || qFromLittleEndian<quint32>(header + 4) == 0)
        return false;
    quint16 frameSize = 0; // 0 until a playable "fmt " chunk was seen
    qint64 pos = 12;
    for (int n = 0; n < MaxChunks && pos + 8 <= size; ++n) {
        char chunk[8];
        if (!ReadAt(bytes, chunk, 8, pos))
            return false;
        const qint64 length = qFromLittleEndian<quint32>(chunk + 4);
        if (length == 0 || pos + 8 + length > size)
            return false;
        if (std::memcmp(chunk, "data", 4) == 0)
            return frameSize > 0 && length >= frameSize && length % frameSize == 0;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (length != 16 || !ReadAt(bytes, fmt, 16, pos + 8) || !IsPlayableFormat(fmt))
                return false;
            frameSize = qFromLittleEndian<quint16>(fmt + 12);
        } else if (length & 1) {
            return false;
        }
        pos += 8 + length;
    }
    return false;
}

// The file's place (device and inode) and its times of change: a file written in place gets a
// new change time even when its modification time is set back, and a file put in its place has
// another inode.
std::string SampleNameOf(const QByteArray &path, const struct stat &st)
{
    QByteArray identity = path;
    for (qint64 n : {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                     qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
        identity += '\0' + QByteArray::number(n);
    return "gemino-game-" + QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16).toStdString();
}

} // namespace

TCueFile CheckCueFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? TCueFile::TState::Missing : TCueFile::TState::Unplayable, {}, {}};
    struct stat st {};
    // Only a regular file of a sane size is read: a FIFO or a device put in its place is never
    // waited on, and what is played is what was checked here, whatever is at the name later.
    QByteArray bytes;
    const bool playable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxCueSize
        && ReadWhole(fd, st.st_size, bytes) && HasPlayableWaveChunks(bytes);
    ::close(fd);
    if (!playable)
        return {TCueFile::TState::Unplayable, {}, {}};
    return {TCueFile::TState::Playable, SampleNameOf(path, st), bytes};
}

QByteArray ShownCuePath(const QByteArray &path)
{
    static constexpr char Prefix[] = "/proc/self/fd/";
    if (!path.startsWith(Prefix))
        return path;
    const qsizetype slash = path.indexOf('/', qsizetype(sizeof Prefix - 1));
    const QByteArray link = slash < 0 ? path : path.first(slash);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.constData(), target, sizeof target);
    if (n <= 0 || n == ssize_t(sizeof target) || target[0] != '/')
        return path;
    return QByteArray(target, n) + (slash < 0 ? QByteArray() : path.mid(slash));
}
