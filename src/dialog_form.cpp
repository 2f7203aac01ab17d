/*
 * Gives a dialog its fixed, centred frame.
 */
#include "dialog_form.h"

#include <QScreen>
#include <QStyle>

void TForm::SetDialogFrame(int clientWidth, int clientHeight, TBorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons == biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(clientWidth, clientHeight);
    // Centres the dialog only when it already has a screen; otherwise its position stays as it
    // was.
    if (const QScreen *display = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), display->availableGeometry()));
}
