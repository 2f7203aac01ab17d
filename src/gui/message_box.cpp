#include "message_box.h"

#include "game_palette.h"

int ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                   const QString &objectName)
{
    QMessageBox box(icon, title, text, buttons, parent);
    UseGamePalette(&box);
    box.setObjectName(objectName);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}
