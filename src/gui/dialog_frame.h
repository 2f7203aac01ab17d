// The frame every dialog of the game has: the size its layout gives it, no resizing, no minimise
// or maximise box, centred on its screen, and its row of buttons in the game's own order.
#pragma once

class QDialog;

enum class TBorderIcons { SystemMenu, None };

// Call once the dialog's texts are set: the dialog takes the size its layout needs for them.
// With TBorderIcons::None the title bar has no buttons at all.
void SetDialogFrame(QDialog *dialog, TBorderIcons icons = TBorderIcons::SystemMenu);
