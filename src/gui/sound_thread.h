// The cues' way to the desktop's sound server: libcanberra, the library made for short event
// sounds, on a thread of its own. The window's thread only leaves the latest cue for that thread
// and returns; the sound thread alone opens the cue file, checks it and plays it, so a sound
// server or storage that stops answering holds up the sound thread alone. The thread runs while
// a back-end made here lives; when the last one goes (its window closes), or at the latest when
// the application object goes, the thread is stopped with a short bounded wait, so a thread stuck
// in a server that does not answer is left behind and the exit does not wait for it.
#pragma once

#include "sound_backend.h"

#include <memory>

// A back-end that hands each cue to the process's sound thread.
std::unique_ptr<TSoundBackEnd> NewDesktopSoundBackEnd();
