// Faults a player may meet on disk, made real and each checked for what the player is told and
// what is left on disk: a settings save killed midway, a full disk (a small tmpfs) and unreadable,
// oversized or special settings files at the window, a configuration directory that cannot be
// made or is read-only, damaged settings files read and rewritten by the window, damaged
// statistics files in the list, and cue files that cannot be played.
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

namespace {

// The test binary re-runs itself with this argument to become a process that saves the settings
// file over and over until it is killed.
constexpr char SaveLoopArg[] = "--save-settings-loop";

// ... or to become the game (RunGameArg, game_child.h), with the setup dialog open when asked.

// Settings with values the game corrects and text it normalises, so that a save shows in the bytes.
const QByteArray SessionIni("; kept\n[setup]\nPicSet=3\nDeckPage=7\nSoundOn=0\n[STATE]\n  Player = Eva  \n[Other]\nx=1\n");

// What the game child does once its window is up, as a player would.
enum class TChildPlay {
    Wait,      // nothing: the parent ends it with a signal
    SetupOpen, // opens the setup dialog and leaves it open
    Ende,      // clicks "Ende"
    Win,       // picks "Animation" in the setup dialog, wins a game, saves the result as "Eva",
               // cancels the result dialog when the save failed, then clicks "Ende"
    Statistik, // clicks "Statistik", closes the list with "OK", then clicks "Ende"
    Warn,      // writes a warning in the game's log category, then waits
    Where,     // tells whether the cue files are found through the program's folder, then waits
    Presses,   // for each line it reads, presses and releases the next card and tells "pressed N"
};

TChildPlay ChildPlay(const char *name)
{
    static const std::map<std::string_view, TChildPlay> plays{
        {"setup", TChildPlay::SetupOpen}, {"ende", TChildPlay::Ende}, {"win", TChildPlay::Win},
        {"statistik", TChildPlay::Statistik}, {"warn", TChildPlay::Warn}, {"where", TChildPlay::Where},
        {"presses", TChildPlay::Presses}};
    const auto found = name ? plays.find(name) : plays.end();
    return found == plays.end() ? TChildPlay::Wait : found->second;
}

// The memory the process holds (VmRSS), in KiB.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Answers the game child's dialogs as the play asks, every 20 ms: a message box is told to the
// parent ("box:" and its first line) and answered with OK.
void AnswerChildDialogs(TForm_Gemino *window, TChildPlay play)
{
    auto *poll = new QTimer(qApp);
    auto saveTried = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [window, play, saveTried] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            Tell("box:" + box->text().section(QLatin1Char('\n'), 0, 0).toUtf8());
            box->button(QMessageBox::Ok)->click();
        } else if (modal && modal->objectName() == QLatin1String("TForm_Setup") && play == TChildPlay::Win) {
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
            modal->findChild<QPushButton *>(QStringLiteral("Button_OK"))->click();
            // Once the list is freed.
            QTimer::singleShot(0, window, [window] {
                Tell("memory after the list:" + QByteArray::number(ResidentKiB()));
                window->TB_CloseClick();
            });
        } else if (!modal && *saveTried) {
            *saveTried = false;
            QTimer::singleShot(0, window, [window] { window->TB_CloseClick(); });
        }
    });
    poll->start(20);
}

// Wins the dealt game card by card, as a player who knows the layout would; the clock's next tick
// ends it and opens the result dialog.
void WinGame(TForm_Gemino *w)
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
int RunGameChild(int &argc, char **argv, TChildPlay play)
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
int AppendResultChild(const char *file)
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
int DeleteResultsChild(const char *file)
{
    try {
        std::puts(DeleteStatistFile(QString::fromLocal8Bit(file)).value_or(false) ? "deleted" : "not deleted");
    } catch (const EGeminoError &e) {
        std::puts(e.what());
    }
    return 0;
}

const TSettings SavedA{2, 2, false, QStringLiteral("Anna")};
const TSettings SavedB{3, 1, true, QStringLiteral("Bernd Beispiel")};

// The child: saves the two states in turn with the game's atomic rewrite, telling the parent
// after each complete save. Both are prepared once, so the loop spends its time saving.
int RunSaveLoop(const QString &path)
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

// A settings file that takes many writes to save (64 KB): the game's keys and a section of long
// lines that some other tool keeps beside them.
QByteArray SizableSettings()
{
    QByteArray text = "[SETUP]\r\nPicSet=1\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=Initial\r\n\r\n[Notes]\r\n";
    for (int i = 0; i < 16; ++i)
        text += "Note" + QByteArray::number(i) + '=' + QByteArray(4 * 1024, char('a' + i)) + "\r\n";
    return text;
}

// A normal board dealt with the default settings: every card shows its back.
void VerifyDefaultBoard(TForm_Gemino *w)
{
    QCOMPARE(w->Settings(), TSettings());
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY(!w->MemImageAt(I)->Picture()->IsEmpty());
}

// Deterministic bytes that are not a settings or statistics file.
QByteArray Garbage(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

const auto ReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;
const auto WritableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
    | QFile::ReadOther | QFile::WriteOther;

// Lets "nobody" through the directories of a fixture's configuration home.
void OpenForEveryone(const QString &dir)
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

// This test program and its cues copied into `folder` (down.wav replaced by `downWav` when given):
// a program that runs where the build tree cannot be reached (a clone under /root run as nobody,
// or a home covered by another folder). The test program needs nothing else of the build tree.
bool CopyProgramInto(const QByteArray &folder, const QByteArray &downWav = QByteArray())
{
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    for (const char *name : {"tst_faults", "down.wav", "set.wav", "final.wav"}) {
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
        if (::symlink((Path + "/tst_faults").constData(), QFile::encodeName(link).constData()) != 0)
            return QString();
        return link;
    }

private:
    bool FMade = false;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FEnvironment = QProcess::systemEnvironment(); }
    void cleanup()
    {
        QVERIFY(!QApplication::activeModalWidget());
        // What a test sets up for a child is the child's alone.
        QCOMPARE(QProcess::systemEnvironment(), FEnvironment);
    }

    void settingsSaveKilledLeavesOldOrNewFile();
    void sessionEndSavesLikeEnde_data();
    void sessionEndSavesLikeEnde();
    void diskFullAtExitKeepsPreviousSettings_data();
    void diskFullAtExitKeepsPreviousSettings();
    void settingsWithoutReadPermissionReportedAndKept();
    void unusableSettingsFileStartsAFullGameAndIsKept_data();
    void unusableSettingsFileStartsAFullGameAndIsKept();
    void readOnlyConfigDirWithWritableFileStillSaves();
    void playerNameBytesSurviveARun();
    void configDirThatCannotBeCreatedReportedAtExit();
    void damagedSettingsReadAsDefaultsAndRewritten_data();
    void damagedSettingsReadAsDefaultsAndRewritten();
    void damagedStatisticsListedWithoutHarm_data();
    void damagedStatisticsListedWithoutHarm();
    void unplayableCueIsSilentAndNeverBlocks_data();
    void unplayableCueIsSilentAndNeverBlocks();
    void cueOnStalledStorageHoldsUpNothing();
    void soundThreadThatCannotStartLeavesSignalsOn();
    void cueMessagesSayWhatAndWhere_data();
    void cueMessagesSayWhatAndWhere();
    void fileSizeLimitReportedWithoutEndingTheGame_data();
    void fileSizeLimitReportedWithoutEndingTheGame();
    void foreignLockWaitedForBriefly_data();
    void foreignLockWaitedForBriefly();
    void resultOfAWaitingSaveLandsInTheFileAtItsName();
    void deleteWaitsForTheLock_data();
    void deleteWaitsForTheLock();
    void inPlaceRewriteOnAFullDiskKeepsTheOldFile();
    void inPlaceRewriteKilledNeverLeavesAnEmptyFile();
    void settingsNeverWrittenBeyondWhatIsRead();
    void unsearchableConfigFolderReported();
    void strayTemporaryOfAKilledSaveRemoved();
    void brokenStandardStreamsDoNotStopTheGame_data();
    void brokenStandardStreamsDoNotStopTheGame();
    void homeFromThePasswordDatabase();
    void failedSyncKeepsTheOldSettings();
    void settingsAtTheLongestPathSavedAgain_data();
    void settingsAtTheLongestPathSavedAgain();
    void foldersWhoseNamesAreNotUtf8_data();
    void foldersWhoseNamesAreNotUtf8();
    void hugeStatisticsUnderAnAddressSpaceLimit_data();
    void hugeStatisticsUnderAnAddressSpaceLimit();

private:
    QStringList FEnvironment;
};

