// The game's colours on the player's desktop: dialogs and message boxes follow the desktop's
// colour scheme, the main window's board and top panel keep the game's own light look, and every
// text reads at 4.5:1 or better against its ground in either.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Contrast of two colours as WCAG counts it, 1 to 21.
double ColourContrast(const QColor &a, const QColor &b);
// Light text on a dark ground: the desktop's scheme is a dark one.
bool IsDarkScheme(const QPalette &palette);

// The game's own light look: the Fusion style's light palette, every role set, with a darker
// selection where Fusion's would read below 4.5:1.
QPalette GamePalette();
// The main window, its board and top panel and all on it (tool buttons, counter, clock, the cards'
// focus mark) in the game's light look under the colours its form gives, whatever the desktop's
// scheme.
void UseGamePalette(QWidget *window);
// A dialog or message box in the desktop's colours. The colours its form sets (a light grey
// ground, black text) stay on a light scheme, where they are what the game has always shown; on
// a dark scheme they give way to the desktop's, so that no control is dark inside a light dialog.
// Where the desktop's selection or greyed text would read below 4.5:1 it is made to read.
void UseDesktopPalette(QWidget *window);
