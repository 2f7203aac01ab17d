// How a focused control whose name or value changed is read aloud again. Orca 43 speaks no
// name change of a focused control on Qt 6.4 (Qt 6.4's AT-SPI bridge sends the control in the
// property change where the new name belongs, and Orca fails on it), nor a combo box's new
// value; a control that takes the focus it reads whole, once. So the control gets a new
// accessible object, and the focus is reported for that.
// This can go once the oldest Qt the game builds with sends the new text in the property change
// (later Qt bridges do): then a NameChanged event on the focused control is read by Orca, which
// tst_orca shows when SpeakFocusAnew only sends that event.
#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

using TAnnouncer = std::function<void(QAccessibleEvent *)>;

// For the focused `control` only; the events go to `announce` (the screen reader's bridge).
// Returns whether it was focused.
bool SpeakFocusAnew(QWidget *control, const TAnnouncer &announce = QAccessible::updateAccessibility);

// Drops the accessible object Qt keeps for `control`: a reader that meets the control again
// gets a new one and asks for its texts, where it could keep the old ones (Qt 6.4 sends no
// readable change of a description either).
void ForgetAccessible(QWidget *control);
