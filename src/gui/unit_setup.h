// The setup dialog: picture set with its preview, card back and sound. It shows the settings it
// is given and, on "OK", hands back the settings with the three choices made.
#pragma once

#include "settings_store.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Setup;
}

class TForm_Setup : public QDialog
{
    Q_OBJECT
public:
    TForm_Setup(QWidget *owner, const TSettings &settings);
    ~TForm_Setup() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void ComboBox_PicSetChange();
    void Image_DeckPage1Click();
    void Image_DeckPage2Click();
    void Button_OKClick();
    void Button_CancelClick();

    // The settings with the choices made by "OK"; before that, those the dialog was given.
    const TSettings &Settings() const { return FSettings; }

private:
    std::unique_ptr<Ui::TForm_Setup> ui;
    TSettings FSettings;
};
