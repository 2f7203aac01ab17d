#include "dialog_frame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

#include <algorithm>

namespace {

// The game's buttons stand in one order on every desktop: the one that goes on before the one
// that goes back, and "Statistik löschen" on the left. GNOME's convention would swap the first
// two, so the button rows ask for the order that keeps them where they have always been.
class TButtonOrderStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The style widens every push button with a caption to a width of its own choosing; a button of
// ours keeps the width its form gives it, and grows only when its caption needs more room.
void KeepFormWidth(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    // Without a caption in the option the style adds its margins but no least width.
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    const QSize need = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, caption, button);
    button->setMaximumWidth(std::max(button->minimumWidth(), need.width()));
}

void ArrangeButtonRow(QDialog *dialog, QDialogButtonBox *box)
{
    // Owned by the dialog, so that it outlives the button row it serves.
    // Over a style of the application's kind, so that the row measures as every other control.
    auto *style = new TButtonOrderStyle(QApplication::style()->name());
    style->setParent(dialog);
    box->setStyle(style);
    // The space between two buttons is part of the form; the style's own would move them.
    const QVariant spacing = box->property("buttonSpacing");
    if (spacing.isValid())
        box->layout()->setSpacing(spacing.toInt());
}

} // namespace

void SetDialogFrame(QDialog *dialog, TBorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons == TBorderIcons::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        ArrangeButtonRow(dialog, box);
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        KeepFormWidth(button);
    // The form's layout fixes the dialog's size to what its controls need. The layouts inside it
    // (the button rows) place their controls at once too, not only when first shown, so that
    // every control stands in its place for whoever asks before that.
    dialog->layout()->activate();
    for (QWidget *part : dialog->findChildren<QWidget *>()) {
        if (part->layout())
            part->layout()->activate();
    }
    if (const QScreen *display = dialog->screen())
        dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(),
                                                display->availableGeometry()));
}
