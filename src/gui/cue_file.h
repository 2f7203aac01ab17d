// A cue file as the sound thread looks at it before it plays: whether it is there, whether it is
// a WAV file that the sound server plays, and the name of its sample in the server's cache. Only
// the sound thread opens a cue file, so storage that stops answering holds up that thread alone.
#pragma once

#include <QByteArray>

#include <string>

struct TCueFile
{
    enum class TState { Missing, Unplayable, Playable };
    TState State = TState::Missing;
    // For a playable file: the name of its sample, the same from run to run while the file stays
    // as it is, a new one once anything writes to it or puts another file in its place.
    std::string SampleName;
    // For a playable file: its bytes as they were checked, the only thing that is played.
    QByteArray Bytes;
};

// Opens the file without blocking on a FIFO or a device, reads a regular file of a sane size
// whole and walks its RIFF chunks.
TCueFile CheckCueFile(const QByteArray &path);

// The path as the player knows it, for a message: a folder that the game reaches through
// /proc/self/fd/N is named by its own path again.
QByteArray ShownCuePath(const QByteArray &path);
