// The result entry dialog: opened when a game is won with the game's record, it shows the game's
// time and asks for the player's name, offering the last one; "Speichern" stores the name in the
// record and appends the record to the statistics file.
#pragma once

#include "statist_rec.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_StatistDLG;
}

class TForm_StatistDLG : public QDialog
{
    Q_OBJECT
public:
    TForm_StatistDLG(QWidget *owner, const TStatistRec &record, const QString &lastPlayerName,
                     const QString &statistFile);
    ~TForm_StatistDLG() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void Button_SaveClick();
    void Button_CancelClick();

    // The name last entered for saving (the one given, until "Speichern" takes another), and
    // the record with it.
    const QString &LastPlayerName() const { return FLastPlayerName; }
    const TStatistRec &Record() const { return FStatistData; }

private:
    void SaveStatistData();

    std::unique_ptr<Ui::TForm_StatistDLG> ui;
    TStatistRec FStatistData;
    QString FLastPlayerName;
    const QString FStatistFile;
};
