/*
 * The main game window: the constructor builds the form, the toolbar icons and a one-second clock,
 * then FormCreate reads the settings into the shared globals and lays out the card images. A card
 * turns on mouse press, a successful check on release raises the counter, and each clock tick
 * tests for the end, where the result record is filled and the result dialog shown. Destroying the
 * window saves the settings.
 */
#include "unit_geminogame.h"

#include "ui_unit_geminogame.h"

#include "app_paths.h"
#include "form_description.h"
#include "gemino_application.h"
#include "gemino_error.h"
#include "game_clock.h"
#include "image_control.h"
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
#include <QTimer>
#include <QToolButton>

// Only a title bar, system menu and close button: CustomizeWindowHint drops the default minimize
// and maximize buttons.
TForm_Gemino::TForm_Gemino(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm_Gemino>()),
      Timer1(new QTimer(this)),
      playsound1(new Tplaysound(this))
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    // Must run before the icons below and every card picture, which are all read from the embedded
    // resources.
    InitGeminoResources();
    for (int i = 0; i < 6; ++i)
        ImageList1.append(QIcon(QStringLiteral(":/gemino/toolbar_%1.png").arg(i)));
    const std::array<QToolButton *, 6> buttons = {ui->TB_New, ui->TB_Setup, ui->ToolButton6,
                                                  ui->TB_Info, ui->TB_Help, ui->TB_Close};
    for (int i = 0; i < 6; ++i)
        buttons[i]->setIcon(ImageList1[i]);

    Timer1->setInterval(1000);
    // Runs from construction, but FormCreate stops it once the board is laid out, so a game's
    // clock starts with the first card press or with New.
    Timer1->start();

    connect(Timer1, &QTimer::timeout, this, Handler(this, &TForm_Gemino::Timer1Timer));
    connect(ui->TB_New, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_NewClick));
    connect(ui->TB_Setup, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_SetupClick));
    connect(ui->ToolButton6, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::ToolButton6Click));
    connect(ui->TB_Info, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_InfoClick));
    connect(ui->TB_Help, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_HelpClick));
    connect(ui->TB_Close, &QToolButton::clicked, this, Handler(this, &TForm_Gemino::TB_CloseClick));

    // An error in the creation handler ends it at the failing step; the window is shown anyway.
    TApplication::Guarded([this] { FormCreate(); });
}

TForm_Gemino::~TForm_Gemino()
{
    // The global window pointer is cleared only when it points at this window.
    TApplication::Guarded([this] { FormDestroy(); });
    if (Form_Gemino == this)
        Form_Gemino = nullptr;
}

void TForm_Gemino::FormCreate()
{
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(1012, 860);
    // AppPath must be set before any cue plays, because PlayCue builds the sound path from it.
    AppPath = ExecutableDir();
    IniFileName = GetAppConfigDir() + QStringLiteral("geminogame.ini");
    try {
        ReadIniFile();
    } catch (...) {
        // Whatever stops the settings being read (out of memory too) is reported; the game starts with the defaults.
        const TSettings defaults;
        PicSet = defaults.PicSet;
        DeckPage = defaults.DeckPage;
        SoundOn = defaults.SoundOn;
        LastPlayerName = defaults.Player;
        TApplication::HandleException(std::current_exception());
    }
    StatistFile = GetAppConfigDir() + QStringLiteral("statistic.dat");
    GeminoRandom::Randomize();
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
    const TSettings settings = ReadSettings(TIniFile(IniFileName));
    PicSet = settings.PicSet;
    DeckPage = settings.DeckPage;
    SoundOn = settings.SoundOn;
    LastPlayerName = settings.Player;
}

void TForm_Gemino::SaveIniFile()
{
    TIniFile ini(IniFileName);
    WriteSettings(ini, TSettings{PicSet, DeckPage, SoundOn, LastPlayerName});
    // One atomic write holds the final state of the four writes.
    ini.UpdateFile();
}

void TForm_Gemino::CreateMemImages()
{
    // X and Y are the next image's top-left corner and Z its column, 1..5; each step moves 202
    // pixels (200 wide plus a 2-pixel gap), and after column 5 X returns to 2 and Y moves down, so
    // image 6 sits at (2, 254).
    int X = 2, Y = 52, Z = 1;
    for (int I = 1; I <= MemCount; ++I) {
        TImage *image = new TImage(this);
        // MemImage and MemRec are used from index 1 to MemCount; Tag carries that index back to
        // the mouse handlers.
        MemImage[I] = image;
        image->setGeometry(X, Y, 200, 200);
        image->Tag = I;
        FBoard.MemRec[I].Number = 0;
        FBoard.MemRec[I].FileName.clear();
        image->OnClick = [this](TImage *s) { MemImageClick(s); };
        image->OnMouseDown = [this](TImage *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            MemImageMouseDown(s, b, m, x, y);
        };
        image->OnMouseUp = [this](TImage *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            MemImageMouseUp(s, b, m, x, y);
        };
        image->OnMouseEnter = [this](TImage *s) { MemImageMouseEnter(s); };
        image->OnMouseLeave = [this](TImage *s) { MemImageMouseLeave(s); };
        image->show();
        if (Z == 5) {
            Z = 1;
            X = 2;
            Y += 202;
        } else {
            ++Z;
            X += 202;
        }
    }
    ResetMemImages();
    NumbersMemImages();
}