void TestFaults::settingsSaveKilledLeavesOldOrNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("geminogame.ini"));
    WriteAll(path, SizableSettings());
    // The only two contents that a save of either state can leave.
    TIniFile a(path), b(path);
    WriteSettings(a, SavedA);
    WriteSettings(b, SavedB);
    const QByteArray afterA = a.Serialized(), afterB = b.Serialized();
    QVERIFY(afterA != afterB);

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill delays from seed %u", seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 16; ++round) {
        QProcess saver;
        saver.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(SaveLoopArg), path});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        QVERIFY2(saver.waitForReadyRead(60000), "the saving process never finished a save");
        // Somewhere in the many saves that follow: opening, writing, syncing or renaming.
        QThread::usleep(random.bounded(50000));
        saver.kill();
        QVERIFY(saver.waitForFinished(60000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        QVERIFY2(saver.readAllStandardError().isEmpty(), "the saving process failed by itself");

        const QByteArray left = ReadAll(path);
        QVERIFY2(left == afterA || left == afterB,
                 qPrintable(QStringLiteral("round %1 left %2 bytes that are neither save").arg(round).arg(left.size())));
    }
}

// The session ends under the running game, by a signal or with its X server (then Qt ends the
// process from inside its event loop): the settings are written as "Ende" writes them.
// `signal` 0 is the X server's end, after which Qt ends the process with exit code 1.
void TestFaults::sessionEndSavesLikeEnde_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("setupOpen");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << SIGTERM << 1 << false << 0;
    QTest::newRow("SIGHUP") << SIGHUP << 1 << false << 0;
    QTest::newRow("SIGINT") << SIGINT << 1 << false << 0;
    QTest::newRow("SIGTERM twice") << SIGTERM << 2 << false << 0;
    QTest::newRow("SIGTERM with the setup dialog open") << SIGTERM << 1 << true << 0;
    QTest::newRow("SIGHUP then SIGTERM with the setup dialog open") << SIGHUP << 2 << true << 0;
    QTest::newRow("the X server ends") << 0 << 1 << false << 1;
}

