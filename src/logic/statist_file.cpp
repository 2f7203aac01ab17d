#include "statist_file.h"

#include "file_stream.h"
#include "gemino_error.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 RecSize = sizeof(TStatistRec);
// Records read per call: a long list costs a few dozen reads, not one per record.
constexpr qint64 BlockRecs = 4096;

// A directory of that name counts as no file, as it does for the platform's existence check.
bool StatistFileExists(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

} // namespace

void AppendStatistRec(const QString &fileName, const TStatistRec &rec)
{
    const bool existed = StatistFileExists(fileName);
    if (!existed)
        ForceDirectories(QFileInfo(fileName).absolutePath());
    TFileStream stream(fileName, existed ? TFileStream::fmOpenReadWrite : TFileStream::fmOpenOrCreate);
    stream.LockExclusive();
    const qint64 size = stream.Size();
    // Writing from the last record boundary replaces a partial record instead of leaving every later
    // record out of step; the new record is longer than any torn tail, so nothing of it remains.
    stream.Seek(size - size % RecSize);
    stream.WriteBuffer(reinterpret_cast<const char *>(&rec), RecSize);
}

void ReadStatistFile(const QString &fileName, TStatistRec &target,
                     const std::function<void(const TStatistRec &)> &onRow)
{
    if (!StatistFileExists(fileName))
        return;
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    stream.LockShared();
    const qint64 size = stream.Size();
    QByteArray block;
    for (qint64 pos = 0; pos < size;) {
        const qint64 want = std::min(size - pos, BlockRecs * RecSize);
        block.resize(want);
        const qint64 got = stream.Read(block.data(), want);
        const qint64 whole = got - got % RecSize;
        for (qint64 at = 0; at < whole; at += RecSize) {
            std::memcpy(&target, block.constData() + at, RecSize);
            onRow(target);
        }
        if (whole < want)
            throw EGeminoError(FileErrors::StreamRead());
        pos += want;
    }
}

std::optional<bool> DeleteStatistFile(const QString &fileName)
{
    if (!StatistFileExists(fileName))
        return std::nullopt;
    return QFile::remove(fileName);
}
