#include "unit_setup.h"

#include "ui_unit_setup.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "card_button.h"
#include "unit_func.h"


namespace {
// The card-back swatches belong to the dialog itself, not to the card pictures.
void LoadSwatch(TPictureButton *image, const QString &path)
{
    const QImage swatch(path);
    if (!swatch.isNull())
        image->Picture()->Assign(swatch);
}

} // namespace

TForm_Setup::TForm_Setup(QWidget *owner, const TSettings &settings)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Setup>()), FSettings(settings)
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    // No buttons in the title bar: the dialog ends through "OK" or "Abbrechen" (or Enter and Esc).
    SetDialogFrame(this, 409, 313, TBorderIcons::None);
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->Label1, ui->Label2, ui->RadioButton_DeckPage1, ui->RadioButton_DeckPage2,
             ui->CheckBox_SoundOn})
        FitToText(control);
    // The dialog opens on the first control of its tab order.
    ui->ComboBox_PicSet->setFocus();
    LoadSwatch(ui->Image_DeckPage1, QStringLiteral(":/gemino/swatch_deck1.jpg"));
    LoadSwatch(ui->Image_DeckPage2, QStringLiteral(":/gemino/swatch_deck2.jpg"));

    connect(ui->ComboBox_PicSet, &QComboBox::activated, this, Handler(this, &TForm_Setup::ComboBox_PicSetChange));
    connect(ui->Image_DeckPage1, &TPictureButton::clicked, this, Handler(this, &TForm_Setup::Image_DeckPage1Click));
    connect(ui->Image_DeckPage2, &TPictureButton::clicked, this, Handler(this, &TForm_Setup::Image_DeckPage2Click));
    connect(ui->Button_OK, &QPushButton::clicked, this, Handler(this, &TForm_Setup::Button_OKClick));
    connect(ui->Button_Cancel, &QPushButton::clicked, this, Handler(this, &TForm_Setup::Button_CancelClick));

    // A failing preview is reported; the dialog is shown all the same.
    TApplication::Guarded([this] { FormCreate(); });
}

TForm_Setup::~TForm_Setup() = default;

void TForm_Setup::FormCreate()
{
    // -1 selects no entry; any other index out of range leaves the layout's first entry.
    if (FSettings.PicSet >= -1 && FSettings.PicSet < ui->ComboBox_PicSet->count())
        ui->ComboBox_PicSet->setCurrentIndex(FSettings.PicSet);
    ComboBox_PicSetChange();
    ui->RadioButton_DeckPage1->setChecked(FSettings.DeckPage == 1);
    ui->RadioButton_DeckPage2->setChecked(FSettings.DeckPage == 2);
    ui->CheckBox_SoundOn->setChecked(FSettings.SoundOn);
}

void TForm_Setup::ComboBox_PicSetChange()
{
    const int I = ui->ComboBox_PicSet->currentIndex();
    // One unsigned comparison: -1 and every other negative index clear the preview.
    if (static_cast<unsigned>(I) < 4u)
        LoadResPicture(ui->Image_PicSet->Picture(), QStringLiteral("SET_%1").arg(I + 1));
    else
        ui->Image_PicSet->Picture()->Clear();
}

void TForm_Setup::Image_DeckPage1Click()
{
    ui->RadioButton_DeckPage1->setChecked(true);
}

void TForm_Setup::Image_DeckPage2Click()
{
    ui->RadioButton_DeckPage2->setChecked(true);
}

void TForm_Setup::Button_OKClick()
{
    FSettings.PicSet = ui->ComboBox_PicSet->currentIndex();
    FSettings.DeckPage = ui->RadioButton_DeckPage1->isChecked() ? 1 : 2;
    FSettings.SoundOn = ui->CheckBox_SoundOn->isChecked();
    accept();
}

void TForm_Setup::Button_CancelClick()
{
    reject();
}