void TestFaults::sessionEndSavesLikeEnde()
{
    QFETCH(int, signal);
    QFETCH(int, count);
    QFETCH(bool, setupOpen);
    QFETCH(int, exitCode);
    const QByteArray ini = SessionIni;
    const QByteArray byEnde = IniWrittenByEnde(ini);
    QVERIFY(byEnde != ini);

    QTemporaryDir home;
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).path()));
    WriteAll(iniPath, ini);
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    std::optional<TXServer> server;
    if (signal == 0) {
        if (!TXServer::Installed())
            QSKIP("no Xvfb on this machine");
        server.emplace();
        QVERIFY2(!server->Display().isEmpty(), "Xvfb did not start");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server->Display());
    }
    game.setProcessEnvironment(env);
    QStringList args{QString::fromLatin1(RunGameArg)};
    if (setupOpen)
        args << QStringLiteral("setup");
    game.start(QCoreApplication::applicationFilePath(), args);
    QVERIFY2(game.waitForStarted(), qPrintable(game.errorString()));
    QVERIFY2(game.waitForReadyRead(20000), "the game never came up");
    QCOMPARE(ReadAll(iniPath), ini); // nothing written while it runs
    if (signal == 0) {
        QVERIFY(server->Stop());
    } else {
        ::kill(static_cast<pid_t>(game.processId()), signal);
        if (count > 1)
            ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    }
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), exitCode);
    QCOMPARE(ReadAll(iniPath), byEnde);
    // The save left nothing beside the file.
    QCOMPARE(QDir(QFileInfo(iniPath).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

void TestFaults::diskFullAtExitKeepsPreviousSettings_data()
{
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<int>("pagesLeft");
    const QByteArray small = "[SETUP]\r\nPicSet=2\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=Anna\r\n";
    QByteArray large = small + "\r\n[Notes]\r\n";
    for (int i = 0; i < 9; ++i)
        large += "Note" + QByteArray::number(i) + '=' + QByteArray(1000, char('a' + i)) + "\r\n";
    QTest::newRow("no space left") << small << 0;
    QTest::newRow("one page left for a three-page file") << large << 1;
}

void TestFaults::diskFullAtExitKeepsPreviousSettings()
{
    QFETCH(QByteArray, previous);
    QFETCH(int, pagesLeft);
    TGameFixture f;
    TSmallTmpfs disk(f.ConfigHome.path(), 16);
    if (!disk.Mounted())
        QSKIP("a tmpfs can only be mounted as root; tst_inifile fills the disk with a file size limit");
    f.WriteIni(previous);
    f.Create();
    // A change of this run that the full disk will cost.
    f.ChoosePicSet(3);
    QVERIFY(disk.FillUp(pagesLeft));
    TBoxSeen box;
    f.Window.reset();
    QVERIFY(box.Answered());
    QCOMPARE(box.ObjectName(), QStringLiteral("ErrorBox"));
    QVERIFY2(box.Text().startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(box.Text()));
    QCOMPARE(ReadAll(f.IniPath()), previous);
    QCOMPARE(f.ConfigFiles(), QStringList{QStringLiteral("geminogame.ini")});
}

void TestFaults::settingsWithoutReadPermissionReportedAndKept()
{
    TGameFixture f;
    const QByteArray stored = "[SETUP]\r\nPicSet=2\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=Anna\r\n";
    f.WriteIni(stored);
    QVERIFY(QFile::setPermissions(f.IniPath(), QFile::WriteOwner));
    OpenForEveryone(f.ConfigHome.path());
    OpenForEveryone(f.ConfigDir());
    const QString unableToOpen = QStringLiteral("Unable to open file \"%1\".\n\n").arg(f.IniPath());
    {
        TUnprivileged unprivileged;
        if (!unprivileged.Active())
            QSKIP("cannot leave root here, so file permissions cannot be tested");
        TBoxSeen atStart;
        TForm_Gemino *w = f.Create();
        QVERIFY(atStart.Answered());
        QVERIFY2(atStart.Text().startsWith(unableToOpen), qPrintable(atStart.Text()));
        VerifyDefaultBoard(w);
        if (QTest::currentTestFailed())
            return;

        // What could not be read is not overwritten at exit either.
        TBoxSeen atExit;
        f.Window.reset();
        QVERIFY(atExit.Answered());
        QVERIFY2(atExit.Text().startsWith(unableToOpen), qPrintable(atExit.Text()));
    }
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(f.IniPath()).permissions() & modeBits, QFile::WriteOwner);
    // The bytes last: an owner who is not root reads them only with the permission given back.
    QVERIFY(QFile::setPermissions(f.IniPath(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(ReadAll(f.IniPath()), stored);
}

// A settings file that cannot be read as one: reported, the game starts with a full board and
// both file paths, "Neu" deals, and the file is left as it was at exit.
void TestFaults::unusableSettingsFileStartsAFullGameAndIsKept_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a character device") << QStringLiteral("device link");
    QTest::newRow("sparse file of 64 GiB") << QStringLiteral("64 GiB");
}

void TestFaults::unusableSettingsFileStartsAFullGameAndIsKept()
{
    QFETCH(QString, fault);
    TGameFixture f;
    QVERIFY(QDir().mkpath(f.ConfigDir()));
    const QString node = f.ConfigHome.filePath(QStringLiteral("node"));
    if (fault == QLatin1String("fifo")) {
        QVERIFY(MakeSpecialNode(TSpecialNode::Fifo, f.IniPath()));
    } else if (fault == QLatin1String("device link")) {
        if (!MakeSpecialNode(TSpecialNode::CharDevice, node))
            QSKIP("only root makes device nodes; the FIFO row stands in");
        QVERIFY(QFile::link(node, f.IniPath()));
    } else {
        f.WriteIni("[SETUP]\r\nPicSet=2\r\n");
        QVERIFY(QFile::resize(f.IniPath(), qint64(64) << 30));
    }
    const mode_t type = NodeType(f.IniPath());
    const QString unableToOpen = QStringLiteral("Unable to open file \"%1\".\n\n").arg(f.IniPath());

    TBoxSeen atStart;
    TForm_Gemino *w = f.Create();
    QVERIFY(atStart.Answered());
    QVERIFY2(atStart.Text().startsWith(unableToOpen), qPrintable(atStart.Text()));
    VerifyDefaultBoard(w);
    QTest::mouseClick(Child<QToolButton>(w, "TB_New"), Qt::LeftButton);
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY(w->Board().MemRec(I).Number >= 1 && w->Board().MemRec(I).Number <= 10);
    VerifyDefaultBoard(w);
    if (QTest::currentTestFailed())
        return;

    TBoxSeen atExit;
    f.Window.reset();
    QVERIFY(atExit.Answered());
    QVERIFY2(atExit.Text().startsWith(unableToOpen), qPrintable(atExit.Text()));
    QCOMPARE(NodeType(f.IniPath()), type);
    if (fault == QLatin1String("device link"))
        QCOMPARE(NodeType(node), mode_t(S_IFCHR));
    if (fault == QLatin1String("64 GiB"))
        QCOMPARE(QFileInfo(f.IniPath()).size(), qint64(64) << 30);
}

// The directory takes no temporary file, but the file itself is writable: it is rewritten in
// place, shorter than before, with no tail of the old content left.
void TestFaults::readOnlyConfigDirWithWritableFileStillSaves()
{
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nPicSet = 2\r\nDeckPage = 2\r\nSoundOn = 0\r\n\r\n\r\n[STATE]\r\nPlayer = Anna\r\n");
    QVERIFY(QFile::setPermissions(f.IniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                   | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    OpenForEveryone(f.ConfigHome.path());
    QVERIFY(QFile::setPermissions(f.ConfigDir(), ReadOnlyFolder));
    // Its owner removes the folder's content at the end only with write permission back.
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(f.ConfigDir(), ReadOnlyFolder | QFile::WriteOwner); });
    {
        TUnprivileged unprivileged;
        if (!unprivileged.Active())
            QSKIP("cannot leave root here, so directory permissions cannot be tested");
        f.Create();
        f.ChoosePicSet(3);
        TBoxSeen box(TBoxSeen::NoBoxExpected);
        f.Window.reset();
        box.Settle();
        QVERIFY2(!box.Answered(), qPrintable(box.Text()));
    }
    QCOMPARE(ReadAll(f.IniPath()),
             QByteArray("[SETUP]\r\nPicSet=3\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=Anna\r\n"));
    QCOMPARE(f.ConfigFiles(), QStringList{QStringLiteral("geminogame.ini")});
}

// A name written by some other tool in another encoding comes back byte for byte after a run.
void TestFaults::playerNameBytesSurviveARun()
{
    TGameFixture f;
    const QByteArray stored = "[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=J\xF6rg \xC3\xA4\x80\r\n";
    f.WriteIni(stored);
    TBoxSeen box(TBoxSeen::NoBoxExpected);
    f.Create();
    f.Window.reset();
    box.Settle();
    QVERIFY2(!box.Answered(), qPrintable(box.Text()));
    QCOMPARE(ReadAll(f.IniPath()), stored);
}

void TestFaults::configDirThatCannotBeCreatedReportedAtExit()
{
    TGameFixture f;
    // The configuration home exists but lets nobody add to it, its owner included (root passes
    // by any mode, so there the game runs as "nobody").
    QVERIFY(QFile::setPermissions(f.ConfigHome.path(), ReadOnlyFolder));
    {
        TUnprivileged unprivileged;
        if (!unprivileged.Active())
            QSKIP("cannot leave root here, so directory permissions cannot be tested");
        f.Create();
        TBoxSeen atExit;
        f.Window.reset();
        QVERIFY(atExit.Answered());
        QVERIFY2(atExit.Text().startsWith(QStringLiteral("Could not create directory \"%1\".\n\n")
                                            .arg(f.ConfigDir().chopped(1))),
                 qPrintable(atExit.Text()));
    }
    QCOMPARE(QDir(f.ConfigHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestFaults::damagedSettingsReadAsDefaultsAndRewritten_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("rewritten"); // empty: any normalised file with the defaults
    const QByteArray fresh = "[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n";
    QTest::newRow("garbage") << Garbage(64 * 1024, 7) << QByteArray();
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << fresh;
    QTest::newRow("one 1 MB line, just under the size limit") << QByteArray(1000 * 1000, 'x') << fresh;
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << "\xEF\xBB\xBF" + fresh;
}

void TestFaults::damagedSettingsReadAsDefaultsAndRewritten()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, rewritten);
    TGameFixture f;
    f.WriteIni(stored);
    TBoxSeen box(TBoxSeen::NoBoxExpected);
    TForm_Gemino *w = f.Create();
    VerifyDefaultBoard(w);
    if (QTest::currentTestFailed())
        return;
    f.Window.reset();
    box.Settle();
    QVERIFY2(!box.Answered(), qPrintable(box.Text()));

    const QByteArray written = ReadAll(f.IniPath());
    if (!rewritten.isEmpty())
        QCOMPARE(written, rewritten);
    // Normalised: every line ends in CR LF, and reading and writing it again changes nothing.
    const qsizetype lines = written.count("\r\n");
    QCOMPARE(written.count('\r'), lines);
    QCOMPARE(written.count('\n'), lines);
    const TIniFile reread(f.IniPath());
    QCOMPARE(reread.Serialized(), written);
    QCOMPARE(reread.ReadInteger(QStringLiteral("SETUP"), QStringLiteral("PicSet"), -5), 0);
    QCOMPARE(reread.ReadInteger(QStringLiteral("SETUP"), QStringLiteral("DeckPage"), -5), 1);
    QCOMPARE(reread.ReadString(QStringLiteral("SETUP"), QStringLiteral("SoundOn"), QString()), QStringLiteral("1"));
    QCOMPARE(reread.ReadString(QStringLiteral("STATE"), QStringLiteral("Player"), QStringLiteral("?")), QString());
}

void TestFaults::damagedStatisticsListedWithoutHarm_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstRow"); // empty: not checked
    QTest::addColumn<QString>("lastRow");  // empty: not checked
    QTest::addColumn<bool>("readError");

    QTest::newRow("0 bytes") << QByteArray() << 0 << QString() << QString() << false;

    QByteArray many;
    many.reserve(100000 * 50);
    for (int i = 1; i <= 100000; ++i)
        many += Bytes(Record(QString::number(i), QStringLiteral("01.02.2024"), QStringLiteral("%1:00").arg(i % 100, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Fotos")));
    QTest::newRow("100,000 records") << many << 100000 << QStringLiteral("1|01.02.2024|01:00|Fotos")
                                     << QStringLiteral("100000|01.02.2024|00:00|Fotos") << false;

    QTest::newRow("garbage") << Garbage(10017, 11) << 200 << QString() << QString() << true;

    // Length bytes of an older or foreign writer, all above their field's capacity.
    QByteArray over = Bytes(Record(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("31.12.2024"),
                                  QStringLiteral("123:45"), QStringLiteral("Animation!")));
    over[0] = char(255);
    over[21] = char(11);
    over[32] = char(200);
    over[39] = char(21);
    // The second record: every byte 0xFF, so every length is 255 and no byte is text.
    const QString unreadable = QString(20, QChar(0xFFFD)) + '|' + QString(10, QChar(0xFFFD)) + '|'
        + QString(6, QChar(0xFFFD)) + '|' + QString(10, QChar(0xFFFD));
    QTest::newRow("length bytes above capacity")
        << over + QByteArray(50, char(0xFF)) << 2 << QStringLiteral("ABCDEFGHIJKLMNOPQRST|31.12.2024|123:45|Animation!")
        << unreadable << false;
}

void TestFaults::damagedStatisticsListedWithoutHarm()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    QFETCH(QString, firstRow);
    QFETCH(QString, lastRow);
    QFETCH(bool, readError);
    QTemporaryDir dir;
    const QString StatistFile = dir.filePath(QStringLiteral("Gemino Game/statistic.dat"));
    WriteAll(StatistFile, content);
    const QDateTime modified = QFileInfo(StatistFile).lastModified();

    TBoxSeen box(readError ? TBoxSeen::BoxExpected : TBoxSeen::NoBoxExpected);
    TForm_Statist dlg(nullptr, StatistFile);
    box.Settle();
    QCOMPARE(box.Answered(), readError);
    if (readError) {
        QCOMPARE(box.ObjectName(), QStringLiteral("ErrorBox"));
        QVERIFY2(box.Text().startsWith(QStringLiteral("Stream read error.\n\n")), qPrintable(box.Text()));
    }
    const QStringList listed = Rows(&dlg);
    QCOMPARE(listed.size(), rows);
    if (!firstRow.isEmpty())
        QCOMPARE(listed.first(), firstRow);
    if (!lastRow.isEmpty())
        QCOMPARE(listed.last(), lastRow);

    QCOMPARE(ReadAll(StatistFile), content);
    QCOMPARE(QFileInfo(StatistFile).lastModified(), modified);
}

void TestFaults::unplayableCueIsSilentAndNeverBlocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QFile real(QStringLiteral(GEMINO_SOURCE_DIR "/resources/sounds/set.wav"));
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray wave = real.readAll();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in its samples") << wave.first(wave.size() / 2);
    QTest::newRow("cut in its header") << wave.first(30);
    QTest::newRow("no samples") << wave.first(40) + QByteArray(4, '\0');
    QTest::newRow("garbage") << Garbage(4096, 3);
}

// An unplayable "set.wav" beside a good "down.wav", through the real sound back-end: the match is
// silent, the presses after it return at once, and the fault is noted once.
void TestFaults::unplayableCueIsSilentAndNeverBlocks()
{
    QFETCH(QByteArray, content);
    QTemporaryDir cues;
    QVERIFY(QFile::copy(QStringLiteral(GEMINO_SOURCE_DIR "/resources/sounds/down.wav"),
                        cues.filePath(QStringLiteral("down.wav"))));
    WriteAll(cues.filePath(QStringLiteral("set.wav")), content);
    TGameFixture f;
    TAppPaths paths = f.Paths();
    paths.AppPath = cues.path() + QLatin1Char('/');
    f.Window = std::make_unique<TForm_Gemino>(paths, std::make_unique<TRandomGenerator>(1234));
    TForm_Gemino *w = f.Window.get();
    w->SoundComponent()->SetBackEnd(std::make_unique<TCueRecorder>(&f.Cues, NewDesktopSoundBackEnd()));
    const QRegularExpression note(QStringLiteral("set\\.wav.*stays silent"));

    QTest::ignoreMessage(QtWarningMsg, note);
    {
        // Said by the sound thread once it has taken in the cue.
        TWarningSeen said(note);
        f.Turn(1);
        f.Turn(f.PartnerOf(1));
        QTRY_VERIFY_WITH_TIMEOUT(said.Seen(), 20000);
    }
    QTest::failOnWarning(note);
    int next = 2;
    while (w->Board().MemRec(next).State != TMemState::Covered)
        ++next;
    // Queued, so that a press that hangs leaves the check below unanswered.
    bool returned = false;
    QTimer::singleShot(0, w, [&] {
        f.Turn(next);
        f.Turn(f.PartnerOf(next));
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 2000);
    // Every press and match asked for its cue; the sound thread refused the unplayable one.
    QCOMPARE(f.Cues.count(QStringLiteral("down.wav")), 4);
    QCOMPARE(f.Cues.count(QStringLiteral("set.wav")), 2);
}

// The program and its cues on storage whose reads of the cue files stop answering (FUSE, a minute
// each), as in a stalled network home: with a read of "down.wav" stuck, the presses return at
// once, and SIGTERM ends the game as "Ende" does without waiting for the read.
void TestFaults::cueOnStalledStorageHoldsUpNothing()
{
#ifndef GEMINO_FAILING_SYNC_FS
    QSKIP("built without libfuse3, so no file system whose reads stall");
#else
    if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("mounting a FUSE file system needs root and /dev/fuse");
    QTemporaryDir backing, mount, home;
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    for (const char *name : {"tst_faults", "down.wav", "set.wav", "final.wav"})
        QVERIFY(QFile::copy(here + QLatin1String(name), backing.filePath(QLatin1String(name))));
    QProcess fs;
    fs.start(QStringLiteral(GEMINO_FAILING_SYNC_FS), {backing.path(), mount.path(), QStringLiteral("--stall-wav-reads")});
    QVERIFY2(fs.waitForStarted(), qPrintable(fs.errorString()));
    const auto unmount = qScopeGuard([&] {
        fs.kill();
        fs.waitForFinished(5000);
        umount2(QFile::encodeName(mount.path()).constData(), MNT_DETACH);
    });
    const QString down = mount.filePath(QStringLiteral("down.wav"));
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(down); }, 5000), qPrintable(fs.readAllStandardError()));
    const QByteArray ini = "[SETUP]\nPicSet=1\nDeckPage=2\nSoundOn=1\n[STATE]\nPlayer=Ute\n";
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, ini);
    TChildSetup setup;
    setup.Env << "PULSE_SERVER=unix:" + QFile::encodeName(home.filePath(QStringLiteral("no-server")));
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's check at exit stops every thread first, and a thread in a FUSE read stops
    // only once the file system answers: the check would hold up the exit for the stalled minute.
    setup.Env << "ASAN_OPTIONS=detect_leaks=0";
#endif
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("presses"), home.path(), mount.filePath(QStringLiteral("tst_faults"))),
             qPrintable(game.Account()));
    game.Process.write("press\n");
    QVERIFY2(game.WaitFor("pressed 1", 2000), qPrintable(game.Account()));
    QByteArray said;
    QVERIFY2(QTest::qWaitFor([&] { return (said += fs.readAllStandardError()).contains("stalling a read of /down.wav"); }, 5000),
             said.constData());
    for (const char *n : {"2", "3"}) {
        game.Process.write("press\n");
        QVERIFY2(game.WaitFor(QByteArray("pressed ") + n, 2000), qPrintable(game.Account()));
    }
    // The read stalls until the test lifts it: a game waiting for it would never end, so the
    // bound need only be one that a busy machine (and the leak check at a sanitizer build's
    // exit) stays far below.
    game.Signal(SIGTERM);
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QCOMPARE(ReadAll(iniPath), IniWrittenByEnde(ini));
#endif
}

