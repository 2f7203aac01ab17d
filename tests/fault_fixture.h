// What the fault tests (tst_faults_*) share: the children a test program re-runs itself as (the
// game with a play, a settings save loop, a results append or delete) and the fixtures the faults
// are checked with.
#pragma once

#include "game_child.h"
#include "game_fixture.h"
#include "gemino_log.h"
#include "gemino_application.h"
#include "ini_file.h"
#include "modal_answer.h"
#include "real_faults.h"
#include "program_start.h"
#include "settings_store.h"
#include "statist_file.h"
#include "statist_list.h"
#include "statist_rec.h"
#include "test_support.h"
#include "unit_statist.h"
#include "x_server.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>

#include <csignal>
#include <dirent.h>
#include <ftw.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>


// The file name of this test program, which copies of it keep.
inline QByteArray FaultsProgramName()
{
    return QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}


// The test binary re-runs itself with this argument to become a process that saves the settings
// file over and over until it is killed.
constexpr char SaveLoopArg[] = "--save-settings-loop";

// ... or to become the game (RunGameArg, game_child.h), with the setup dialog open when asked.

// Settings with values the game corrects and text it normalises, so that a save shows in the bytes.
inline const QByteArray SessionIni("; kept\n[setup]\nPicSet=3\nDeckPage=7\nSoundOn=0\n[STATE]\n  Player = Eva  \n[Other]\nx=1\n");

// What the game child does once its window is up, as a player would.
enum class TChildPlay {
    Wait,      // nothing: the parent ends it with a signal
    SetupOpen, // opens the setup dialog and leaves it open
    Ende,      // clicks "Ende"
    Win,       // picks "Animation" in the setup dialog, wins a game, saves the result as "Eva",
               // cancels the result dialog when the save failed, then clicks "Ende"
    WinAndStay, // as Win, but tells "result kept" once the result dialog is gone, and waits
    Statistik, // clicks "Statistik", closes the list with "OK", then clicks "Ende"
    Warn,      // writes a warning in the game's log category, then waits
    Where,     // tells whether the cue files are found through the program's folder, then waits
    Presses,   // for each line it reads, presses and releases the next card and tells "pressed N"
};

inline TChildPlay ChildPlay(const char *name)
{
    static const std::map<std::string_view, TChildPlay> plays{
        {"setup", TChildPlay::SetupOpen}, {"ende", TChildPlay::Ende}, {"win", TChildPlay::Win},
        {"statistik", TChildPlay::Statistik}, {"warn", TChildPlay::Warn}, {"where", TChildPlay::Where},
        {"presses", TChildPlay::Presses},
        {"win and stay", TChildPlay::WinAndStay}};
    const auto found = name ? plays.find(name) : plays.end();
    return found == plays.end() ? TChildPlay::Wait : found->second;
}

// The memory the process holds (VmRSS), in KiB.
// The process's resident memory now (VmRSS) or at its peak so far (VmHWM), KiB.
inline qint64 ResidentKiB(const QByteArray &field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Answers the game child's dialogs as the play asks, every 20 ms: a message box is told to the
// parent ("box:" and its first line) and answered with OK.
inline void AnswerChildDialogs(TForm_Gemino *window, TChildPlay play)
{
    auto *poll = new QTimer(qApp);
    auto saveTried = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [window, play, saveTried] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            Tell("box:" + box->text().section(QLatin1Char('\n'), 0, 0).toUtf8());
            box->button(QMessageBox::Ok)->click();
        } else if (modal && modal->objectName() == QLatin1String("TForm_Setup")
                   && (play == TChildPlay::Win || play == TChildPlay::WinAndStay)) {
            modal->findChild<QComboBox *>(QStringLiteral("ComboBox_PicSet"))->setCurrentIndex(2);
            modal->findChild<QPushButton *>(QStringLiteral("Button_OK"))->click();
        } else if (modal && modal->objectName() == QLatin1String("TForm_StatistDLG")) {
            if (*saveTried) {
                Tell("result dialog open after the save");
                modal->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click();
                return;
            }
            *saveTried = true;
            modal->findChild<QLineEdit *>(QStringLiteral("Edit_Name"))->setText(QStringLiteral("Eva"));
            // Queued: an error box the save shows is answered by a later round of this poll.
            QMetaObject::invokeMethod(modal->findChild<QPushButton *>(QStringLiteral("Button_Save")), &QPushButton::click,
                                      Qt::QueuedConnection);
        } else if (modal && modal->objectName() == QLatin1String("TForm_Statist")) {
            Tell("list rows:" + QByteArray::number(modal->findChild<QAbstractItemView *>()->model()->rowCount()));
            Tell("memory with the list:" + QByteArray::number(ResidentKiB()));
            Tell("peak with the list:" + QByteArray::number(ResidentKiB("VmHWM:")));
            modal->findChild<QPushButton *>(QStringLiteral("Button_OK"))->click();
            // Once the list is freed.
            QTimer::singleShot(0, window, [window] {
                Tell("memory after the list:" + QByteArray::number(ResidentKiB()));
                window->TB_CloseClick();
            });
        } else if (!modal && *saveTried) {
            *saveTried = false;
            if (play == TChildPlay::WinAndStay)
                Tell("result kept");
            else
                QTimer::singleShot(0, window, [window] { window->TB_CloseClick(); });
        }
    });
    poll->start(20);
}

