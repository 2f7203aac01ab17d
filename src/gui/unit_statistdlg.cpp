#include "unit_statistdlg.h"

#include "ui_unit_statistdlg.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "gemino_product.h"
#include "message_box.h"
#include "statist_file.h"
#include "statist_rec.h"
#include "text_strip.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QValidator>
#include <algorithm>

namespace {

// The name as it is saved: without leading and trailing blanks and control characters.
QString StripName(const QString &text)
{
    return StripControls(QStringView(text)).toString();
}

// Keeps a name on one line: line breaks, tabs and other control characters, typed, pasted or
// dropped, become blanks, so a saved name can never add lines to the settings file. And keeps it
// within what the result record holds: an edit that would take it past the record's 20 bytes of
// UTF-8 is refused, so an umlaut counts two and the name saved is the name typed. What counts is
// what is saved: blanks around the name are not.
class TNameValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (IsLineBreaking(input.at(i)))
                input[i] = QLatin1Char(' ');
        }
        return StripName(input).toUtf8().size() <= qsizetype(sizeof(TStatistRec::Name)) ? Acceptable : Invalid;
    }

private:
    static bool IsLineBreaking(QChar c)
    {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    }
};

} // namespace

TForm_StatistDLG::TForm_StatistDLG(QWidget *owner, const TStatistRec &record, const QString &lastPlayerName,
                                   const QString &statistFile)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_StatistDLG>()), FStatistData(record),
      FLastPlayerName(lastPlayerName), FStatistFile(statistFile)
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    ui->ButtonBox->addButton(ui->Button_Save, QDialogButtonBox::AcceptRole);
    ui->ButtonBox->addButton(ui->Button_Cancel, QDialogButtonBox::RejectRole);
    ui->Edit_Name->setValidator(new TNameValidator(ui->Edit_Name));

    connect(ui->Button_Save, &QPushButton::clicked, this, Handler(this, &TForm_StatistDLG::Button_SaveClick));
    connect(ui->Button_Cancel, &QPushButton::clicked, this, Handler(this, &TForm_StatistDLG::Button_CancelClick));

    FormCreate();
    SetDialogFrame(this);
}

TForm_StatistDLG::~TForm_StatistDLG() = default;

void TForm_StatistDLG::FormCreate()
{
    ui->Label_Time->setText(tr("Deine Zeit: %1").arg(StatistText(FStatistData, TStatistField::Time)));
    // The box shows the last name whole, even one longer than a player may type (edited settings).
    ui->Edit_Name->setMaxLength(std::max(ui->Edit_Name->maxLength(), int(FLastPlayerName.size())));
    ui->Edit_Name->setText(FLastPlayerName);
    // Selected, so that a new player's typing replaces it, and Enter keeps it.
    ui->Edit_Name->selectAll();
}

void TForm_StatistDLG::Button_SaveClick()
{
    const QString T = StripName(ui->Edit_Name->text());
    if (T.isEmpty()) {
        ShowMessageBox(this, QMessageBox::NoIcon, QStringLiteral(GEMINO_PRODUCT_NAME),
                       tr("Bitte den Namen angeben!"), QMessageBox::Ok);
        return;
    }
    FLastPlayerName = T;
    StoreStatistText(FStatistData, TStatistField::Name, T);
    // A failed append raises before the modal result is set: the dialog stays open for a retry.
    SaveStatistData();
    accept();
}

void TForm_StatistDLG::Button_CancelClick()
{
    reject();
}

void TForm_StatistDLG::SaveStatistData()
{
    AppendStatistRec(FStatistFile, FStatistData);
}
