#include "unit_help.h"

#include "ui_unit_help.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"


TForm_Help::TForm_Help(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Help>())
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    SetDialogFrame(this, 434, 309); // tall enough for the keyboard paragraph
    // The dialog opens on the first control of its tab order.
    ui->Button1->setFocus();

    connect(ui->Button1, &QPushButton::clicked, this, Handler(this, &TForm_Help::Button1Click));
}

TForm_Help::~TForm_Help() = default;

void TForm_Help::Button1Click()
{
    reject();
}
