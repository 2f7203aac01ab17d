// A file's bytes in memory, mapped read-only where the file system allows it and read into one
// buffer where not. A mapping costs no copy and its pages stay in the system's file cache, so the
// program holds only the pages it reads, and only until it lets them go (Release).
#pragma once

#include <QByteArray>
#include <QtGlobal>

class TFileMapping
{
public:
    TFileMapping() = default;
    ~TFileMapping();
    TFileMapping(const TFileMapping &) = delete;
    TFileMapping &operator=(const TFileMapping &) = delete;

    // The first `length` bytes of the open file `fd`, mapped, or read when the file cannot be
    // mapped; returns how many bytes it holds (fewer than asked when the file was shorter).
    // A mapping outlives the descriptor. Bytes that another program cuts off the file while they
    // are mapped read as zeros from then on, instead of ending the program with SIGBUS.
    qint64 Load(int fd, qint64 length);
    void Clear();

    const char *Data() const { return FData; }
    qint64 Size() const { return FSize; }
    bool IsMapped() const { return FMapped != nullptr; }
    // Lets go of the memory that holds the bytes from `from` to `to` (the whole pages among them):
    // a mapping's pages stay in the file cache and are mapped again when next read. Nothing
    // happens for a read buffer.
    void Release(qint64 from, qint64 to) const;

private:
    const char *FData = nullptr;
    qint64 FSize = 0;
    void *FMapped = nullptr;
    size_t FMappedLength = 0;
    QByteArray FBuffer;
};

// Whether any mapped file was cut short under its mapping since the program started.
bool FileMappingCutShort();
