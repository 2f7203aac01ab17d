// The frame every dialog of the game has: a fixed client size, no resizing, no minimise or
// maximise box, centred on its screen.
#pragma once

class QDialog;

enum class TBorderIcons { SystemMenu, None };

// With TBorderIcons::None the title bar has no buttons at all.
void SetDialogFrame(QDialog *dialog, int clientWidth, int clientHeight,
                    TBorderIcons icons = TBorderIcons::SystemMenu);
