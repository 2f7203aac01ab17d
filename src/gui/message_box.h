// The game's message boxes: the player's messages ("MessageBox") and the error box ("ErrorBox"),
// in the game's palette; their buttons speak German through Qt's own catalogue.
#pragma once

#include <QMessageBox>

// Shows a modal message box and returns the button that ended it.
int ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                   const QString &objectName = QStringLiteral("MessageBox"));
