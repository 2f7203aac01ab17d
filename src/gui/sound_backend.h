// The seam between the sound component and what plays its cues: the desktop's sound server
// (sound_thread.h) in the game, a recorder in the tests.
#pragma once

#include <QString>

class TSoundBackEnd
{
public:
    virtual ~TSoundBackEnd() = default;
    // Starts playing the WAV file and returns at once; a cue still playing stops. A missing file,
    // one that cannot be played, or no sound server, is silence. The file is the back-end's to
    // look at, away from the window's thread.
    virtual void Play(const QString &file) = 0;
    // Gets ready for the first cue (connects to the sound server) without waiting for it.
    virtual void Prepare() {}
};
