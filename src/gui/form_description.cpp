#include "form_description.h"

#include "game_palette.h"

#include <QDialog>
#include <QVariant>
#include <QWidget>

static void ApplyPixelFont(QWidget *widget)
{
    const QVariant size = widget->property("pixelFontSize");
    if (!size.isValid())
        return;
    QFont font = widget->font();
    font.setPixelSize(size.toInt());
    widget->setFont(font);
}

void ApplyFormDescription(QWidget *form)
{
    // A dialog is in the desktop's colours; the main window keeps the colours its form gives.
    if (qobject_cast<QDialog *>(form))
        UseDesktopPalette(form);
    // Parents first, so a child's own size wins over the one it inherits.
    ApplyPixelFont(form);
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *child : children)
        ApplyPixelFont(child);
}

