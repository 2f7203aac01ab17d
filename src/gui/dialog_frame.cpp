#include "dialog_frame.h"

#include <QDialog>
#include <QScreen>
#include <QStyle>

void SetDialogFrame(QDialog *dialog, int clientWidth, int clientHeight, TBorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons == TBorderIcons::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(clientWidth, clientHeight);
    if (const QScreen *display = dialog->screen())
        dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(),
                                                display->availableGeometry()));
}
