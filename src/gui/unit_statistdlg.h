// The result entry dialog: opened when a game is won, it shows the game's time and asks for the
// player's name; "Speichern" appends the result record to the statistics file.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_StatistDLG;
}

class TForm_StatistDLG : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_StatistDLG(QWidget *owner);
    ~TForm_StatistDLG() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void Button_SaveClick();
    void Button_CancelClick();

private:
    void SaveStatistData();

    std::unique_ptr<Ui::TForm_StatistDLG> ui;
};
