// The main window: the tool bar, the found-pair counter, the game clock and the twenty cards.
// It deals, passes the presses and releases on the cards to the board, runs the clock and ends
// a game.
#pragma once

#include "card_board.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QTimer;
class QToolButton;
class TBoardAccess;
class TCardButton;
class Tplaysound;

namespace Ui {
class TForm_Gemino;
}

class TForm_Gemino : public QWidget, private TMemImageView
{
    Q_OBJECT
public:
    // Without a seed the deals follow the clock, as in play; a seed deals a known sequence.
    explicit TForm_Gemino(QWidget *parent = nullptr, std::optional<std::uint32_t> seed = std::nullopt);
    ~TForm_Gemino() override;

    const TCardBoard &Board() const { return FBoard; }
    TCardButton *MemImageAt(int I) const { return MemImage[I]; }
    QTimer *ClockTimer() const { return Timer1; }
    Tplaysound *SoundComponent() const { return playsound1; }
    TBoardAccess *BoardAccess() const { return FBoardAccess; }

    // Event handlers, public so that tests can drive them as the event loop would.
    void MemImageMouseDown(int I);
    void MemImageMouseUp(int I);
    void Timer1Timer();
    void TB_NewClick();
    void TB_SetupClick();
    void TB_InfoClick();
    void TB_HelpClick();
    void TB_CloseClick();
    void ToolButton6Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate(std::optional<std::uint32_t> seed);
    void FormDestroy();
    void ReadIniFile();
    void SaveIniFile();
    void CreateMemImages();
    // Places the panel, the tool bar, the labels and the cards for the current client size.
    void ArrangeMemImages();
    void DestroyMemImages();
    void DealMemImages();
    void ShowStatistDlg();

    void LoadMemImage(int I, const QString &res) override;
    void PlayCue(const QString &fileName);
    void ResetCounterAndClock();
    // The label's text, and the words a screen reader says for it.
    void ShowCounter(const QString &text);
    void ShowClock(const QString &text);
    std::array<QToolButton *, 6> ToolButtons() const;
    void SetUpShortcuts();

    std::unique_ptr<Ui::TForm_Gemino> ui;
    QTimer *Timer1;
    Tplaysound *playsound1;
    qint32 Counter = 0;
    qint32 PlayMin = 0;
    qint32 PlaySec = 0;
    std::array<TCardButton *, MemCount + 1> MemImage{};
    TCardBoard FBoard{this};
    TBoardAccess *FBoardAccess = nullptr;
};