// Wins the dealt game card by card, as a player who knows the layout would; the clock's next tick
// ends it and opens the result dialog.
inline void WinGame(TForm_Gemino *w)
{
    auto turn = [w](int I) {
        QTest::mousePress(w->MemImageAt(I), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(w->MemImageAt(I), Qt::LeftButton, {}, QPoint(100, 100));
    };
    for (int I = 1; I <= MemCount; ++I) {
        if (w->Board().MemRec(I).State == TMemState::Found)
            continue;
        turn(I);
        for (int J = I + 1; J <= MemCount; ++J) {
            if (w->Board().MemRec(J).Number == w->Board().MemRec(I).Number) {
                turn(J);
                break;
            }
        }
    }
}

// The game as the program runs it, with the game's own application object (its signal
// dispositions and standard descriptors), telling the parent "ready" once its window is up.
inline int RunGameChild(int &argc, char **argv, TChildPlay play)
{
    TApplication app(argc, argv);
    QTimer::singleShot(0, [play] {
        auto *window = qobject_cast<TForm_Gemino *>(QApplication::topLevelWidgets().value(0));
        if (!window)
            return;
        AnswerChildDialogs(window, play);
        switch (play) {
        case TChildPlay::SetupOpen:
            // Tells from inside the dialog's own event loop.
            QTimer::singleShot(0, [] {
                if (QApplication::activeModalWidget())
                    Tell("ready");
            });
            window->TB_SetupClick();
            return;
        case TChildPlay::Win:
        case TChildPlay::WinAndStay:
            Tell("ready");
            window->TB_SetupClick();
            WinGame(window);
            return;
        case TChildPlay::Ende:
            Tell("ready");
            window->TB_CloseClick();
            return;
        case TChildPlay::Statistik:
            Tell("ready");
            window->ToolButton6Click();
            return;
        case TChildPlay::Warn:
            Tell("ready");
            qCWarning(lcGemino, "a warning on standard error, which nobody may be reading");
            Tell("warned");
            return;
        case TChildPlay::Where:
            Tell(QFile::exists(window->Paths().AppPath + QStringLiteral("down.wav")) ? "cues found" : "cues missing");
            Tell("ready");
            return;
        case TChildPlay::Presses: {
            auto *input = new QSocketNotifier(0, QSocketNotifier::Read, window);
            QObject::connect(input, &QSocketNotifier::activated, window, [window] {
                static int card = 0;
                char line[64];
                if (!std::fgets(line, sizeof line, stdin))
                    return;
                ++card;
                window->MemImageMouseDown(card);
                window->MemImageMouseUp();
                Tell("pressed " + QByteArray::number(card));
            });
            Tell("ready");
            return;
        }
        case TChildPlay::Wait:
            Tell("ready");
            return;
        }
    });
    return RunGame();
}

// A game saving its result into the statistics file, as "Speichern" does; tells "saved" or the error.
inline int AppendResultChild(const char *file)
{
    try {
        AppendStatistRec(QString::fromLocal8Bit(file), Record(QStringLiteral("Neu"), QStringLiteral("02.03.2024"),
                                                              QStringLiteral("01:02"), QStringLiteral("Formen")));
        std::puts("saved");
    } catch (const EGeminoError &e) {
        std::puts(e.what());
    }
    return 0;
}

// A game deleting all results, as the list's delete command does; tells "deleted" or the error.
inline int DeleteResultsChild(const char *file)
{
    try {
        std::puts(DeleteStatistFile(QString::fromLocal8Bit(file)).value_or(false) ? "deleted" : "not deleted");
    } catch (const EGeminoError &e) {
        std::puts(e.what());
    }
    return 0;
}

inline const TSettings SavedA{2, 2, false, QStringLiteral("Anna")};
inline const TSettings SavedB{3, 1, true, QStringLiteral("Bernd Beispiel")};

// The child: saves the two states in turn with the game's atomic rewrite, telling the parent
// after each complete save. Both are prepared once, so the loop spends its time saving.
inline int RunSaveLoop(const QString &path)
{
    TIniFile a(path), b(path);
    WriteSettings(a, SavedA);
    WriteSettings(b, SavedB);
    for (unsigned i = 0;; ++i) {
        (i % 2 ? b : a).UpdateFile();
        std::fputc('s', stdout);
        std::fflush(stdout);
    }
}

// The child of a game ending beside another: reads the settings file as the game does at its
// start, takes `which` ("a" or "b") of the two states, tells "ready" and saves once the parent
// sends a line, telling "saved" or the error.
constexpr char SaveOnceArg[] = "--save-settings-once";

inline int RunSaveOnce(const QString &path, const char *which)
{
    TIniFile ini(path);
    WriteSettings(ini, std::strcmp(which, "a") == 0 ? SavedA : SavedB);
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    try {
        ini.UpdateFile();
        std::puts("saved");
    } catch (const EGeminoError &e) {
        std::puts(e.what());
    }
    return 0;
}

// A path of a settings file of 4,093 bytes (one NUL and two bytes short of the longest path)
// under top: "Gemino Game/geminogame.ini" in folders of long names.
inline QString LongestSettingsPath(const QString &top)
{
    const QByteArray tail = "/Gemino Game/geminogame.ini";
    QByteArray dir = QFile::encodeName(top);
    while (4093 - dir.size() - tail.size() > 201)
        dir += '/' + QByteArray(150, 'd');
    dir += '/' + QByteArray(4093 - dir.size() - tail.size() - 1, 'e');
    return QFile::decodeName(dir + tail);
}

// A settings file that takes many writes to save (64 KB): the game's keys and a section of long
// lines that some other tool keeps beside them.
inline QByteArray SizableSettings()
{
    QByteArray text = "[SETUP]\r\nPicSet=1\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=Initial\r\n\r\n[Notes]\r\n";
    for (int i = 0; i < 16; ++i)
        text += "Note" + QByteArray::number(i) + '=' + QByteArray(4 * 1024, char('a' + i)) + "\r\n";
    return text;
}

// A normal board dealt with the default settings: every card shows its back.
inline void VerifyDefaultBoard(TForm_Gemino *w)
{
    QCOMPARE(w->Settings(), TSettings());
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY(!w->MemImageAt(I)->Picture()->IsEmpty());
}

// Deterministic bytes that are not a settings or statistics file.
inline QByteArray Garbage(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

inline const auto ReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;
inline const auto WritableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
    | QFile::ReadOther | QFile::WriteOther;

// Lets "nobody" through the directories of a fixture's configuration home.
inline void OpenForEveryone(const QString &dir)
{
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Records the text of the next message box and answers it with OK. Where no box is expected, the
// watch covers only what runs until Settle(), so it cannot take a later test's box.
class TBoxSeen
{
public:
    enum TExpect { BoxExpected, NoBoxExpected };
    explicit TBoxSeen(TExpect expect = BoxExpected)
        : FSeen(std::make_shared<TSeen>()),
          FAnswer(
              [seen = FSeen](QWidget *w) {
                  auto *box = qobject_cast<QMessageBox *>(w);
                  if (!box) {
                      seen->Text = QStringLiteral("<not a message box>");
                      w->close();
                      return;
                  }
                  seen->ObjectName = box->objectName();
                  seen->Text = box->text();
                  box->button(QMessageBox::Ok)->click();
              },
              expect == BoxExpected ? 5000 : 0)
    {
    }
    // Ends the watch: its pending look runs now.
    void Settle() { QCoreApplication::processEvents(); }
    bool Answered() const { return FAnswer.Answered(); }
    const QString &ObjectName() const { return FSeen->ObjectName; }
    const QString &Text() const { return FSeen->Text; }

private:
    struct TSeen
    {
        QString ObjectName, Text;
    };
    std::shared_ptr<TSeen> FSeen;
    TModalAnswer FAnswer;
};

// Picks picture set `picSet` in the setup dialog as a player does and answers the error box that
// the save of the changed settings shows at OK; the box's text, empty when none came.
inline QString ChoosePicSetSeeingBox(TGameFixture &f, int picSet)
{
    std::shared_ptr<TBoxSeen> box;
    TModalAnswer answer([&box, picSet](QWidget *dlg) {
        dlg->findChild<QComboBox *>(QStringLiteral("ComboBox_PicSet"))->setCurrentIndex(picSet);
        box = std::make_shared<TBoxSeen>();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Button_OK")), Qt::LeftButton);
    });
    f.Window->TB_SetupClick();
    return answer.Answered() && box && box->Answered() ? box->Text() : QString();
}

// This test program and its cues copied into `folder` (down.wav replaced by `downWav` when given):
// a program that runs where the build tree cannot be reached (a clone under /root run as nobody,
// or a home covered by another folder). The test program needs nothing else of the build tree.
inline bool CopyProgramInto(const QByteArray &folder, const QByteArray &downWav = QByteArray())
{
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QByteArray program = FaultsProgramName();
    for (const char *name : {program.constData(), "down.wav", "set.wav", "final.wav"}) {
        QFile from(here + QLatin1String(name));
        if (!from.open(QIODevice::ReadOnly))
            return false;
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
        QFile to;
        if (fd < 0 || !to.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return false;
        const QByteArray bytes = std::strcmp(name, "down.wav") == 0 && !downWav.isNull() ? downWav : from.readAll();
        if (to.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// A folder named "café" in Latin-1 (the byte E9, not UTF-8) under a temporary folder, removed by
// its bytes at the end: QTemporaryDir cannot name what lies under a name that is not UTF-8.
class TLatin1Folder
{
    QTemporaryDir FTop;

public:
    const QByteArray Path;

    TLatin1Folder() : Path(QFile::encodeName(FTop.path()) + "/caf\xE9") { FMade = ::mkdir(Path.constData(), 0755) == 0; }
    ~TLatin1Folder()
    {
        nftw(Path.constData(), [](const char *name, const struct stat *, int, FTW *) { return ::remove(name); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    bool Made() const { return FMade; }
    QString Top() const { return FTop.path(); }
    // This test program and its cues copied into the folder, started through a link "run" beside
    // the folder whose name is UTF-8 (the game resolves links to its real folder); the link's
    // path, or empty when a copy failed.
    QString CopyProgram(const QByteArray &downWav = QByteArray()) const
    {
        if (!CopyProgramInto(Path, downWav))
            return QString();
        const QString link = FTop.filePath(QStringLiteral("run"));
        if (::symlink((Path + '/' + FaultsProgramName()).constData(), QFile::encodeName(link).constData()) != 0)
            return QString();
        return link;
    }

private:
    bool FMade = false;
};

// Runs the test program as the child its arguments ask for; nothing when it is no child.
inline std::optional<int> RunFaultChild(int &argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], SaveLoopArg) == 0)
        return RunSaveLoop(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], SaveOnceArg) == 0)
        return RunSaveOnce(QString::fromLocal8Bit(argv[2]), argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--append-result") == 0)
        return AppendResultChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--delete-results") == 0)
        return DeleteResultsChild(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv, ChildPlay(argc >= 3 ? argv[2] : nullptr));
    return std::nullopt;
}

// The main of a fault test program: a child when asked, else the tests of T under the game's own
// application object.
template <typename T>
int RunFaultTests(int argc, char **argv)
{
    if (const auto child = RunFaultChild(argc, argv))
        return *child;
    int result;
    {
        TApplication app(argc, argv);
        T test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    return result;
}
