// What a window description cannot say in Qt Designer's own terms: font heights in pixels.
// A widget with the dynamic property "pixelFontSize" gets its font's pixel size from it. A
// dialog's colours follow the desktop's scheme (game_palette.h).
#pragma once

class QWidget;

void ApplyFormDescription(QWidget *form);

