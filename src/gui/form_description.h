// What a window description cannot say in Qt Designer's own terms: font heights in pixels.
// A widget with the dynamic property "pixelFontSize" gets its font's pixel size from it. The
// form's own colours are completed with the game's palette.
#pragma once

class QWidget;

void ApplyFormDescription(QWidget *form);