// No thread may be started (a process limit of 0 for the user, as "nobody" where the test runs as
// root, who is not held to it): the cue is silent, and the window's thread takes signals as
// before, so SIGTERM still ends the process.
void TestFaults::soundThreadThatCannotStartLeavesSignalsOn()
{
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        std::signal(SIGTERM, SIG_DFL);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(4);
        const std::unique_ptr<TSoundBackEnd> sound = NewDesktopSoundBackEnd();
        sound->Play(QStringLiteral("/nonexistent/down.wav"));
        if (ThreadNames().contains(QByteArray("gemino-sound")))
            _exit(5); // the limit did not hold
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    // A child left with every signal blocked would wait here for ever.
    if (!QTest::qWaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000)) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM,
             qPrintable(WIFSIGNALED(status) ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
                                            : QStringLiteral("exit code %1").arg(WEXITSTATUS(status))));
}

void TestFaults::cueMessagesSayWhatAndWhere_data()
{
    QTest::addColumn<QList<QByteArray>>("env");
    QTest::addColumn<bool>("latin1Folder");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<QByteArray>("notSaid");
    QTest::newRow("no sound server") << QList<QByteArray>() << false
                                     << QByteArray("No sound: Not available; the cues are silent until a sound server answers.")
                                     << QByteArray("stay silent");
    // libcanberra on ALSA, as where no sound server runs, on a machine without a sound card.
    QTest::newRow("no sound device")
        << QList<QByteArray>{"CANBERRA_DRIVER=alsa", "ALSA_CONFIG_PATH=" GEMINO_SOURCE_DIR "/tests/data/alsa/no-device.conf"}
        << false << QByteArray("No sound: no sound device; the cues are silent until a sound server answers.")
        << QByteArray("could not be played");
    // The program and an unplayable "down.wav" in a folder named in Latin-1, which the game reaches
    // through /proc/self/fd.
    QTest::newRow("a cue in a folder whose name is not UTF-8") << QList<QByteArray>() << true
                                                               << QByteArray("/down.wav\" is not a WAV file that can be played")
                                                               << QByteArray("/proc/self/fd");
}

