// The statistics list: every saved result, in file order until a column title is clicked, the best
// time of each picture set marked; and the command that deletes them all.
#pragma once

#include <QDialog>

#include <Qt>

#include <memory>

class QLabel;

namespace Ui {
class TForm_Statist;
}

class TForm_Statist : public QDialog
{
    Q_OBJECT
public:
    TForm_Statist(QWidget *owner, const QString &statistFile);
    ~TForm_Statist() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void Button_ClearClick();
    void Button_OKClick();
    // A click on a column title: sorts by that column, a second click on it reverses the order.
    void ListView_StatistColumnClick(int column);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadStatistData();
    // The note in an empty list that no results are saved yet: only when the whole file was read
    // (or there is none).
    void ShowEmptyNote(bool fileReadWhole);

    std::unique_ptr<Ui::TForm_Statist> ui;
    const QString FStatistFile;
    int FSortColumn = -1; // file order
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    QLabel *FEmptyNote = nullptr;
};
