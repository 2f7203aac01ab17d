// The game's message boxes: the player's messages ("MessageBox") and the error box ("ErrorBox"),
// wide enough for their title under a window manager, their icons sharp on any screen. Their
// buttons are Qt's standard ones, in the language of the catalogue loaded at start, except the
// error box's, which read as its text names them.
#pragma once

#include <QMessageBox>

// Shows a modal message box and returns the button that ended it.
int ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                   const QString &objectName = QStringLiteral("MessageBox"));

// Shows the modal error box: "OK" (also Escape and the close box: the game goes on) and "Abort".
// Returns QMessageBox::Ok or QMessageBox::Abort.
int ShowErrorBox(QWidget *parent, const QString &title, const QString &text);
