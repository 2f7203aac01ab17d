// The statistics list: every saved result, in file order until a column title is clicked (or
// Ctrl+1 to Ctrl+4 pressed), the best time of each picture set marked; and the command that deletes
// them all. The rows are a model over the file's bytes (TStatistModel) in a table view.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class TStatistModel;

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
    // Ctrl+1 to Ctrl+4: the same sort, and the first row's cell in that column made the current one.
    void SortByKey(int column);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadStatistData();
    // The note in an empty list that no results are saved yet: only when the whole file was read
    // (or there is none).
    void ShowEmptyNote(bool fileReadWhole);

    std::unique_ptr<Ui::TForm_Statist> ui;
    const QString FStatistFile;
    TStatistModel *FModel;
    QLabel *FEmptyNote = nullptr;
};
