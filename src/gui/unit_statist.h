// The statistics list: every saved result in file order, and the command that deletes them all.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Statist;
}

class TForm_Statist : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Statist(QWidget *owner);
    ~TForm_Statist() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void Button_ClearClick();
    void Button_OKClick();

private:
    void LoadStatistData();

    std::unique_ptr<Ui::TForm_Statist> ui;
};
