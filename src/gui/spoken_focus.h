// How a focused control whose name or value changed is read aloud again. Orca 43 speaks no
// name change of a focused control on Qt 6.4 (the event carries the control instead of the new
// name, and Orca fails on it), nor a combo box's new value; a control that takes the focus it
// reads whole, once. So the control gets a new accessible object, and the focus is reported
// for that.
#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

using TAnnouncer = std::function<void(QAccessibleEvent *)>;

// For the focused `control` only; the events go to `announce` (the screen reader's bridge).
// Returns whether it was focused.
bool SpeakFocusAnew(QWidget *control, const TAnnouncer &announce = QAccessible::updateAccessibility);
