#include "unit_geminogame.h"

#include "ui_unit_geminogame.h"

#include "app_paths.h"
#include "board_access.h"
#include "board_layout.h"
#include "card_button.h"
#include "form_description.h"
#include "game_clock.h"
#include "gemino_application.h"
#include "gemino_error.h"
#include "ini_file.h"
#include "playsound.h"
#include "settings_store.h"
#include "statist_rec.h"
#include "unit_func.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"
#include "unit_var.h"

#include <QDate>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

TForm_Gemino::TForm_Gemino(QWidget *parent, std::optional<std::uint32_t> seed)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm_Gemino>()),
      Timer1(new QTimer(this)),
      playsound1(new Tplaysound(this))
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    const std::array<QToolButton *, 6> buttons = ToolButtons();
    for (int i = 0; i < 6; ++i) {
        // QIcon does not look for the double-size file beside a resource by itself.
        QIcon icon(QStringLiteral(":/gemino/toolbar_%1.png").arg(i));
        icon.addFile(QStringLiteral(":/gemino/toolbar_%1@2x.png").arg(i));
        buttons[i]->setIcon(icon);
    }

    Timer1->setInterval(1000);
    Timer1->start();

    connect(Timer1, &QTimer::timeout, this, Handler(this, &TForm_Gemino::Timer1Timer));
    connect(ui->TB_New, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_NewClick));
    connect(ui->TB_Setup, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_SetupClick));
    connect(ui->ToolButton6, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::ToolButton6Click));
    connect(ui->TB_Info, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_InfoClick));
    connect(ui->TB_Help, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_HelpClick));
    connect(ui->TB_Close, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_CloseClick));
    SetUpShortcuts();

    // An error in the creation handler ends it at the failing step; the window is shown anyway.
    TApplication::Guarded([this, seed] { FormCreate(seed); });
}

TForm_Gemino::~TForm_Gemino()
{
    TApplication::Guarded([this] { FormDestroy(); });
}

void TForm_Gemino::FormCreate(std::optional<std::uint32_t> seed)
{
    setWindowIcon(QApplication::windowIcon());
    resize(DesignClientSize);
    if (const QScreen *display = screen())
        setMinimumSize(MinimumClientSize(StartClientSize(display->availableGeometry(), QMargins())));
    AppPath = ExecutableDir();
    IniFileName = GetAppConfigDir() + QStringLiteral("geminogame.ini");
    try {
        ReadIniFile();
    } catch (...) {
        // Whatever stops the settings being read (out of memory too) is reported; the game
        // starts with the defaults.
        ApplySettings(TSettings{});
        TApplication::HandleException(std::current_exception());
    }
    StatistFile = GetAppConfigDir() + QStringLiteral("statistic.dat");
    GeminoRandom::Randomize(seed);
    CreateMemImages();
    Timer1->stop();
    ResetCounterAndClock();
}

void TForm_Gemino::FormDestroy()
{
    DestroyMemImages();
    SaveIniFile();
}

void TForm_Gemino::ReadIniFile()
{
    ApplySettings(ReadSettings(TIniFile(IniFileName)));
}

void TForm_Gemino::SaveIniFile()
{
    SaveSettingsFile(IniFileName);
}

void TForm_Gemino::CreateMemImages()
{
    for (int I = 1; I <= MemCount; ++I) {
        auto *card = new TCardButton(this);
        MemImage[I] = card;
        card->Tag = I;
        FBoard.MemRec[I].Number = 0;
        FBoard.MemRec[I].FileName.clear();
        connect(card, &TCardButton::pressed, this, [this, I] {
            TApplication::Guarded([this, I] { MemImageMouseDown(I); });
        });
        connect(card, &TCardButton::released, this, [this, I] {
            TApplication::Guarded([this, I] { MemImageMouseUp(I); });
        });
        card->show();
    }
    ArrangeMemImages();
    FBoardAccess = new TBoardAccess(MemImage, FBoard, this);
    // The keyboard player starts on card 1.
    MemImage[1]->setFocus();
    DealMemImages();
}

void TForm_Gemino::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeMemImages();
}

void TForm_Gemino::ArrangeMemImages()
{
    const TBoardLayout layout = ComputeBoardLayout(size());
    ui->Panel_Top->setGeometry(layout.Panel);
    ui->ToolBar1->setGeometry(layout.ToolBar);
    // The captions keep their size: below the start size the icons give up the room they need.
    constexpr int CaptionRoom = 46 - 24;
    const std::array<QToolButton *, 6> buttons = ToolButtons();
    for (int i = 0; i < 6; ++i) {
        const QRect box = layout.ToolButton[i];
        buttons[i]->setGeometry(box);
        const int icon = std::max(12, std::min(layout.IconSize, box.height() - CaptionRoom));
        buttons[i]->setIconSize(QSize(icon, icon));
    }
    ui->Label_Counter->setGeometry(layout.Label_Counter);
    ui->Label_Time->setGeometry(layout.Label_Time);
    for (int I = 1; I <= MemCount; ++I) {
        if (MemImage[I])
            MemImage[I]->setGeometry(layout.Card[I]);
    }
}

