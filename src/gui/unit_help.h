// The help dialog: the game's instructions in a read-only text. It reads and changes nothing.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Help;
}

class TForm_Help : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Help(QWidget *owner);
    ~TForm_Help() override;

    // Event handler, public so that tests can drive it as the event loop would.
    void Button1Click();

private:
    std::unique_ptr<Ui::TForm_Help> ui;
};
