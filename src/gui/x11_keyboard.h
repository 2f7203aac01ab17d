// What the X server itself knows of the keyboard: whether a key is down right now. Under X11 a
// held key's repeats arrive as releases and presses, and a screen reader that passes every key
// on can hold them back for seconds; the server's own key state is what tells a repeat's
// release from the player letting go.
#pragma once

#include <QtGlobal>
#include <optional>

// Whether the key with this X key code is down, asked of the X server the application is
// connected to; nothing when the application does not run on X11 or the server did not answer.
std::optional<bool> X11KeyDown(quint32 keyCode);