// What the game says about its cues: the cause (no server, no device) with the cues' return
// promised, and a cue file by the path the player knows.
void TestFaults::cueMessagesSayWhatAndWhere()
{
    QFETCH(QList<QByteArray>, env);
    QFETCH(bool, latin1Folder);
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, notSaid);
    QTemporaryDir home;
    TLatin1Folder top;
    QString program = QCoreApplication::applicationFilePath();
    if (latin1Folder) {
        QVERIFY(top.Made());
        program = top.CopyProgram(Garbage(2000, 7));
        QVERIFY(!program.isEmpty());
        // The byte that is not UTF-8 shown as U+FFFD, as Qt's log writes it.
        said.prepend(QFile::encodeName(top.Top()) + "/caf\xEF\xBF\xBD");
    }
    WriteAll(home.path() + QStringLiteral("/Gemino Game/geminogame.ini"), "[SETUP]\nSoundOn=1\n");
    TChildSetup setup;
    setup.Env = env;
    setup.Env << "PULSE_SERVER=unix:" + QFile::encodeName(home.filePath(QStringLiteral("no-server")));
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("presses"), home.path(), program), qPrintable(game.Account()));
    QTest::qWait(500); // connected, or not, a moment after the first frame
    // The first press's cue is taken in and said about by the sound thread, whenever that is,
    // before the second press's cue could take its place.
    QByteArray log;
    for (const char *n : {"1", "2"}) {
        game.Process.write("press\n");
        QVERIFY2(game.WaitFor(QByteArray("pressed ") + n, 2000), qPrintable(game.Account()));
        AwaitOnStandardError(game.Process, log, said);
    }
    game.Signal(SIGTERM);
    QVERIFY2(game.EndedNormally(5000), qPrintable(game.Account()));
    log += game.Process.readAllStandardError();
    QVERIFY2(log.contains(said) && !log.contains(notSaid), log.constData());
}

// A file size limit (prlimit --fsize) on the game, which keeps its own signal dispositions: a
// write beyond it is reported, nothing already on disk is lost, and the game ends normally.
void TestFaults::fileSizeLimitReportedWithoutEndingTheGame_data()
{
    QTest::addColumn<QString>("play");
    QTest::addColumn<int>("limit");
    QTest::newRow("settings of 4.6 KiB, 2048 bytes allowed, Ende") << QStringLiteral("ende") << 2048;
    QTest::newRow("results of 3000 bytes, 3020 allowed, a won game saved") << QStringLiteral("win") << 3020;
}

void TestFaults::fileSizeLimitReportedWithoutEndingTheGame()
{
    QFETCH(QString, play);
    QFETCH(int, limit);
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/Gemino Game/");
    QByteArray ini = SessionIni + "[Notes]\n";
    while (ini.size() < 4700)
        ini += "Note=" + QByteArray(60, 'n') + '\n';
    if (play == QLatin1String("win"))
        ini = SessionIni;
    WriteAll(dir + QStringLiteral("geminogame.ini"), ini);
    QByteArray results;
    for (int i = 0; i < 60; ++i)
        results += Bytes(Record(QStringLiteral("Spieler %1").arg(i), QStringLiteral("01.02.2024"), QStringLiteral("01:00"),
                                QStringLiteral("Fotos")));
    WriteAll(dir + QStringLiteral("statistic.dat"), results);

    TChildSetup setup;
    setup.FileSizeLimit = rlim_t(limit);
    TGameChild game;
    QVERIFY2(game.Start(setup, play, home.path()), qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(30000), qPrintable(game.Account()));
    QCOMPARE(ReadAll(dir + QStringLiteral("statistic.dat")), results);
    if (play == QLatin1String("ende")) {
        QVERIFY2(game.Told.contains("box:Stream write error.\n"), qPrintable(game.Account()));
        QCOMPARE(ReadAll(dir + QStringLiteral("geminogame.ini")), ini);
    } else {
        QVERIFY2(game.Told.contains("box:Stream write error.\nresult dialog open after the save\n"), qPrintable(game.Account()));
        // The choice made in the setup dialog before the game reached the file at "Ende".
        const TIniFile saved(dir + QStringLiteral("geminogame.ini"));
        QCOMPARE(saved.ReadInteger(QStringLiteral("SETUP"), QStringLiteral("PicSet"), -1), 2);
        QCOMPARE(saved.ReadString(QStringLiteral("STATE"), QStringLiteral("Player"), QString()), QStringLiteral("Eva"));
    }
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"geminogame.ini", "statistic.dat"}));
}

// Another process holds a write lock on the results (lockf, fcntl) and keeps it: "Statistik"
// waits about 2 s with the window's events running, then says the file cannot be opened; a
// SIGTERM during the wait ends the game as "Ende" does.
void TestFaults::foreignLockWaitedForBriefly_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::newRow("the wait ends in the error box") << false;
    QTest::newRow("SIGTERM during the wait") << true;
}

void TestFaults::foreignLockWaitedForBriefly()
{
    QFETCH(bool, terminate);
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/Gemino Game/");
    const QString results = dir + QStringLiteral("statistic.dat");
    WriteAll(dir + QStringLiteral("geminogame.ini"), SessionIni);
    WriteAll(results, Bytes(Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"), QStringLiteral("01:00"),
                                   QStringLiteral("Fotos"))));
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    TGameChild game;
    QVERIFY2(game.Start({}, terminate ? QStringLiteral("statistik") : QStringLiteral("statistik"), home.path()),
             qPrintable(game.Account()));
    if (terminate) {
        QVERIFY(QTest::qWaitFor([&] { return HasOpen(game.Process.processId(), results); }, 5000));
        game.Signal(SIGTERM);
        QVERIFY2(game.EndedNormally(10000), qPrintable(game.Account())); // the lock is still held
        QCOMPARE(ReadAll(dir + QStringLiteral("geminogame.ini")), IniWrittenByEnde(SessionIni));
        return;
    }
    QVERIFY2(game.WaitFor("box:Unable to open file \"" + QFile::encodeName(results) + "\".", 10000), qPrintable(game.Account()));
    QVERIFY2(game.WaitFor("list rows:0", 5000), qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QVERIFY(lock.Held());
}

