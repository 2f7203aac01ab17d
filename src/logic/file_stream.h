// The game's file layer: a file stream that raises the player-facing file errors, directory
// creation, and an atomic whole-file save. Every byte the game writes to disk passes through
// here. Only regular files are read or written: a FIFO, socket or device in a file's place
// (directly or through a symbolic link) is refused without waiting on it.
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

    // Raises "Unable to open file" when an existing file cannot be opened, "Unable to create file"
    // when a new one cannot be made; something other than a regular file in its place is refused
    // with the first for reading (fmOpenRead) and the second for writing.
    TFileStream(const QString &fileName, TMode mode);
    ~TFileStream();
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    qint64 Size() const;
    // Positions the next write; raises "Stream write error" when that fails.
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
    // Opens without blocking and keeps the descriptor only when it is a regular file.
    bool OpenRegular(int flags, QIODevice::OpenMode mode);

    QFile FFile;
    bool FLocked = false;
};

// Writes a whole file at once: a temporary file in the same directory, renamed over the old
// one on success, so the old file stays whole whatever goes wrong. Creates the directory. A
// symbolic link is kept and its target replaced. Where no temporary file can be made beside it
// (a read-only directory holding a writable file), the file is rewritten in place instead.
// Raises "Unable to create file" when the name is taken by anything but a regular file or the
// file cannot be made, "Stream write error" when any write fails.
void SaveWholeFile(const QString &fileName, const QByteArray &content);
