// The main window: the tool bar, the found-pair counter, the game clock and the twenty cards.
// It deals, takes the presses and releases on the cards, runs the clock and ends a game.
#pragma once

#include "card_board.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <array>
#include <memory>

class QTimer;
class TImage;
class Tplaysound;

namespace Ui {
class TForm_Gemino;
}

class TForm_Gemino : public QWidget, private TMemImageView
{
    Q_OBJECT
public:
    explicit TForm_Gemino(QWidget *parent = nullptr);
    ~TForm_Gemino() override;

    // Read-only views for tests and benchmarks.
    const TMemRec &MemRecAt(int I) const { return FBoard.MemRec[I]; }
    TImage *MemImageAt(int I) const { return MemImage[I]; }
    qint32 CounterValue() const { return Counter; }
    QTimer *ClockTimer() const { return Timer1; }
    Tplaysound *SoundComponent() const { return playsound1; }

    // Event handlers, public so that tests can drive them as the event loop would.
    void FormCreate();
    void FormDestroy();
    void MemImageClick(TImage *Sender);
    void MemImageMouseDown(TImage *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MemImageMouseUp(TImage *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MemImageMouseEnter(TImage *Sender);
    void MemImageMouseLeave(TImage *Sender);
    void Timer1Timer();
    void TB_NewClick();
    void TB_SetupClick();
    void TB_InfoClick();
    void TB_HelpClick();
    void TB_CloseClick();
    void ToolButton6Click();

private:
    void ReadIniFile();
    void SaveIniFile();
    void DeckMemImage(int I) { FBoard.DeckMemImage(I); }
    void ResetMemImages() { FBoard.ResetMemImages(); }
    void NumbersMemImages() { FBoard.NumbersMemImages(); }
    void CreateMemImages();
    void DestroyMemImages();
    bool CheckMemImages() { return FBoard.CheckMemImages(); }
    bool FinalMemImages() const { return FBoard.FinalMemImages(); }
    void ShowStatistDlg();

    void LoadMemImage(int I, const QString &res) override;
    void PlayCue(const QString &fileName);
    void ResetCounterAndClock();

    std::unique_ptr<Ui::TForm_Gemino> ui;
    QList<QIcon> ImageList1;
    QTimer *Timer1;
    Tplaysound *playsound1;
    qint32 Counter = 0;
    qint32 PlayMin = 0;
    qint32 PlaySec = 0;
    std::array<TImage *, MemCount + 1> MemImage{};
    TCardBoard FBoard{this};
};

// The one main window of the process.
inline TForm_Gemino *Form_Gemino = nullptr;
