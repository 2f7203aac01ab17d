#include "unit_help.h"

#include "ui_unit_help.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {
// The height at which a read-only text shows every line of its text, wrapped at the given width,
// without scrolling: the instructions have no scroll bar. The lines are laid out as the box lays
// them out, with their leading.
int HeightForText(const QPlainTextEdit *memo, int width)
{
    const QTextDocument *document = memo->document();
    const qreal margin = document->documentMargin();
    const qreal lineWidth = width - 2 * memo->frameWidth() - 2 * margin;
    qreal height = margin;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), memo->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            height += line.height();
        }
        layout.endLayout();
    }
    // The box counts a line as shown when a margin and one pixel are left below it.
    return qCeil(height + margin) + 1 + 2 * memo->frameWidth();
}
} // namespace

TForm_Help::TForm_Help(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Help>())
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    // The text box is as tall as its text needs, never lower than the form makes it.
    QPlainTextEdit *memo = ui->Memo1;
    memo->setMinimumHeight(std::max(memo->minimumHeight(), HeightForText(memo, memo->minimumWidth())));
    SetDialogFrame(this);
    // The dialog opens on the first control of its tab order.
    ui->Button1->setFocus();

    connect(ui->Button1, &QPushButton::clicked, this, Handler(this, &TForm_Help::Button1Click));
}

TForm_Help::~TForm_Help() = default;

void TForm_Help::Button1Click()
{
    reject();
}
