// The seam between the sound component and its audio back-end. The back-end lives in a module of
// its own beside the executable (geminogame-sound.so), loaded in the background after the first frame
// or by the first cue, so that starting the game does not load the multimedia libraries.
#pragma once

#include <QString>

class TSoundBackEnd
{
public:
    virtual ~TSoundBackEnd() = default;
    // Starts playing the WAV file and returns at once; a cue still playing stops. A file that cannot
    // be played, or no audio device, is silence.
    virtual void Play(const QString &file) = 0;
};

// The module's one exported function, looked up by this name: a new back-end, owned by the caller.
using TCreateSoundBackEnd = TSoundBackEnd *(*)();
inline constexpr char SoundModuleEntry[] = "GeminoCreateSoundBackEnd";
inline constexpr char SoundModuleFile[] = "geminogame-sound.so";
