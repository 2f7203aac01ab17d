// Helpers for the suites that look at the game's windows.
#pragma once

#include "gemino_application.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

// Qt's own German catalogue, loaded once by the game's own start-up step: the standard buttons,
// context menus and key names in German. False when the catalogue is not installed.
inline bool LoadQtGerman()
{
    static const bool loaded = LoadQtGerman(*qApp);
    return loaded;
}

// A control's rectangle in its window's client area, however deep in the window's layout it sits.
inline QRect RectIn(const QWidget *form, const QWidget *control)
{
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}
