// The setup dialog: picture set with its preview, card back and sound. It is filled from the
// shared globals when created and writes the three choices back only on "OK".
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Setup;
}

class TForm_Setup : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Setup(QWidget *owner);
    ~TForm_Setup() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void ComboBox_PicSetChange();
    void Image_DeckPage1Click();
    void Image_DeckPage2Click();
    void Button_OKClick();
    void Button_CancelClick();

private:
    std::unique_ptr<Ui::TForm_Setup> ui;
};
