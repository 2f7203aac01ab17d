// The main window: the top panel with the six commands, the found-pair counter and the game
// clock, over the board (window_layout.h puts them together). It shows what the game session
// says, passes the presses and releases on the cards and the clock's ticks to it, plays the cues
// it wants and opens the result dialog when a game is finished. It reads the settings at its
// creation, hands them to the session, which holds them, and writes the session's at its
// destruction.
#pragma once

#include "app_paths.h"
#include "game_session.h"
#include "settings.h"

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
    const TSettings &Settings() const { return FSession->Settings(); }
    const TAppPaths &Paths() const { return FPaths; }
    TBoardView *BoardView() const { return FBoardView; }
    TCardButton *MemImageAt(int I) const;
    QTimer *ClockTimer() const { return Timer1; }
    Tplaysound *SoundComponent() const { return playsound1; }

    // Event handlers, public so that tests can drive them as the event loop would.
    void MemImageMouseDown(int I);
    void MemImageMouseUp();
    void Timer1Timer();
    void TB_NewClick();
    void TB_SetupClick();
    void TB_InfoClick();
    void TB_HelpClick();
    void TB_CloseClick();
    void ToolButton6Click();

    // Writes the settings as they stand into the settings file.
    void SaveIniFile();
    // Saves the settings when they differ from `before`; a failure is shown in the error box.
    void SaveChangedSettings(const TSettings &before);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    TSettings ReadIniFile();
    // The command of a tool button: its caption, tooltip and icon, the keys, and the handler.
    QAction *CreateAction(QToolButton *button, const QString &icon, QKeySequence key,
                          QKeySequence::StandardKey desktopKey, void (TForm_Gemino::*handler)());
    // Creates the board view with the twenty cards (a child of the window, freed with it), lays
    // out the window and deals the first game.
    void CreateMemImages();
    void ShowStatistDlg(const TStatistRec &record);

    void PlayCue(const QString &fileName);
    void ShowCounter(int counter);
    void ShowClock(qint32 playMin, qint32 playSec);
    void FollowClock(bool running);
    std::array<QToolButton *, 6> ToolButtons() const;

    std::unique_ptr<Ui::TForm_Gemino> ui;
    const TAppPaths FPaths;
    // The folder of the cue files, looked for once, when the window is made.
    const QString FCueDir;
    TGameSession *FSession;
    QTimer *Timer1;
    Tplaysound *playsound1;
    TBoardView *FBoardView;
    // The six commands, shown by the tool buttons of the same names.
    QAction *Action_TB_New;
    QAction *Action_TB_Setup;
    QAction *Action_ToolButton6;
    QAction *Action_TB_Info;
    QAction *Action_TB_Help;
    QAction *Action_TB_Close;
};
