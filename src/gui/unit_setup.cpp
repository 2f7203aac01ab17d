#include "unit_setup.h"

#include "ui_unit_setup.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "spoken_focus.h"
#include "card_button.h"
#include "unit_func.h"

#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>

namespace {
// The card-back swatches belong to the dialog itself, not to the card pictures.
void LoadSwatch(TPictureButton *image, const QString &path)
{
    const QImage swatch(path);
    if (!swatch.isNull())
        image->Picture()->Assign(swatch);
}

// Qt names a combo box on Linux after its current entry, so a screen reader would announce the
// picture-set box as "Fotos". Ours is named by its label, "Motive:", and the entry is its value.
// Orca reads a combo box's value from its text, so the entry is the box's text as well.
// Written for Qt 6.4 (QAccessibleComboBox names the box after its entry and has no text) and
// Orca 43 (which says a combo box's value only from its text). It can go once the oldest Qt the
// game builds with names a combo box by its buddy label and gives its entry as text: then Qt's
// own interface passes tst_access's dialog names and tst_orca's setup steps without this class.
class TLabelledComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TLabelledComboAccessible(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The read-only text: the current entry.
    QString text(int startOffset, int endOffset) const override
    {
        return Box()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Box()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return QString();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->currentText();
        // The name comes from the label whose buddy the box is.
        return QAccessibleWidget::text(t);
    }

    // The entries are the list that drops down, as with Qt's own combo box.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
};

// The setup dialog's picture-set box as above, and its preview as a picture. Qt asks for a
// control's interface as soon as the control exists, before the form has named it: the dialog's
// only combo box and only picture are known by their class.
QAccessibleInterface *SetupAccessible(const QString &, QObject *object)
{
    if (!qobject_cast<TForm_Setup *>(object->parent()))
        return nullptr;
    if (auto *box = qobject_cast<QComboBox *>(object))
        return new TLabelledComboAccessible(box);
    if (auto *picture = qobject_cast<TImage *>(object))
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    return nullptr;
}

} // namespace

TForm_Setup::TForm_Setup(QWidget *owner, const TSettings &settings)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Setup>()), FSettings(settings)
{
    // Before the controls exist: Qt asks for their interfaces as it makes them.
    static const bool accessible = (QAccessible::installFactory(SetupAccessible), true);
    Q_UNUSED(accessible);
    ui->setupUi(this);
    ApplyFormDescription(this);
    ui->ButtonBox->addButton(ui->Button_OK, QDialogButtonBox::AcceptRole);
    ui->ButtonBox->addButton(ui->Button_Cancel, QDialogButtonBox::RejectRole);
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
    // No buttons in the title bar: the dialog ends through "OK" or "Abbrechen" (or Enter and Esc).
    SetDialogFrame(this, TBorderIcons::None);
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
    if (static_cast<unsigned>(I) < 4u) {
        LoadResPicture(ui->Image_PicSet->Picture(), QStringLiteral("SET_%1").arg(I + 1));
        // A screen reader names the preview after the set it shows.
        ui->Image_PicSet->setAccessibleName(ui->ComboBox_PicSet->itemText(I));
    } else {
        ui->Image_PicSet->Picture()->Clear();
        ui->Image_PicSet->setAccessibleName(QString());
    }
    // The box with its new entry, read aloud once.
    SpeakFocusAnew(ui->ComboBox_PicSet);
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