void TForm_Gemino::DestroyMemImages()
{
    for (TCardButton *&card : MemImage) {
        delete card;
        card = nullptr;
    }
}

void TForm_Gemino::DealMemImages()
{
    // A card back that does not exist is corrected here, and the corrected value is saved.
    DeckPage = ValidDeckPage(DeckPage);
    FBoard.ResetMemImages(DeckPage);
    FBoard.NumbersMemImages(PicSet);
}

void TForm_Gemino::LoadMemImage(int I, const QString &res)
{
    LoadResPicture(MemImage[I]->Picture(), res);
}

void TForm_Gemino::ResetCounterAndClock()
{
    Counter = 0;
    ShowCounter(QStringLiteral("0/10"));
    PlayMin = 0;
    PlaySec = 0;
    ShowClock(QStringLiteral("00:00"));
}

void TForm_Gemino::ShowCounter(const QString &text)
{
    ui->Label_Counter->setText(text);
    TBoardAccess::NameCounter(ui->Label_Counter);
}

void TForm_Gemino::ShowClock(const QString &text)
{
    ui->Label_Time->setText(text);
    TBoardAccess::NameClock(ui->Label_Time);
}

std::array<QToolButton *, 6> TForm_Gemino::ToolButtons() const
{
    return {ui->TB_New, ui->TB_Setup, ui->ToolButton6, ui->TB_Info, ui->TB_Help, ui->TB_Close};
}

void TForm_Gemino::SetUpShortcuts()
{
    // Ctrl+N, Ctrl+Q and F1 as in every desktop program; Ctrl+, opens the settings as in GNOME's
    // and macOS's programs; Ctrl+H shows the scores as KDE's games do; Ctrl+I the info.
    SetToolShortcut(ui->TB_New, QKeySequence(Qt::CTRL | Qt::Key_N));
    SetToolShortcut(ui->TB_Setup, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    SetToolShortcut(ui->ToolButton6, QKeySequence(Qt::CTRL | Qt::Key_H));
    SetToolShortcut(ui->TB_Info, QKeySequence(Qt::CTRL | Qt::Key_I));
    SetToolShortcut(ui->TB_Help, QKeySequence(Qt::Key_F1));
    SetToolShortcut(ui->TB_Close, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TForm_Gemino::PlayCue(const QString &fileName)
{
    if (!SoundOn)
        return;
    playsound1->SoundFile = CueDir(AppPath) + fileName;
    playsound1->Execute();
}

void TForm_Gemino::MemImageMouseDown(int I)
{
    if (FBoard.MemRec[I].State == TMemState::Found)
        return;
    if (!Timer1->isActive())
        Timer1->start();
    FBoard.OpenMemImage(I);
    PlayCue(QStringLiteral("down.wav"));
}

void TForm_Gemino::MemImageMouseUp(int)
{
    if (!FBoard.CheckMemImages(DeckPage))
        return;
    Counter = FBoard.FoundPairs();
    ShowCounter(QStringLiteral("%1/10").arg(Counter));
    PlayCue(QStringLiteral("set.wav"));
}

void TForm_Gemino::Timer1Timer()
{
    AdvanceClock(PlayMin, PlaySec);
    ShowClock(ClockText(PlayMin, PlaySec));
    if (!FBoard.FinalMemImages())
        return;
    Timer1->stop();
    ShowCounter(QStringLiteral("10/10"));
    PlayCue(QStringLiteral("final.wav"));
    StoreStatistText(StatistData, TStatistField::Name, LastPlayerName);
    StoreStatistText(StatistData, TStatistField::Date, DateText(QDate::currentDate()));
    StoreStatistText(StatistData, TStatistField::Time, ui->Label_Time->text());
    StoreStatistText(StatistData, TStatistField::Motive, PicSetName(PicSet));
    ShowStatistDlg();
}

void TForm_Gemino::TB_NewClick()
{
    DealMemImages();
    ResetCounterAndClock();
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm_Gemino::TB_CloseClick()
{
    close();
}

void TForm_Gemino::ToolButton6Click()
{
    TForm_Statist Form_Statist(this);
    Form_Statist.exec();
}

void TForm_Gemino::ShowStatistDlg()
{
    // Saved or cancelled, the game stays over: the dialog's result is not looked at.
    TForm_StatistDLG Form_StatistDLG(this);
    Form_StatistDLG.exec();
}

void TForm_Gemino::TB_SetupClick()
{
    TForm_Setup Form_Setup(this);
    if (Form_Setup.exec() == QDialog::Accepted)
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
