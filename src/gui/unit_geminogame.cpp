#include "unit_geminogame.h"

#include "ui_unit_geminogame.h"

#include "board_layout.h"
#include "board_view.h"
#include "card_button.h"
#include "form_description.h"
#include "game_clock.h"
#include "gemino_application.h"
#include "playsound.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>

namespace {
// Qt hands the tool bar's panel, a QFrame, to AT-SPI as a frame, which Orca takes for a window
// that is not active, and then it says nothing for the focus inside: a plain panel instead. Qt
// may ask before the form has named the panel; it is the window's only frame.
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
      FSession(new TGameSession(std::move(random), this)),
      Timer1(new QTimer(this)),
      playsound1(new Tplaysound(this))
{
    static const bool panelRole = (QAccessible::installFactory(PanelAccessible), true);
    Q_UNUSED(panelRole);
    ui->setupUi(this);
    ApplyFormDescription(this);
    CreateActions();
    Timer1->setInterval(1000);

    connect(Timer1, &QTimer::timeout, this, Handler(this, &TForm_Gemino::Timer1Timer));
    connect(FSession, &TGameSession::clockRunningChanged, this, &TForm_Gemino::FollowClock);
    connect(FSession, &TGameSession::pairsFoundChanged, this, &TForm_Gemino::ShowCounter);
    connect(FSession, &TGameSession::timeChanged, this, &TForm_Gemino::ShowClock);
    connect(FSession, &TGameSession::cueWanted, this, &TForm_Gemino::PlayCue);
    connect(FSession, &TGameSession::finished, this, &TForm_Gemino::ShowStatistDlg);
    connect(FActions[0], &QAction::triggered, this, Handler(this, &TForm_Gemino::TB_NewClick));
    connect(FActions[1], &QAction::triggered, this, Handler(this, &TForm_Gemino::TB_SetupClick));
    connect(FActions[2], &QAction::triggered, this, Handler(this, &TForm_Gemino::ToolButton6Click));
    connect(FActions[3], &QAction::triggered, this, Handler(this, &TForm_Gemino::TB_InfoClick));
    connect(FActions[4], &QAction::triggered, this, Handler(this, &TForm_Gemino::TB_HelpClick));
    connect(FActions[5], &QAction::triggered, this, Handler(this, &TForm_Gemino::TB_CloseClick));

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
    try {
        ReadIniFile();
    } catch (...) {
        // Whatever stops the settings being read (out of memory too) is reported; the game
        // starts with the defaults.
        FSettings = TSettings{};
        TApplication::HandleException(std::current_exception());
    }
    playsound1->Preload = FSettings.SoundOn;
    CreateMemImages();
    Timer1->stop();
}

void TForm_Gemino::FormDestroy()
{
    DestroyMemImages();
    SaveIniFile();
}

void TForm_Gemino::ReadIniFile()
{
    FSettings = LoadSettingsFile(FPaths.IniFileName);
}

void TForm_Gemino::SaveIniFile()
{
    SaveSettingsFile(FPaths.IniFileName, FSettings);
}

void TForm_Gemino::CreateActions()
{
    // Ctrl+N, Ctrl+Q and F1 as in every desktop program; Ctrl+, opens the settings as in GNOME's
    // programs; Ctrl+H shows the scores as KDE's games do; Ctrl+I the info.
    const std::array<std::pair<QKeySequence::StandardKey, QKeySequence>, 6> keys{{
        {QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)},
        {QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    }};
    const std::array<QToolButton *, 6> buttons = ToolButtons();
    for (int i = 0; i < 6; ++i) {
        QToolButton *button = buttons[i];
        auto *action = new QAction(button->text(), this);
        action->setObjectName(QStringLiteral("Action_") + button->objectName());
        // QIcon does not look for the double-size file beside a resource by itself.
        QIcon icon(QStringLiteral(":/gemino/toolbar_%1.png").arg(i));
        icon.addFile(QStringLiteral(":/gemino/toolbar_%1@2x.png").arg(i));
        action->setIcon(icon);
        // The desktop's own key first where Qt knows one, and ours beside it where it differs.
        QList<QKeySequence> shortcuts = QKeySequence::keyBindings(keys[i].first);
        if (!shortcuts.contains(keys[i].second))
            shortcuts.prepend(keys[i].second);
        action->setShortcuts(shortcuts);
        action->setToolTip(tr("%1 (%2)").arg(button->toolTip(),
                                             shortcuts.first().toString(QKeySequence::NativeText)));
        addAction(action);
        button->setDefaultAction(action);
        // Space presses a focused tool button by itself; Return and Enter as well.
        button->installEventFilter(this);
        FActions[i] = action;
    }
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
        connect(card, &TCardButton::released, this, Handler(this, [this, I] { MemImageMouseUp(I); }));
    }
    ArrangeMemImages();
    // The keyboard player starts on card 1.
    FBoardView->MemImageAt(1)->setFocus();
    DealMemImages(TGameSession::TClockStart::OnFirstPress);
}

