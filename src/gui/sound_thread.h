// The cues' way to the desktop's sound server: libcanberra, the library made for short event
// sounds, on a thread of its own. The window's thread only leaves the latest cue for that thread
// and returns, so a sound server that stops answering holds up the sound thread alone; the
// process ends without waiting for it.
#pragma once

#include "sound_backend.h"

#include <memory>

// A back-end that hands each cue to the process's one sound thread.
std::unique_ptr<TSoundBackEnd> NewDesktopSoundBackEnd();
