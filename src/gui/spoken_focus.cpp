#include "spoken_focus.h"

#include <QWidget>

bool SpeakFocusAnew(QWidget *control, const TAnnouncer &announce)
{
    if (!control->hasFocus())
        return false;
    // The reader keeps what it knows about an object; a new one it asks anew.
    ForgetAccessible(control);
    QAccessibleEvent event(control, QAccessible::Focus);
    announce(&event);
    return true;
}

void ForgetAccessible(QWidget *control)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}