// The results are deleted by hand (a file manager, rm) while a game's save waits for the lock
// another process holds. The record must land in the file at the name once the lock is free, not in
// the deleted one. (Another game's delete waits for the lock itself: deleteWaitsForTheLock.)
void TestFaults::resultOfAWaitingSaveLandsInTheFileAtItsName()
{
    QTemporaryDir home;
    const QString results = home.filePath(QStringLiteral("statistic.dat"));
    const QByteArray old = Bytes(Record(QStringLiteral("Alt"), QStringLiteral("01.02.2024"), QStringLiteral("09:09"),
                                        QStringLiteral("Fotos")));
    WriteAll(results, old);
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    QProcess saving;
    saving.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--append-result"), results});
    QVERIFY(saving.waitForStarted());
    QVERIFY2(QTest::qWaitFor([&] { return HasOpen(saving.processId(), results); }, 5000), "A never opened the file");
    QVERIFY(QFile::remove(results));
    lock.Release();
    QVERIFY(saving.waitForFinished(10000));
    QCOMPARE(saving.readAllStandardOutput(), QByteArray("saved\n"));
    QCOMPARE(ReadAll(results), Bytes(Record(QStringLiteral("Neu"), QStringLiteral("02.03.2024"), QStringLiteral("01:02"),
                                            QStringLiteral("Formen"))));
}

// Another game deletes all results while a third process holds the lock (a save in progress, or
// lockf): the delete waits for it with the file untouched. Released within about 2 s, the file is
// deleted; held longer, the delete gives up with the append's error and the file stays.
void TestFaults::deleteWaitsForTheLock_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("lock released during the wait") << true;
    QTest::newRow("lock held past the wait") << false;
}

void TestFaults::deleteWaitsForTheLock()
{
    QFETCH(bool, released);
    QTemporaryDir home;
    const QString results = home.filePath(QStringLiteral("statistic.dat"));
    const QByteArray old = Bytes(Record(QStringLiteral("Alt"), QStringLiteral("01.02.2024"), QStringLiteral("09:09"),
                                        QStringLiteral("Fotos")));
    WriteAll(results, old);
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    QProcess deleting;
    deleting.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--delete-results"), results});
    QVERIFY(deleting.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [&] { return HasOpen(deleting.processId(), results) || deleting.state() == QProcess::NotRunning; }, 5000));
    // Looked at without opening it: closing any descriptor of the file would drop this process's lock.
    QVERIFY2(!deleting.waitForFinished(300), deleting.readAllStandardOutput().constData());
    QVERIFY(QFileInfo::exists(results));
    if (released)
        lock.Release();
    QVERIFY(deleting.waitForFinished(10000));
    if (released) {
        QCOMPARE(deleting.readAllStandardOutput(), QByteArray("deleted\n"));
        QVERIFY(!QFileInfo::exists(results));
    } else {
        QCOMPARE(deleting.readAllStandardOutput(), "Unable to open file \"" + QFile::encodeName(results) + "\"\n");
        QCOMPARE(ReadAll(results), old);
    }
}

namespace {
// Settings of about 4 KB that a save makes longer than a page (4063 -> 4101 bytes).
QByteArray PageFilling(const QByteArray &player)
{
    QByteArray ini = "[SETUP]\r\nPicSet=2\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=" + player + "\r\n\r\n[Notes]\r\n";
    while (ini.size() < 4063 - 70)
        ini += "Note=" + QByteArray(60, 'n') + "\r\n";
    ini += "Last=" + QByteArray(4063 - ini.size() - 7, 'z') + "\r\n";
    return ini;
}
} // namespace

// A read-only configuration folder (555) holding a writable settings file, on a full tmpfs: the
// in-place rewrite reserves the new size first, fails there, and leaves the old file byte for byte.
void TestFaults::inPlaceRewriteOnAFullDiskKeepsTheOldFile()
{
    TGameFixture f;
    TSmallTmpfs disk(f.ConfigHome.path(), 16);
    if (!disk.Mounted())
        QSKIP("a tmpfs can only be mounted as root");
    // Forty notes without "=", which the rewrite gives one: the new file needs a second page.
    QByteArray old = PageFilling("Anna");
    for (int i = 0, at = 0; i < 40; ++i) {
        at = old.indexOf("Note=", at) + 4;
        old[at] = ' ';
    }
    QCOMPARE(old.size(), 4063);
    f.WriteIni(old);
    QVERIFY(QFile::setPermissions(f.IniPath(), WritableByAll));
    QVERIFY(QFile::setPermissions(f.ConfigDir(), ReadOnlyFolder));
    QVERIFY(disk.FillUp(0));
    {
        TUnprivileged unprivileged;
        if (!unprivileged.Active())
            QSKIP("cannot leave root here, so directory permissions cannot be tested");
        f.Create();
        TBoxSeen box;
        f.Window.reset();
        QVERIFY(box.Answered());
        QVERIFY2(box.Text().startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(box.Text()));
    }
    QCOMPARE(ReadAll(f.IniPath()), old);
    QCOMPARE(f.ConfigFiles(), QStringList{QStringLiteral("geminogame.ini")});
}

