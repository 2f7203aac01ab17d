#include "statist_file.h"

#include "file_stream.h"
#include "gemino_error.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr qint64 RecSize = sizeof(TStatistRec);

// The file is deleted or replaced at most this often while an append or a delete waits for its lock.
constexpr int AppendAttempts = 3;

} // namespace

void AppendStatistRec(const QString &fileName, const TStatistRec &rec)
{
    for (int attempt = 1;; ++attempt) {
        const bool existed = FileExists(fileName);
        if (!existed)
            ForceDirectories(QFileInfo(fileName).absolutePath());
        TFileStream stream(fileName, existed ? TFileStream::fmOpenReadWrite : TFileStream::fmOpenOrCreate);
        stream.LockExclusive();
        // Another game may have deleted the results while this one waited for the lock: the record
        // goes into the file that is at the name now, not into the one that was unlinked.
        if (!stream.IsAtPath()) {
            if (attempt < AppendAttempts)
                continue;
            throw EGeminoError(FileErrors::UnableToOpen(fileName));
        }
        const qint64 size = stream.Size();
        // Writing from the last record boundary replaces a partial record instead of leaving every
        // later record out of step; the new record is longer than any torn tail, so nothing of it
        // remains.
        stream.Seek(size - size % RecSize);
        try {
            stream.WriteBuffer(reinterpret_cast<const char *>(&rec), RecSize);
        } catch (const EGeminoError &) {
            // A full disk or a file size limit took part of the record: the file is cut back to what
            // it held, so no partial record of this save is left.
            stream.Truncate(size);
            throw;
        }
        return;
    }
}

void ReadStatistRecords(const QString &fileName, TFileMapping &records)
{
    records.Clear();
    if (!FileExists(fileName))
        return;
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    const qint64 size = stream.Size();
    if (size > MaxStatistRecords * RecSize)
        throw EGeminoError(QCoreApplication::translate("TStatistFile", "Die Statistik \"%1\" ist zu groß: Mehr als %2 "
                                                       "Spielstände werden nicht angezeigt, die Datei bleibt unverändert")
                               .arg(fileName, QLocale(QLocale::German).toString(MaxStatistRecords)));
    stream.LockShared();
    const qint64 whole = size - size % RecSize;
    const qint64 got = records.Load(stream.Handle(), whole);
    if (got < whole || size % RecSize != 0)
        throw EGeminoError(FileErrors::StreamRead());
}

void ReadStatistFile(const QString &fileName, const std::function<void(const TStatistRec &)> &onRow)
{
    TFileMapping records;
    const auto deliver = [&records, &onRow] {
        const qint64 whole = records.Size() - records.Size() % RecSize;
        for (qint64 at = 0; at < whole; at += RecSize) {
            TStatistRec rec;
            std::memcpy(&rec, records.Data() + at, RecSize);
            onRow(rec);
        }
    };
    try {
        ReadStatistRecords(fileName, records);
    } catch (const EGeminoError &) {
        deliver();
        throw;
    }
    deliver();
}

std::optional<bool> DeleteStatistFile(const QString &fileName)
{
    for (int attempt = 1;; ++attempt) {
        if (!FileExists(fileName))
            return std::nullopt;
        std::optional<TFileStream> stream;
        try {
            stream.emplace(fileName, TFileStream::fmOpenReadWrite);
        } catch (const EGeminoError &) {
            // A file the game cannot open for writing takes no appends either: nothing to wait for.
            return QFile::remove(fileName);
        }
        // The append's lock: a game that has checked the file is at its name writes its record
        // before the file goes, so the record is deleted with the rest instead of lost unseen.
        stream->LockExclusive();
        // Another game deleted (and maybe re-created) it while this one waited; only the file
        // locked here is removed.
        if (stream->IsAtPath())
            return QFile::remove(fileName);
        if (attempt == AppendAttempts)
            throw EGeminoError(FileErrors::UnableToOpen(fileName));
    }
}
