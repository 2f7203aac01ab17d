// The game's palette: one light look whatever scheme the desktop uses, for every window and
// message box of the game.
#pragma once

#include <QPalette>

class QWidget;

// The game's own light look, every colour role of every group set, whatever scheme the desktop
// uses: the colours its windows are drawn in and its pictures' grey corners are made for.
QPalette GamePalette();
// Gives a window the game's palette under the colours its form sets itself, so that no role is
// left to the desktop's scheme.
void UseGamePalette(QWidget *window);
