// The game's file layer: a file stream that raises the player-facing file errors, directory
// creation, and an atomic whole-file save. Every byte the game writes to disk passes through
// here. Only regular files are read or written: a FIFO, socket or device in a file's place
// (directly or through a symbolic link) is refused without waiting on it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// Creates a directory with every missing parent; raises "Could not create directory".
void ForceDirectories(const QString &dir);

// Whether anything stands at the name (links followed; a dangling link or a loop is nothing).
// Raises "Unable to open file" when the name cannot be looked up at all: a folder on the way that
// may not be searched (mode 000) hides the file but does not make it missing.
bool FileExists(const QString &fileName);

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
    // Both wait at most LockWaitMs for a lock another process holds, with the window's events
    // (paint, timers, the session's end) handled meanwhile but no input taken, then raise "Unable
    // to open file". A session that ends meanwhile ends the wait with the same error at once.
    static constexpr int LockWaitMs = 2000;

    // Whether the open file is still the one at its name (not deleted or replaced meanwhile).
    bool IsAtPath() const;
    // The open file's descriptor, for reading it by other means (a mapping).
    int Handle() const { return FFile.handle(); }
    // Cuts the file back to size (a failed append's partial record); false when that fails.
    bool Truncate(qint64 size);

private:
    void Lock(short type);
    // Opens without blocking and keeps the descriptor only when it is a regular file.
    bool OpenRegular(int flags, QIODevice::OpenMode mode);

    QString FFileName;
    QFile FFile;
    bool FLocked = false;
};

// Writes a whole file at once: a temporary file in the same folder, written, synced to disk and
// renamed over the old one, so the old file stays whole whatever goes wrong. The temporary file
// and the rename are made relative to the folder (held open by a descriptor), so this holds
// wherever the file's own path fits at all. Creates the folder. A symbolic link is kept and its
// target replaced. Temporary files of this name that a killed run left beside it are removed
// first. Where the folder takes no new file (a read-only folder holding a writable file), the file
// is rewritten in place instead, under the file's write lock (as the results file is saved), so
// that two games saving at once take turns: the new size is reserved on disk first, then the
// content written and synced, then the old tail cut; when the reservation or a write fails the old
// content is put back. Raises "Unable to create file" when the name is taken by anything but a
// writable regular file or the file cannot be made, "Unable to open file" when another process
// holds the lock of a file rewritten in place past the wait, "Stream write error" when any write
// or the sync fails.
void SaveWholeFile(const QString &fileName, const QByteArray &content);