void TForm_Gemino::DestroyMemImages()
{
    for (int I = 1; I <= MemCount; ++I) {
        // Skipping empty slots lets this run after a creation that stopped early, and the reset to
        // null keeps a second call harmless.
        if (!MemImage[I])
            continue;
        MemImage[I]->Picture()->Clear();
        delete MemImage[I];
        MemImage[I] = nullptr;
    }
}

void TForm_Gemino::LoadMemImage(int I, const QString &res)
{
    LoadResPicture(MemImage[I]->Picture(), res);
}

void TForm_Gemino::ResetCounterAndClock()
{
    Counter = 0;
    ui->Label_Counter->setText(QStringLiteral("0/10"));
    PlayMin = 0;
    PlaySec = 0;
    ui->Label_Time->setText(QStringLiteral("00:00"));
}

void TForm_Gemino::PlayCue(const QString &fileName)
{
    if (!SoundOn)
        return;
    // AppPath ends in '/', so the file name is appended directly; a missing file is silence in
    // Tplaysound.
    playsound1->SoundFile = AppPath + fileName;
    playsound1->Execute();
}

// Click, enter and leave do nothing: a card turns on press and the check runs on release.
void TForm_Gemino::MemImageClick(TImage *) {}
void TForm_Gemino::MemImageMouseEnter(TImage *) {}
void TForm_Gemino::MemImageMouseLeave(TImage *) {}

void TForm_Gemino::MemImageMouseDown(TImage *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    const int I = Sender->Tag;
    TMemRec &rec = FBoard.MemRec[I];
    // A found card is ignored entirely: no clock start and no cue.
    if (rec.State == msFound)
        return;
    if (!Timer1->isActive())
        Timer1->start();
    // Only a covered card loads its picture; pressing an open one again just plays the cue. A
    // missing resource raises EGeminoError here.
    if (rec.State == msCovered) {
        LoadResPicture(Sender->Picture(), rec.FileName);
        rec.State = msOpen;
    }
    PlayCue(QStringLiteral("down.wav"));
}

void TForm_Gemino::MemImageMouseUp(TImage *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // Counter rises only when CheckMemImages reports success, and is shown as n/10.
    if (!CheckMemImages())
        return;
    ++Counter;
    ui->Label_Counter->setText(QStringLiteral("%1/10").arg(Counter));
    PlayCue(QStringLiteral("set.wav"));
}

void TForm_Gemino::Timer1Timer()
{
    // The label is updated before the end check, so the stored time includes this tick's second.
    AdvanceClock(PlayMin, PlaySec);
    ui->Label_Time->setText(ClockText(PlayMin, PlaySec));
    if (!FinalMemImages())
        return;
    Timer1->stop();
    ui->Label_Counter->setText(QStringLiteral("10/10"));
    PlayCue(QStringLiteral("final.wav"));
    // The shared result record is filled before the dialog opens; each text is cut to its field's
    // byte capacity at a character boundary, so a 25-byte name keeps at most 20 bytes.
    StoreStatistText(StatistData, TStatistField::Name, LastPlayerName);
    StoreStatistText(StatistData, TStatistField::Date, DateText(QDate::currentDate()));
    StoreStatistText(StatistData, TStatistField::Time, ui->Label_Time->text());
    StoreStatistText(StatistData, TStatistField::Motive, PicSetName(PicSet));
    ShowStatistDlg();
}

void TForm_Gemino::TB_NewClick()
{
    ResetMemImages();
    NumbersMemImages();
    // The clock restarts at once here, so a new game's time runs even before its first card press.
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
    auto Form_Statist = std::make_unique<TForm_Statist>(this); // freed also when an error ends the handler
    Form_Statist->ShowModal();
}

void TForm_Gemino::ShowStatistDlg()
{
    // Saved or cancelled, the game stays over: the modal result is not looked at.
    auto Form_StatistDLG = std::make_unique<TForm_StatistDLG>(this);
    Form_StatistDLG->ShowModal();
}

void TForm_Gemino::TB_SetupClick()
{
    auto Form_Setup = std::make_unique<TForm_Setup>(this); // freed also when an error ends the handler
    Form_Setup->ShowModal();
    // Only an OK result starts a new game; a cancelled setup leaves the running game as it is.
    if (Form_Setup->ModalResult() == mrOK)
        TB_NewClick();
}

void TForm_Gemino::TB_InfoClick()
{
    auto Form_Info = std::make_unique<TForm_Info>(this);
    Form_Info->ShowModal();
}

void TForm_Gemino::TB_HelpClick()
{
    auto Form_Help = std::make_unique<TForm_Help>(this);
    Form_Help->ShowModal();
}
