#include "unit_geminogame.h"

#include "ui_unit_geminogame.h"

#include "board_layout.h"
#include "board_view.h"
#include "card_button.h"
#include "form_description.h"
#include "game_palette.h"
#include "game_clock.h"
#include "gemino_application.h"
#include "lazy_icon.h"
#include "playsound.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"
#include "window_layout.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// Qt hands the tool bar's panel, a QFrame, to AT-SPI as a frame, which Orca takes for a window
// that is not active, and then it says nothing for the focus inside: a plain panel instead. Qt
// may ask before the form has named the panel; it is the window's only frame.
// Seen with Qt 6.4 (its factory gives a QFrame the role Border, which its AT-SPI bridge hands on
// as a frame) and Orca 43. It can go once Qt hands such a frame on as a panel, or Orca reads the
// focus inside a frame that is not a window: tst_orca's Tab steps to the tool bar, run without
// the factory, tell.
QAccessibleInterface *PanelAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("QFrame") || !qobject_cast<TForm_Gemino *>(object->parent()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
}
} // namespace

TForm_Gemino::TForm_Gemino(const TAppPaths &paths, std::unique_ptr<TRandomGenerator> random, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm_Gemino>()),
      FPaths(paths),
      FCueDir(CueDir(paths.AppPath)),
      FSession(new TGameSession(std::move(random), this)),
      Timer1(new QTimer(this)),
      playsound1(new Tplaysound(this)),
      FBoardView(nullptr)
{
    static const bool panelRole = (QAccessible::installFactory(PanelAccessible), true);
    Q_UNUSED(panelRole);
    ui->setupUi(this);
    ApplyFormDescription(this);
    // The board and its panel are the game's own look under any desktop scheme: the card
    // pictures' corners are made for the board's grey, and the captions read on the panel's.
    UseGamePalette(this);
    // Ctrl+N, Ctrl+Q and F1 as in every desktop program; Ctrl+, opens the settings as in GNOME's
    // programs; Ctrl+H shows the scores as KDE's games do; Ctrl+I the info.
    Action_TB_New = CreateAction(ui->TB_New, QStringLiteral("toolbar_0"), QKeySequence(Qt::CTRL | Qt::Key_N),
                                 QKeySequence::New, &TForm_Gemino::TB_NewClick);
    Action_TB_Setup = CreateAction(ui->TB_Setup, QStringLiteral("toolbar_1"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                   QKeySequence::Preferences, &TForm_Gemino::TB_SetupClick);
    Action_ToolButton6 = CreateAction(ui->ToolButton6, QStringLiteral("toolbar_2"), QKeySequence(Qt::CTRL | Qt::Key_H),
                                      QKeySequence::UnknownKey, &TForm_Gemino::ToolButton6Click);
    Action_TB_Info = CreateAction(ui->TB_Info, QStringLiteral("toolbar_3"), QKeySequence(Qt::CTRL | Qt::Key_I),
                                  QKeySequence::UnknownKey, &TForm_Gemino::TB_InfoClick);
    Action_TB_Help = CreateAction(ui->TB_Help, QStringLiteral("toolbar_4"), QKeySequence(Qt::Key_F1),
                                  QKeySequence::HelpContents, &TForm_Gemino::TB_HelpClick);
    Action_TB_Close = CreateAction(ui->TB_Close, QStringLiteral("toolbar_5"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                   QKeySequence::Quit, &TForm_Gemino::TB_CloseClick);
    Timer1->setInterval(1000);

    connect(Timer1, &QTimer::timeout, this, Handler(this, &TForm_Gemino::Timer1Timer));
    connect(FSession, &TGameSession::clockRunningChanged, this, &TForm_Gemino::FollowClock);
    connect(FSession, &TGameSession::pairsFoundChanged, this, &TForm_Gemino::ShowCounter);
    connect(FSession, &TGameSession::timeChanged, this, &TForm_Gemino::ShowClock);
    connect(FSession, &TGameSession::cueWanted, this, &TForm_Gemino::PlayCue);
    connect(FSession, &TGameSession::finished, this, &TForm_Gemino::ShowStatistDlg);

    // An error in the creation handler ends it at the failing step; the window is shown anyway.
    TApplication::Guarded([this] { FormCreate(); });
}

TForm_Gemino::~TForm_Gemino()
{
    TApplication::Guarded([this] { FormDestroy(); });
}

void TForm_Gemino::FormCreate()
{
    setWindowIcon(QApplication::windowIcon());
    resize(DesignClientSize);
    if (const QScreen *display = screen())
        setMinimumSize(MinimumClientSize(StartClientSize(display->availableGeometry(), QMargins())));
    TSettings settings;
    try {
        settings = ReadIniFile();
    } catch (...) {
        // Whatever stops the settings being read (out of memory too) is reported; the game
        // starts with the defaults.
        TApplication::HandleException(std::current_exception());
    }
    FSession->SetSettings(settings);
    playsound1->Preload = settings.SoundOn;
    CreateMemImages();
    Timer1->stop();
}

void TForm_Gemino::FormDestroy()
{
    SaveIniFile();
}

TSettings TForm_Gemino::ReadIniFile()
{
    return LoadSettingsFile(FPaths.IniFileName);
}

void TForm_Gemino::SaveIniFile()
{
    SaveSettingsFile(FPaths.IniFileName, FSession->Settings());
}

QAction *TForm_Gemino::CreateAction(QToolButton *button, const QString &icon, QKeySequence key,
                                    QKeySequence::StandardKey desktopKey, void (TForm_Gemino::*handler)())
{
    auto *action = new QAction(button->text(), this);
    action->setObjectName(QStringLiteral("Action_") + button->objectName());
    // The 24-pixel picture and its double for dense screens, each read when first drawn.
    action->setIcon(LazyIcon({{QStringLiteral(":/gemino/%1.png").arg(icon), QSize(24, 24)},
                              {QStringLiteral(":/gemino/%1@2x.png").arg(icon), QSize(48, 48), 2}}));
    // The desktop's own key first where Qt knows one, and ours beside it where it differs.
    QList<QKeySequence> shortcuts = QKeySequence::keyBindings(desktopKey);
    if (!shortcuts.contains(key))
        shortcuts.prepend(key);
    action->setShortcuts(shortcuts);
    action->setToolTip(tr("%1 (%2)").arg(button->toolTip(), shortcuts.first().toString(QKeySequence::NativeText)));
    addAction(action);
    button->setDefaultAction(action);
    // Space presses a focused tool button by itself; Return and Enter as well.
    button->installEventFilter(this);
    connect(action, &QAction::triggered, this, Handler(this, handler));
    return action;
}

bool TForm_Gemino::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QToolButton *>(watched)->animateClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TCardButton *TForm_Gemino::MemImageAt(int I) const
{
    return FBoardView ? FBoardView->MemImageAt(I) : nullptr;
}

void TForm_Gemino::CreateMemImages()
{
    FBoardView = new TBoardView(*FSession, this);
    for (int I = 1; I <= MemCount; ++I) {
        TCardButton *card = FBoardView->MemImageAt(I);
        connect(card, &TCardButton::pressed, this, Handler(this, [this, I] { MemImageMouseDown(I); }));
        connect(card, &TCardButton::released, this, Handler(this, [this] { MemImageMouseUp(); }));
    }
    auto *panelLayout = new TTopPanelLayout(
        ui->Panel_Top, {ui->ToolBar1, {ui->TB_New, ui->TB_Setup, ui->ToolButton6, ui->TB_Info, ui->TB_Help, ui->TB_Close},
                        ui->Label_Counter, ui->Label_Time});
    auto *windowLayout = new TWindowLayout(this, panelLayout, FBoardView);
    // Laid out at once, so that the parts lie in place before the window is first shown.
    windowLayout->activate();
    // The keyboard player starts on card 1.
    FBoardView->MemImageAt(1)->setFocus();
    FSession->NewGame(TGameSession::TClockStart::OnFirstPress);
}

void TForm_Gemino::ShowCounter(int counter)
{
    ui->Label_Counter->setText(QStringLiteral("%1/%2").arg(counter).arg(PairCount));
    ui->Label_Counter->setAccessibleName(CounterName(counter));
}

void TForm_Gemino::ShowClock(qint32 playMin, qint32 playSec)
{
    ui->Label_Time->setText(ClockText(playMin, playSec));
    ui->Label_Time->setAccessibleName(ClockName(playMin, playSec));
}

void TForm_Gemino::FollowClock(bool running)
{
    if (running)
        Timer1->start();
    else
        Timer1->stop();
}

void TForm_Gemino::PlayCue(const QString &fileName)
{
    playsound1->SoundFile = FCueDir + fileName;
    playsound1->Execute();
}

void TForm_Gemino::MemImageMouseDown(int I)
{
    FSession->Press(I);
}

void TForm_Gemino::MemImageMouseUp()
{
    FSession->Release();
}

void TForm_Gemino::Timer1Timer()
{
    FSession->Tick();
}

void TForm_Gemino::TB_NewClick()
{
    FSession->NewGame(TGameSession::TClockStart::Now);
    FBoardView->Announce(tr("Neues Spiel"));
}

void TForm_Gemino::TB_CloseClick()
{
    close();
}

void TForm_Gemino::ToolButton6Click()
{
    TForm_Statist Form_Statist(this, FPaths.StatistFile);
    Form_Statist.exec();
}

void TForm_Gemino::ShowStatistDlg(const TStatistRec &record)
{
    // Saved or cancelled, the game stays over; the result only tells what is said. A name
    // entered for saving stays the last player's name, even when the file refused the record.
    TForm_StatistDLG Form_StatistDLG(this, record, FSession->Settings().LastPlayerName, FPaths.StatistFile);
    const bool saved = Form_StatistDLG.exec() == QDialog::Accepted;
    const TSettings before = FSession->Settings();
    FSession->KeepResult(Form_StatistDLG.LastPlayerName(), Form_StatistDLG.Record());
    SaveChangedSettings(before);
    // The player is back on the board: the end, and whether the result went into the list.
    FBoardView->Announce(WonNote(FSession->PlayMin(), FSession->PlaySec(), saved));
}

void TForm_Gemino::SaveChangedSettings(const TSettings &before)
{
    // Written when they change, as "Ende" writes them, so that an end the game does not see
    // (a kill, a lost display) loses no choice.
    if (FSession->Settings() != before)
        TApplication::Guarded([this] { SaveIniFile(); });
}

void TForm_Gemino::TB_SetupClick()
{
    TForm_Setup Form_Setup(this, FSession->Settings());
    if (Form_Setup.exec() != QDialog::Accepted)
        return;
    const TSettings before = FSession->Settings();
    FSession->SetSettings(Form_Setup.Settings());
    playsound1->Preload = FSession->Settings().SoundOn;
    SaveChangedSettings(before);
    TB_NewClick();
}

void TForm_Gemino::TB_InfoClick()
{
    TForm_Info Form_Info(this);
    Form_Info.exec();
}

void TForm_Gemino::TB_HelpClick()
{
    TForm_Help Form_Help(this);
    Form_Help.exec();
}
