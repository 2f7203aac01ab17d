#include "unit_help.h"

#include "ui_unit_help.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"

#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace {
// The height at which a read-only text shows all of its text, wrapped at the given width, with
// no line hidden: the instructions have no scroll bar.
int HeightForText(const QPlainTextEdit *memo, int width)
{
    QTextDocument document;
    document.setDefaultFont(memo->font());
    document.setDocumentMargin(memo->document()->documentMargin());
    document.setPlainText(memo->toPlainText());
    document.setTextWidth(width - 2 * memo->frameWidth());
    return qCeil(document.size().height()) + 2 * memo->frameWidth();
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
