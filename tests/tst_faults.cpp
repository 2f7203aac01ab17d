// Faults a player may meet on disk, made real and each checked for what the player is told and
// what is left on disk: a settings save killed midway, a full disk (a small tmpfs) and unreadable,
// oversized or special settings files at the window, a configuration directory that cannot be
// made or is read-only, damaged settings files read and rewritten by the window, damaged
// statistics files in the list, and cue files that cannot be played.
#include "game_fixture.h"
#include "gemino_application.h"
#include "ini_file.h"
#include "modal_answer.h"
#include "real_faults.h"
#include "session_end.h"
#include "settings_store.h"
#include "statist_list.h"
#include "statist_rec.h"
#include "test_support.h"
#include "unit_statist.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The test binary re-runs itself with this argument to become a process that saves the settings
// file over and over until it is killed.
constexpr char SaveLoopArg[] = "--save-settings-loop";

// ... or to become the game, as the program runs it, and tell the parent once it is up (with the
// setup dialog open, when asked).
constexpr char RunGameArg[] = "--run-game";

// Settings with values the game corrects and text it normalises, so that a save shows in the bytes.
const QByteArray SessionIni("; kept\n[setup]\nPicSet=3\nDeckPage=7\nSoundOn=0\n[STATE]\n  Player = Eva  \n[Other]\nx=1\n");

// What "Ende" leaves of these settings.
QByteArray SavedByEnde(const QByteArray &ini)
{
    TGameFixture f;
    f.WriteIni(ini);
    TForm_Gemino *w = f.Create();
    w->show();
    QTest::mouseClick(w->findChild<QToolButton *>("TB_Close"), Qt::LeftButton);
    f.Window.reset();
    return ReadAll(f.IniPath());
}

int RunGameChild(int &argc, char **argv, bool withSetupOpen)
{
    TApplication app(argc, argv);
    QTimer::singleShot(0, [withSetupOpen] {
        auto *window = qobject_cast<TForm_Gemino *>(QApplication::topLevelWidgets().value(0));
        if (!window)
            return;
        auto tell = [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        };
        if (!withSetupOpen) {
            tell();
            return;
        }
        // Tells from inside the dialog's own event loop.
        QTimer::singleShot(0, [tell] {
            if (QApplication::activeModalWidget())
                tell();
        });
        window->TB_SetupClick();
    });
    return RunGame();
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

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QVERIFY(!QApplication::activeModalWidget());
    }

    void settingsSaveKilledLeavesOldOrNewFile();
    void sessionEndSavesLikeEnde_data();
    void sessionEndSavesLikeEnde();
    void displayGoneSavesLikeEnde();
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

private:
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

void TestFaults::sessionEndSavesLikeEnde_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("setupOpen");
    QTest::newRow("SIGTERM") << SIGTERM << 1 << false;
    QTest::newRow("SIGHUP") << SIGHUP << 1 << false;
    QTest::newRow("SIGINT") << SIGINT << 1 << false;
    QTest::newRow("SIGTERM twice") << SIGTERM << 2 << false;
    QTest::newRow("SIGTERM with the setup dialog open") << SIGTERM << 1 << true;
    QTest::newRow("SIGHUP then SIGTERM with the setup dialog open") << SIGHUP << 2 << true;
}

void TestFaults::sessionEndSavesLikeEnde()
{
    QFETCH(int, signal);
    QFETCH(int, count);
    QFETCH(bool, setupOpen);
    const QByteArray ini = SessionIni;
    const QByteArray byEnde = SavedByEnde(ini);
    QVERIFY(byEnde != ini);

    QTemporaryDir home;
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).path()));
    WriteAll(iniPath, ini);
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    game.setProcessEnvironment(env);
    QStringList args{QString::fromLatin1(RunGameArg)};
    if (setupOpen)
        args << QStringLiteral("setup");
    game.start(QCoreApplication::applicationFilePath(), args);
    QVERIFY2(game.waitForStarted(), qPrintable(game.errorString()));
    QVERIFY2(game.waitForReadyRead(20000), "the game never came up");
    QCOMPARE(ReadAll(iniPath), ini); // nothing written while it runs
    ::kill(static_cast<pid_t>(game.processId()), signal);
    if (count > 1)
        ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(ReadAll(iniPath), byEnde);
    // The save left nothing beside the file.
    QCOMPARE(QDir(QFileInfo(iniPath).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

// The X server dies under the running game: Qt ends the process from inside its event loop, and
// the settings are still written as "Ende" writes them.
void TestFaults::displayGoneSavesLikeEnde()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("no Xvfb on this machine");
    const QByteArray byEnde = SavedByEnde(SessionIni);
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
    QVERIFY2(server.waitForReadyRead(20000), "Xvfb did not start");
    const QByteArray display = server.readLine().trimmed();
    QVERIFY(!display.isEmpty());

    QTemporaryDir home;
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, SessionIni);
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
    game.setProcessEnvironment(env);
    game.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunGameArg)});
    QVERIFY2(game.waitForStarted(), qPrintable(game.errorString()));
    QVERIFY2(game.waitForReadyRead(20000), "the game never came up");
    QCOMPARE(ReadAll(iniPath), SessionIni);
    server.kill();
    QVERIFY(server.waitForFinished(20000));
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ReadAll(iniPath), byEnde);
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
    QCOMPARE(ReadAll(f.IniPath()), stored);
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(f.IniPath()).permissions() & modeBits, QFile::WriteOwner);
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
        QVERIFY(w->Board().MemRec[I].Number >= 1 && w->Board().MemRec[I].Number <= 10);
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
    QVERIFY(QFile::setPermissions(f.ConfigDir(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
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
    // The configuration home exists but its owner lets nobody else add to it.
    QVERIFY(QFile::setPermissions(f.ConfigHome.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadOther | QFile::ExeOther));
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
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    QTest::qWait(300); // time for the sound thread to take in whatever reached it
    QTest::failOnWarning(note);
    int next = 2;
    while (w->Board().MemRec[next].State != TMemState::Covered)
        ++next;
    // Queued, so that a press that hangs leaves the check below unanswered.
    bool returned = false;
    QTimer::singleShot(0, w, [&] {
        f.Turn(next);
        f.Turn(f.PartnerOf(next));
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 2000);
    // Every press played its cue; the unplayable one never reached the back-end.
    QCOMPARE(f.Cues.count(QStringLiteral("down.wav")), 4);
    QCOMPARE(f.Cues.count(QStringLiteral("set.wav")), 0);
}

int main(int argc, char **argv)
{
    // The child process of settingsSaveKilledLeavesOldOrNewFile: no test run, only the save loop.
    if (argc == 3 && std::strcmp(argv[1], SaveLoopArg) == 0)
        return RunSaveLoop(QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv, argc == 3 && std::strcmp(argv[2], "setup") == 0);
    TApplication app(argc, argv);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
