// Helpers for the suites that look at the game's windows.
#pragma once

#include <QRect>
#include <QWidget>

// A control's rectangle in its window's client area, however deep in the window's layout it sits.
inline QRect RectIn(const QWidget *form, const QWidget *control)
{
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}
