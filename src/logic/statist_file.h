// The statistics file: a headerless run of 50-byte result records, oldest first. Appending,
// listing and deleting it; failures are raised as the player-facing file errors.
#pragma once

#include "file_mapping.h"
#include "statist_rec.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Appends the record's bytes as they stand (all 50, remnants of earlier values included) at the end
// of the file: an existing file is opened read-write (else "Unable to open file"), otherwise its
// directory is created with parents ("Could not create directory") and the file created ("Unable to
// create file"). A torn tail (size not a multiple of 50, left by a failed write) is overwritten, so
// the new record starts on a record boundary. The 50 bytes go in one write under an exclusive lock,
// so games saving at the same moment never interleave; "Stream write error" when the write fails, and
// then the file is cut back to its size before. A lock held elsewhere for more than 2 s raises "Unable
// to open file"; a file deleted or replaced while waiting for the lock is opened again at the name.
void AppendStatistRec(const QString &fileName, const TStatistRec &rec);

// Maps the whole file's records into `records` (read into one buffer where it cannot be mapped), opening it for reading only (a read-only file is
// listed): afterwards, also when an error was raised, `records` holds the whole records read, in
// file order, and nothing else. A missing file gives none; a directory or any other node that is no
// regular file at the name raises "Unable to open file". Fewer than 50 bytes left at a record's
// start raise "Stream read error" (the records before it are kept); "Unable to open file" when the
// file cannot be opened or another process holds a write lock on it for more than 2 s. The shared
// lock is held while the file is mapped, not after: games that save meanwhile append beyond what is
// mapped. Nothing per record: a million results are 50 MB of the file's own pages.
// The most results the list shows (a file of 50 MB). A larger file is refused whole, before
// anything of it is read, with a message saying so.
constexpr qint64 MaxStatistRecords = 1000000;

void ReadStatistRecords(const QString &fileName, TFileMapping &records);

// The same, with each record handed to onRow in file order, its 50 bytes whole; on a read error the
// records before it are handed over first.
void ReadStatistFile(const QString &fileName, const std::function<void(const TStatistRec &)> &onRow);

// Deletes the file: std::nullopt when no file exists (nothing done), else whether it was deleted.
// It is removed under the append's exclusive lock, so no save in another game is between its check
// and its write; a lock held elsewhere for more than 2 s raises "Unable to open file" and the file
// stays. A file the game may not write to takes no saves and is removed without the lock.
std::optional<bool> DeleteStatistFile(const QString &fileName);
