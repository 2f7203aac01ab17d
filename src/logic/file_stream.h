// The game's file layer: a file stream that raises the player-facing file errors, directory
// creation, and an atomic whole-file save. Every byte the game writes to disk passes through
// here, which is also where tests inject a full disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

class QSaveFile;

// Creates a directory with every missing parent; raises "Could not create directory".
void ForceDirectories(const QString &dir);

class TFileStream
{
public:
    enum TMode {
        fmOpenRead,      // existing file, reading only
        fmOpenReadWrite, // existing file, reading and writing, content kept
        fmOpenOrCreate,  // existing file with its content kept, else a new one; reading and writing
    };

    TFileStream(const QString &fileName, TMode mode);
    ~TFileStream();
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    qint64 Size() const;
    void Seek(qint64 pos);
    // Reads exactly count bytes or raises "Stream read error".
    void ReadBuffer(char *buffer, qint64 count);
    // Reads up to count bytes and returns how many were read (fewer at the end of the file).
    qint64 Read(char *buffer, qint64 count);
    // Writes all count bytes in one call or raises "Stream write error".
    void WriteBuffer(const char *buffer, qint64 count);
    // Locks the whole file against other writers for the stream's lifetime (advisory).
    void LockExclusive();
    // Locks the whole file against writers for the stream's lifetime (advisory); readers share it.
    void LockShared();

private:
    void Lock(short type);

    QFile FFile;
    bool FLocked = false;
};

// Writes a whole file at once: a temporary file in the same directory, renamed over the old
// one on success, so the old file stays whole whatever goes wrong. Creates the directory.
void SaveWholeFile(const QString &fileName, const QByteArray &content);

// Test hook at the stream layer: when non-negative, the number of bytes that may still be
// written before every further write fails as a full disk would. -1 means no limit.
namespace FileFaults {
inline qint64 WriteBudget = -1;
bool TakeWriteBudget(qint64 count);
} // namespace FileFaults