void TForm_Gemino::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeMemImages();
}

TCaptionRoom TForm_Gemino::CaptionRoom() const
{
    // Qt cuts a caption wider than the button less its frame; under its icon a caption has the
    // room it has at the start size.
    TCaptionRoom room;
    const std::array<QToolButton *, 6> buttons = ToolButtons();
    for (int i = 0; i < 6; ++i) {
        QStyleOptionToolButton option;
        option.initFrom(buttons[i]);
        const int frame = buttons[i]->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, buttons[i]);
        room.Width[i] = buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()) + 2 * frame;
    }
    room.Height = MinIconSize + CaptionRoomUnderIcon;
    return room;
}

void TForm_Gemino::ArrangeMemImages()
{
    const TBoardLayout layout = ComputeBoardLayout(size(), CaptionRoom());
    ui->Panel_Top->setGeometry(layout.Panel);
    ui->ToolBar1->setGeometry(layout.ToolBar);
    // The captions keep their size: below the start size the icons give up the room they need.
    constexpr int CaptionRoom = CaptionRoomUnderIcon;
    const std::array<QToolButton *, 6> buttons = ToolButtons();
    for (int i = 0; i < 6; ++i) {
        const QRect box = layout.ToolButton[i];
        buttons[i]->setGeometry(box);
        const int icon = std::max(MinIconSize, std::min(layout.IconSize, box.height() - CaptionRoom));
        buttons[i]->setIconSize(QSize(icon, icon));
    }
    ui->Label_Counter->setGeometry(layout.Label_Counter);
    ui->Label_Time->setGeometry(layout.Label_Time);
    if (FBoardView)
        FBoardView->Arrange(layout);
}

void TForm_Gemino::DestroyMemImages()
{
    delete FBoardView;
    FBoardView = nullptr;
}

void TForm_Gemino::DealMemImages(TGameSession::TClockStart start)
{
    FSession->NewGame(FSettings, start);
    // A card back that does not exist is corrected by the deal, and the corrected value is saved.
    FSettings.DeckPage = FSession->Settings().DeckPage;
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

std::array<QToolButton *, 6> TForm_Gemino::ToolButtons() const
{
    return {ui->TB_New, ui->TB_Setup, ui->ToolButton6, ui->TB_Info, ui->TB_Help, ui->TB_Close};
}

void TForm_Gemino::PlayCue(const QString &fileName)
{
    playsound1->SoundFile = CueDir(FPaths.AppPath) + fileName;
    playsound1->Execute();
}

void TForm_Gemino::MemImageMouseDown(int I)
{
    FSession->Press(I);
}

void TForm_Gemino::MemImageMouseUp(int I)
{
    FSession->Release(I);
}

void TForm_Gemino::Timer1Timer()
{
    FSession->Tick();
}

void TForm_Gemino::TB_NewClick()
{
    DealMemImages(TGameSession::TClockStart::Now);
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
    // Saved or cancelled, the game stays over: the dialog's result is not looked at. A name
    // entered for saving stays the last player's name, even when the file refused the record.
    TForm_StatistDLG Form_StatistDLG(this, record, FSettings.LastPlayerName, FPaths.StatistFile);
    Form_StatistDLG.exec();
    FSettings.LastPlayerName = Form_StatistDLG.LastPlayerName();
    FSession->KeepRecord(Form_StatistDLG.Record());
}

void TForm_Gemino::TB_SetupClick()
{
    TForm_Setup Form_Setup(this, FSettings);
    if (Form_Setup.exec() != QDialog::Accepted)
        return;
    FSettings = Form_Setup.Settings();
    playsound1->Preload = FSettings.SoundOn;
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