// The same folder and a 1 MB settings file, rewritten in place over and over by a process that is
// killed at random moments: never an empty file, never one shorter than a save. A kill within the
// write can still leave the new start before the old rest; how often is told.
void TestFaults::inPlaceRewriteKilledNeverLeavesAnEmptyFile()
{
    if (geteuid() != 0)
        QSKIP("the saving process runs as nobody, which only root can arrange");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), ReadOnlyFolder | QFile::WriteOwner));
    const QString path = dir.filePath(QStringLiteral("geminogame.ini"));
    QByteArray big = "[SETUP]\r\nPicSet=1\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=Initial\r\n\r\n[Notes]\r\n";
    while (big.size() < 1000 * 1000)
        big += "Note=" + QByteArray(1000, 'n') + "\r\n";
    WriteAll(path, big);
    QVERIFY(QFile::setPermissions(path, WritableByAll));
    QVERIFY(QFile::setPermissions(dir.path(), ReadOnlyFolder));
    // A copy of this program that nobody can run wherever the build tree lies.
    QTemporaryDir programDir;
    OpenForEveryone(programDir.path());
    QVERIFY(CopyProgramInto(QFile::encodeName(programDir.path())));
    TIniFile a(path), b(path);
    WriteSettings(a, SavedA);
    WriteSettings(b, SavedB);
    const QByteArray afterA = a.Serialized(), afterB = b.Serialized();
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill delays from seed %u", seed);
    QRandomGenerator random(seed);
    int mixed = 0;
    for (int round = 0; round < 16; ++round) {
        WriteAll(path, big); // each round starts from the same file, whatever the last kill left
        QProcess saver;
        TChildSetup setup;
        setup.AsNobody = true;
        StartChild(saver, setup, programDir.filePath(QStringLiteral("tst_faults")), {QString::fromLatin1(SaveLoopArg), path});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        QVERIFY2(saver.waitForReadyRead(60000), qPrintable(saver.readAllStandardError()));
        QThread::usleep(random.bounded(50000));
        saver.kill();
        QVERIFY(saver.waitForFinished(60000));
        QVERIFY2(saver.readAllStandardError().isEmpty(), "the saving process failed by itself");
        const QByteArray left = ReadAll(path);
        const qsizetype shortest = std::min(afterA.size(), afterB.size());
        QVERIFY2(left.size() >= shortest && left.size() <= std::max(afterA.size(), afterB.size()),
                 qPrintable(QStringLiteral("round %1 left %2 bytes").arg(round).arg(left.size())));
        QVERIFY(left.startsWith("[SETUP]\r\nPicSet="));
        mixed += left != afterA && left != afterB;
    }
    qInfo("%d of 16 kills left a file that is neither save whole", mixed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

// A settings file of 1,000,000 bytes with LF line ends: its normalised rewrite (CR LF) would be
// over the 1 MiB that reading takes, so the save is refused with a message and the file kept;
// the next start still reads it.
void TestFaults::settingsNeverWrittenBeyondWhatIsRead()
{
    TGameFixture f;
    QByteArray ini = "[SETUP]\nPicSet=2\nDeckPage=2\nSoundOn=0\n[STATE]\nPlayer=Anna\n[Notes]\n";
    while (ini.size() < 1000 * 1000 - 10)
        ini += "x=1234567\n";
    ini += QByteArray(1000 * 1000 - ini.size() - 1, 'y') + '\n';
    QCOMPARE(ini.size(), 1000 * 1000);
    f.WriteIni(ini);
    {
        TBoxSeen none(TBoxSeen::NoBoxExpected);
        f.Create();
        none.Settle();
        QVERIFY2(!none.Answered(), qPrintable(none.Text()));
    }
    QCOMPARE(f.Window->Settings().PicSet, 2);
    TBoxSeen box;
    f.Window.reset();
    QVERIFY(box.Answered());
    QVERIFY2(box.Text().startsWith(QStringLiteral("Die Einstellungen wurden nicht gespeichert: \"%1\" würde größer als 1 MiB.\n\n")
                                       .arg(f.IniPath())),
             qPrintable(box.Text()));
    QCOMPARE(ReadAll(f.IniPath()), ini);
    QCOMPARE(f.ConfigFiles(), QStringList{QStringLiteral("geminogame.ini")});
    // The file the game keeps is one it reads.
    QCOMPARE(TIniFile(f.IniPath()).ReadString(QStringLiteral("STATE"), QStringLiteral("Player"), QString()),
             QStringLiteral("Anna"));
}

// A configuration folder of mode 000 hides the files without making them missing: the player is
// told at start and in the list, as for a file that cannot be read.
void TestFaults::unsearchableConfigFolderReported()
{
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nPicSet=2\r\n");
    WriteAll(f.ConfigDir() + QStringLiteral("statistic.dat"), QByteArray(50, '\0'));
    OpenForEveryone(f.ConfigHome.path());
    QVERIFY(QFile::setPermissions(f.ConfigDir(), {}));
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(f.ConfigDir(), ReadOnlyFolder | QFile::WriteOwner); });
    TUnprivileged unprivileged;
    if (!unprivileged.Active())
        QSKIP("cannot leave root here, so folder permissions cannot be tested");
    TBoxSeen atStart;
    TForm_Gemino *w = f.Create();
    QVERIFY(atStart.Answered());
    QVERIFY2(atStart.Text().startsWith(QStringLiteral("Unable to open file \"%1\".\n\n").arg(f.IniPath())), qPrintable(atStart.Text()));
    VerifyDefaultBoard(w);
    TBoxSeen inList;
    TForm_Statist list(nullptr, f.StatistPath());
    QVERIFY(inList.Answered());
    QVERIFY2(inList.Text().startsWith(QStringLiteral("Unable to open file \"%1statistic.dat\".\n\n").arg(f.ConfigDir())),
             qPrintable(inList.Text()));
    QCOMPARE(Rows(&list).size(), 0);
    TBoxSeen atExit;
    f.Window.reset();
    QVERIFY(atExit.Answered());
}

// A temporary file of a save that was killed between writing and renaming it: the next save
// removes it, and nothing else beside the settings.
void TestFaults::strayTemporaryOfAKilledSaveRemoved()
{
    TGameFixture f;
    f.WriteIni(SessionIni);
    const QByteArray stray = "[SETUP]\r\nPicSet=1\r\n";
    WriteAll(f.ConfigDir() + QStringLiteral("geminogame.ini.Xq3b9Z"), stray);
    WriteAll(f.ConfigDir() + QStringLiteral("geminogame.ini.bak"), stray);
    WriteAll(f.ConfigDir() + QStringLiteral("notes.ini.Xq3b9Z"), stray);
    f.Create();
    f.Window.reset();
    QCOMPARE(ReadAll(f.IniPath()), IniWrittenByEnde(SessionIni));
    QCOMPARE(f.ConfigFiles(), (QStringList{"geminogame.ini", "geminogame.ini.bak", "notes.ini.Xq3b9Z"}));
}

// Standard error closed by a launcher, or a pipe whose reader is gone (`geminogame 2>&1 | true`),
// with XDG_RUNTIME_DIR unset so that Qt warns at once: the game comes up, writes its warning
// without harm and ends on SIGTERM as "Ende" does.
void TestFaults::brokenStandardStreamsDoNotStopTheGame_data()
{
    QTest::addColumn<int>("standardError");
    QTest::addColumn<bool>("inputClosed");
    QTest::newRow("standard error closed") << int(TChildSetup::ErrorClosed) << false;
    QTest::newRow("standard input and error closed") << int(TChildSetup::ErrorClosed) << true;
    QTest::newRow("standard error a pipe without reader") << int(TChildSetup::ErrorPipeWithoutReader) << false;
}

void TestFaults::brokenStandardStreamsDoNotStopTheGame()
{
    QFETCH(int, standardError);
    QFETCH(bool, inputClosed);
    QTemporaryDir home;
    const QString ini = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(ini, SessionIni);
    TChildSetup setup;
    setup.StandardError = decltype(setup.StandardError)(standardError);
    setup.InputClosed = inputClosed;
    // Qt then makes a runtime folder of its own in the temporary folder: the test's home here.
    setup.Env << "XDG_RUNTIME_DIR" << "TMPDIR=" + QFile::encodeName(home.path());
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("warn"), home.path()), qPrintable(game.Account()));
    QVERIFY2(game.WaitFor("warned", 10000), qPrintable(game.Account()));
    if (standardError == TChildSetup::ErrorClosed)
        QCOMPARE(DescriptorTarget(game.Process.processId(), 2), QByteArray("/dev/null"));
    if (inputClosed)
        QCOMPARE(DescriptorTarget(game.Process.processId(), 0), QByteArray("/dev/null"));
    game.Signal(SIGTERM);
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QCOMPARE(ReadAll(ini), IniWrittenByEnde(SessionIni));
}

// Neither HOME nor XDG_CONFIG_HOME set: the settings go to ~/.config of the password database's
// home (a folder of the test bound over root's home in a mount namespace of the game's own).
void TestFaults::homeFromThePasswordDatabase()
{
    if (geteuid() != 0)
        QSKIP("the home is replaced in a mount namespace, which only root can make");
    QTemporaryDir home;
    TChildSetup setup;
    setup.Env << "HOME" << "XDG_CONFIG_HOME";
    setup.HomeOverlay = QFile::encodeName(home.path());
    // Started from a copy outside root's home, which the overlay covers (a clone under /root).
    QTemporaryDir programDir;
    QVERIFY(CopyProgramInto(QFile::encodeName(programDir.path())));
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("ende"), QString(), programDir.filePath(QStringLiteral("tst_faults"))),
             qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QCOMPARE(ReadAll(home.path() + QStringLiteral("/.config/Gemino Game/geminogame.ini")),
             QByteArray("[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/.config/Gemino Game")));
}

