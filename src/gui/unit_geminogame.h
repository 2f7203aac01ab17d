// The main window: the tool bar with its six commands, the found-pair counter, the game clock and
// the board. It shows what the game session says, passes the presses and releases on the cards
// and the clock's ticks to it, plays the cues it wants and opens the result dialog when a game is
// finished. It reads the settings at its creation and writes them at its destruction.
#pragma once

#include "app_paths.h"
#include "board_layout.h"
#include "game_session.h"
#include "settings_store.h"

#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QTimer;
class QToolButton;
class TBoardView;
class TCardButton;
class Tplaysound;

namespace Ui {
class TForm_Gemino;
}

class TForm_Gemino : public QWidget
{
    Q_OBJECT
public:
    // Without a generator the deals follow the clock, as in play; tests hand in a seeded one.
    explicit TForm_Gemino(const TAppPaths &paths, std::unique_ptr<TRandomGenerator> random = nullptr,
                          QWidget *parent = nullptr);
    ~TForm_Gemino() override;

    const TGameSession &Session() const { return *FSession; }
    const TCardBoard &Board() const { return FSession->Board(); }
    const TSettings &Settings() const { return FSettings; }
    const TAppPaths &Paths() const { return FPaths; }
    TBoardView *BoardView() const { return FBoardView; }
    TCardButton *MemImageAt(int I) const;
    QTimer *ClockTimer() const { return Timer1; }
    Tplaysound *SoundComponent() const { return playsound1; }
    // The six commands, in the tool bar's order.
    const std::array<QAction *, 6> &Actions() const { return FActions; }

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

    // Writes the settings as they stand into the settings file.
    void SaveIniFile();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ReadIniFile();
    void CreateActions();
    void CreateMemImages();
    // Places the panel, the tool bar, the labels and the cards for the current client size.
    void ArrangeMemImages();
    // The room the tool buttons' captions need in the font at hand.
    TCaptionRoom CaptionRoom() const;
    // The tool-bar icons' least side, and the height a caption has under its icon (as at start:
    // 46-pixel buttons with 24-pixel icons).
    static constexpr int MinIconSize = 12;
    static constexpr int CaptionRoomUnderIcon = 46 - 24;
    void DestroyMemImages();
    void DealMemImages(TGameSession::TClockStart start);
    void ShowStatistDlg(const TStatistRec &record);

    void PlayCue(const QString &fileName);
    void ShowCounter(int counter);
    void ShowClock(qint32 playMin, qint32 playSec);
    void FollowClock(bool running);
    std::array<QToolButton *, 6> ToolButtons() const;

    std::unique_ptr<Ui::TForm_Gemino> ui;
    const TAppPaths FPaths;
    TSettings FSettings;
    TGameSession *FSession;
    QTimer *Timer1;
    Tplaysound *playsound1;
    std::array<QAction *, 6> FActions{};
    TBoardView *FBoardView = nullptr;
};