// The configuration home on a file system whose syncs fail with EIO (FUSE): the new settings never
// replace the old ones, and the player is told.
void TestFaults::failedSyncKeepsTheOldSettings()
{
#ifndef GEMINO_FAILING_SYNC_FS
    QSKIP("built without libfuse3, so no file system with failing syncs");
#else
    if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("mounting a FUSE file system needs root and /dev/fuse");
    QTemporaryDir backing;
    const QByteArray stored = "[SETUP]\r\nPicSet=2\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=Anna\r\n";
    WriteAll(backing.path() + QStringLiteral("/Gemino Game/geminogame.ini"), stored);
    TGameFixture f;
    QProcess fs;
    fs.start(QStringLiteral(GEMINO_FAILING_SYNC_FS), {backing.path(), f.ConfigHome.path()});
    QVERIFY2(fs.waitForStarted(), qPrintable(fs.errorString()));
    const auto unmount = qScopeGuard([&] {
        umount2(QFile::encodeName(f.ConfigHome.path()).constData(), MNT_DETACH);
        fs.waitForFinished(5000);
    });
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(f.IniPath()); }, 5000), qPrintable(fs.readAllStandardError()));
    f.Create();
    QCOMPARE(f.Window->Settings().PicSet, 2);
    f.ChoosePicSet(3);
    TBoxSeen box;
    f.Window.reset();
    QVERIFY(box.Answered());
    QVERIFY2(box.Text().startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(box.Text()));
    QCOMPARE(ReadAll(backing.path() + QStringLiteral("/Gemino Game/geminogame.ini")), stored);
    QCOMPARE(QDir(backing.path() + QStringLiteral("/Gemino Game")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"geminogame.ini"});
#endif
}

// The settings file at a path of 4,093 bytes: it fits where the temporary name of a save (six
// more characters) does not. The first save creates the file, and every later one still
// replaces what it holds; for root (who may link an unnamed file at the name) and for a player.
void TestFaults::settingsAtTheLongestPathSavedAgain_data()
{
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("as the test's user") << false;
    QTest::newRow("as nobody") << true;
}

void TestFaults::settingsAtTheLongestPathSavedAgain()
{
    QFETCH(bool, asNobody);
    if (asNobody && geteuid() != 0)
        QSKIP("the test's user is the player here; the row above covers it");
    QTemporaryDir top;
    OpenForEveryone(top.path());
    QFile::setPermissions(top.path(), QFile::permissions(top.path()) | QFile::WriteGroup | QFile::WriteOther);
    const QByteArray tail = "/Gemino Game/geminogame.ini";
    QByteArray dir = QFile::encodeName(top.path());
    while (4093 - dir.size() - tail.size() > 201)
        dir += '/' + QByteArray(150, 'd');
    dir += '/' + QByteArray(4093 - dir.size() - tail.size() - 1, 'e');
    const QString ini = QFile::decodeName(dir + tail);
    QCOMPARE(QFile::encodeName(ini).size(), 4093);
    std::optional<TUnprivileged> nobody;
    if (asNobody)
        nobody.emplace();
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    for (const TSettings &saved : {SavedA, SavedB, SavedA}) {
        try {
            SaveSettingsFile(ini, saved);
        } catch (const EGeminoError &e) {
            QFAIL(qPrintable(e.Message()));
        }
        QCOMPARE(LoadSettingsFile(ini), saved);
    }
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

// Folder names in Latin-1 ("café" with the byte E9), which is not UTF-8: the configuration home
// named by XDG_CONFIG_HOME is the one used, and the program's folder is found with its cues.
void TestFaults::foldersWhoseNamesAreNotUtf8_data()
{
    QTest::addColumn<bool>("programThere");
    QTest::newRow("configuration home") << false;
    QTest::newRow("configuration home and program folder") << true;
}

void TestFaults::foldersWhoseNamesAreNotUtf8()
{
    QFETCH(bool, programThere);
    TLatin1Folder top;
    QVERIFY(top.Made());
    const QByteArray &latin1 = top.Path;
    QVERIFY(::mkdir((latin1 + "/Gemino Game").constData(), 0755) == 0);
    const QByteArray ini = latin1 + "/Gemino Game/geminogame.ini";
    {
        QFile file;
        const int fd = ::open(ini.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.write(SessionIni), SessionIni.size());
    }
    QString program = QCoreApplication::applicationFilePath();
    if (programThere) {
        program = top.CopyProgram();
        QVERIFY(!program.isEmpty());
    }
    TChildSetup setup;
    setup.Env << "XDG_CONFIG_HOME=" + latin1;
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("where"), QString(), program), qPrintable(game.Account()));
    if (programThere)
        QVERIFY2(game.Told.contains("cues found\n"), qPrintable(game.Account()));
    game.Signal(SIGTERM);
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QFile saved;
    const int fd = ::open(ini.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0 && saved.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(saved.readAll(), IniWrittenByEnde(SessionIni));
    // Nothing made under a name with U+FFFD in place of the byte.
    QStringList made;
    DIR *listing = opendir(QFile::encodeName(top.Top()).constData());
    QVERIFY(listing);
    while (const dirent *entry = readdir(listing))
        made << QString::fromLatin1(entry->d_name);
    closedir(listing);
    made.sort();
    QCOMPARE(made, programThere ? QStringList({".", "..", "caf\u00e9", "run"}) : QStringList({".", "..", "caf\u00e9"}));
}

// A statistics file far beyond what a player can gather, under an address-space limit (prlimit
// --as): refused with a message before anything is read, the list opens empty, the file stays.
// A million records, the most that is listed, opens in the same limit.
void TestFaults::hugeStatisticsUnderAnAddressSpaceLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1 GiB sparse, 3 GiB of address space") << (qint64(1) << 30) << true;
    QTest::newRow("10,000,001 records") << qint64(10000001) * 50 << true;
    QTest::newRow("1,000,000 records, the most that is listed") << MaxStatistRecords * 50 << false;
}

void TestFaults::hugeStatisticsUnderAnAddressSpaceLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space, so no address-space limit can apply");
#endif
    QTemporaryDir home;
    const QString results = home.path() + QStringLiteral("/Gemino Game/statistic.dat");
    WriteAll(results, {});
    QVERIFY(QFile::resize(results, size));
    const QDateTime modified = QFileInfo(results).lastModified();
    TChildSetup setup;
    setup.AddressSpaceLimit = rlim_t(3) << 30;
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("statistik"), home.path()), qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(60000), qPrintable(game.Account()));
    if (refused) {
        QVERIFY2(game.Told.contains(("box:Die Statistik \"" + results + "\" ist zu groß: Mehr als 1.000.000 Spielstände "
                                     "werden nicht angezeigt, die Datei bleibt unverändert.\nlist rows:0\n").toUtf8()),
                 qPrintable(game.Account()));
    } else {
        QVERIFY2(game.Told.contains("list rows:1000000\n") && !game.Told.contains("box:"), qPrintable(game.Account()));
        // The list's buffer (the file's 50 MB) goes back to the system when the list closes.
        const auto told = [&](const QByteArray &what) {
            const qsizetype at = game.Told.indexOf(what + ':');
            return at < 0 ? -1 : game.Told.mid(at + what.size() + 1).split('\n').value(0).toLongLong();
        };
        const qint64 with = told("memory with the list"), after = told("memory after the list");
        qInfo("memory with the list %lld KiB, after it %lld KiB", with, after);
        QVERIFY2(with > 0 && after > 0 && with - after > 40 * 1024, qPrintable(game.Account()));
    }
    QCOMPARE(QFileInfo(results).size(), size);
    QCOMPARE(QFileInfo(results).lastModified(), modified);
}

int main(int argc, char **argv)
{
    // The child process of settingsSaveKilledLeavesOldOrNewFile: no test run, only the save loop.
    if (argc == 3 && std::strcmp(argv[1], SaveLoopArg) == 0)
        return RunSaveLoop(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--append-result") == 0)
        return AppendResultChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--delete-results") == 0)
        return DeleteResultsChild(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv, ChildPlay(argc >= 3 ? argv[2] : nullptr));
    int result;
    {
        TApplication app(argc, argv);
        TestFaults test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    return result;
}

#include "tst_faults.moc"
