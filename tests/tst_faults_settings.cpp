// Faults a player may meet with the settings file, made real and each checked for what the player is
// told and what is left on disk: a save killed midway, a full disk (a small tmpfs), a file size
// limit, a failing sync, unreadable, oversized or special settings files at the window, a
// configuration folder that cannot be made, is read-only or cannot be searched, damaged settings
// read and rewritten by the window, the longest paths and folder names that are not UTF-8.
#include "fault_fixture.h"

class TestFaultsSettings : public QObject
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

    void settingsSaveKilledLeavesOldOrNewFile_data();
    void settingsSaveKilledLeavesOldOrNewFile();
    void twoGamesSavingAtOnceLeaveOneWholeFile_data();
    void twoGamesSavingAtOnceLeaveOneWholeFile();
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
    void fileSizeLimitReportedWithoutEndingTheGame_data();
    void fileSizeLimitReportedWithoutEndingTheGame();
    void inPlaceRewriteOnAFullDiskKeepsTheOldFile();
    void inPlaceRewriteKilledNeverLeavesAnEmptyFile();
    void settingsNeverWrittenBeyondWhatIsRead();
    void unsearchableConfigFolderReported();
    void strayTemporaryOfAKilledSaveRemoved();
    void homeFromThePasswordDatabase();
    void failedSyncKeepsTheOldSettings();
    void settingsAtTheLongestPathSavedAgain_data();
    void settingsAtTheLongestPathSavedAgain();
    void foldersWhoseNamesAreNotUtf8_data();
    void foldersWhoseNamesAreNotUtf8();

private:
    QStringList FEnvironment;
};

void TestFaultsSettings::settingsSaveKilledLeavesOldOrNewFile_data()
{
    QTest::addColumn<bool>("longestPath");
    QTest::addColumn<int>("kills");
    QTest::newRow("ordinary path") << false << 16;
    // No room is left in the path for a longer name: the temporary file is named in its folder.
    QTest::newRow("4,093-byte path") << true << 30;
}

void TestFaultsSettings::settingsSaveKilledLeavesOldOrNewFile()
{
    QFETCH(bool, longestPath);
    QFETCH(int, kills);
    QTemporaryDir dir;
    const QString path = longestPath ? LongestSettingsPath(dir.path()) : dir.filePath(QStringLiteral("geminogame.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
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
    for (int round = 0; round < kills; ++round) {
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
    // The next save takes away the temporary file a killed one left beside the file, also where
    // its path would be too long to name it whole.
    a.UpdateFile();
    QCOMPARE(ReadAll(path), afterA);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

// Two games ending at the same moment, each saving the settings it read at its start: the file
// is one game's text whole, never one cut by the other. In a folder that takes new files each
// save replaces the file whole (also at the longest path); in a read-only folder each rewrite in
// place holds the file's lock, so the second waits for the first.
void TestFaultsSettings::twoGamesSavingAtOnceLeaveOneWholeFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("4,093-byte path") << false;
    QTest::newRow("read-only folder, writable file") << true;
}

void TestFaultsSettings::twoGamesSavingAtOnceLeaveOneWholeFile()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir top;
    OpenForEveryone(top.path());
    const QString path = readOnlyFolder ? top.filePath(QStringLiteral("Gemino Game/geminogame.ini"))
                                        : LongestSettingsPath(top.path());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // Large, so that the writes of a save take long enough to meet the other's.
    QByteArray big = "[SETUP]\r\nPicSet=1\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=Initial\r\n\r\n[Notes]\r\n";
    while (big.size() < 900 * 1000)
        big += "Note=" + QByteArray(1000, 'n') + "\r\n";
    WriteAll(path, big);
    TIniFile readA(path), readB(path);
    WriteSettings(readA, SavedA);
    WriteSettings(readB, SavedB);
    const QByteArray afterA = readA.Serialized(), afterB = readB.Serialized();
    // As root the folder's mode stops no one: the games run as "nobody" then, from a copy of this
    // program that nobody can run.
    QTemporaryDir programDir;
    TChildSetup setup;
    QString program = QCoreApplication::applicationFilePath();
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(path, WritableByAll));
        QVERIFY(QFile::setPermissions(QFileInfo(path).path(), ReadOnlyFolder));
        if (geteuid() == 0) {
            OpenForEveryone(programDir.path());
            QVERIFY(CopyProgramInto(QFile::encodeName(programDir.path())));
            program = programDir.filePath(QString::fromLocal8Bit(FaultsProgramName()));
#if defined(__SANITIZE_ADDRESS__)
            // The sanitizers read their options from /proc/self/environ and LeakSanitizer's exit
            // check reads /proc/<pid>/task: a child that became nobody under root's /proc may open
            // neither, and its exit ends in LeakSanitizer's own fatal error. The row runs in the
            // plain build and in the suite's run as nobody.
            QSKIP("a child that became nobody cannot run LeakSanitizer under root's /proc");
#endif
            setup.AsNobody = true;
        }
    }
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(QFileInfo(path).path(), WritableByAll | QFile::ExeOwner); });
    for (int round = 0; round < 20; ++round) {
        WriteAll(path, big);
        QProcess games[2];
        for (int i = 0; i < 2; ++i) {
            StartChild(games[i], setup, program, {QString::fromLatin1(SaveOnceArg), path, QLatin1String(i ? "b" : "a")});
            QVERIFY2(games[i].waitForStarted(), qPrintable(games[i].errorString()));
        }
        for (QProcess &game : games) {
            QVERIFY2(QTest::qWaitFor([&] { return game.canReadLine() || game.state() == QProcess::NotRunning; }, 60000)
                         && game.readLine() == "ready\n",
                     qPrintable(game.readAllStandardError()));
        }
        for (QProcess &game : games)
            game.write("go\n");
        for (QProcess &game : games) {
            QVERIFY(game.waitForFinished(60000));
            QCOMPARE(game.readAllStandardOutput(), QByteArray("saved\n"));
        }
        const QByteArray left = ReadAll(path);
        QVERIFY2(left == afterA || left == afterB,
                 qPrintable(QStringLiteral("round %1 left %2 bytes that are neither game's text").arg(round).arg(left.size())));
    }
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
}

void TestFaultsSettings::diskFullAtExitKeepsPreviousSettings_data()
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

void TestFaultsSettings::diskFullAtExitKeepsPreviousSettings()
{
    QFETCH(QByteArray, previous);
    QFETCH(int, pagesLeft);
    TGameFixture f;
    TSmallTmpfs disk(f.ConfigHome.path(), 16);
    if (!disk.Mounted())
        QSKIP("a tmpfs can only be mounted as root; tst_inifile fills the disk with a file size limit");
    f.WriteIni(previous);
    f.Create();
    // A change made while there is room is saved at once.
    f.ChoosePicSet(3);
    const QByteArray saved = ReadAll(f.IniPath());
    QCOMPARE(saved.size(), previous.size());
    QCOMPARE(LoadSettingsFile(f.IniPath()), f.Window->Settings());
    QVERIFY(disk.FillUp(pagesLeft));
    // A later change that the full disk costs: said at once, and again at the end.
    const QString atOnce = ChoosePicSetSeeingBox(f, 1);
    QVERIFY2(atOnce.startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(atOnce));
    QCOMPARE(ReadAll(f.IniPath()), saved);
    TBoxSeen box;
    f.Window.reset();
    QVERIFY(box.Answered());
    QCOMPARE(box.ObjectName(), QStringLiteral("ErrorBox"));
    QVERIFY2(box.Text().startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(box.Text()));
    QCOMPARE(ReadAll(f.IniPath()), saved);
    QCOMPARE(f.ConfigFiles(), QStringList{QStringLiteral("geminogame.ini")});
}

void TestFaultsSettings::settingsWithoutReadPermissionReportedAndKept()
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
void TestFaultsSettings::unusableSettingsFileStartsAFullGameAndIsKept_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a character device") << QStringLiteral("device link");
    QTest::newRow("sparse file of 64 GiB") << QStringLiteral("64 GiB");
}

void TestFaultsSettings::unusableSettingsFileStartsAFullGameAndIsKept()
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
void TestFaultsSettings::readOnlyConfigDirWithWritableFileStillSaves()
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
void TestFaultsSettings::playerNameBytesSurviveARun()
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

void TestFaultsSettings::configDirThatCannotBeCreatedReportedAtExit()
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

void TestFaultsSettings::damagedSettingsReadAsDefaultsAndRewritten_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("rewritten"); // empty: any normalised file with the defaults
    const QByteArray fresh = "[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n";
    QTest::newRow("garbage") << Garbage(64 * 1024, 7) << QByteArray();
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << fresh;
    QTest::newRow("one 1 MB line, just under the size limit") << QByteArray(1000 * 1000, 'x') << fresh;
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << "\xEF\xBB\xBF" + fresh;
}

void TestFaultsSettings::damagedSettingsReadAsDefaultsAndRewritten()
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

// A file size limit (prlimit --fsize) on the game, which keeps its own signal dispositions: a
// write beyond it is reported, nothing already on disk is lost, and the game ends normally.
void TestFaultsSettings::fileSizeLimitReportedWithoutEndingTheGame_data()
{
    QTest::addColumn<QString>("play");
    QTest::addColumn<int>("limit");
    QTest::newRow("settings of 4.6 KiB, 2048 bytes allowed, Ende") << QStringLiteral("ende") << 2048;
    QTest::newRow("results of 3000 bytes, 3020 allowed, a won game saved") << QStringLiteral("win") << 3020;
}

void TestFaultsSettings::fileSizeLimitReportedWithoutEndingTheGame()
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
void TestFaultsSettings::inPlaceRewriteOnAFullDiskKeepsTheOldFile()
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
void TestFaultsSettings::inPlaceRewriteKilledNeverLeavesAnEmptyFile()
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
        StartChild(saver, setup, programDir.filePath(QString::fromLocal8Bit(FaultsProgramName())), {QString::fromLatin1(SaveLoopArg), path});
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
void TestFaultsSettings::settingsNeverWrittenBeyondWhatIsRead()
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
void TestFaultsSettings::unsearchableConfigFolderReported()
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
void TestFaultsSettings::strayTemporaryOfAKilledSaveRemoved()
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

// Neither HOME nor XDG_CONFIG_HOME set: the settings go to ~/.config of the password database's
// home (a folder of the test bound over root's home in a mount namespace of the game's own).
void TestFaultsSettings::homeFromThePasswordDatabase()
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
    QVERIFY2(game.Start(setup, QStringLiteral("ende"), QString(), programDir.filePath(QString::fromLocal8Bit(FaultsProgramName()))),
             qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QCOMPARE(ReadAll(home.path() + QStringLiteral("/.config/Gemino Game/geminogame.ini")),
             QByteArray("[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/.config/Gemino Game")));
}

// The configuration home on a file system whose syncs fail with EIO (FUSE): the new settings never
// replace the old ones, and the player is told.
void TestFaultsSettings::failedSyncKeepsTheOldSettings()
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
    // The changed settings are saved at OK: the failed sync is said then, and again at the end.
    const QString atOnce = ChoosePicSetSeeingBox(f, 3);
    QVERIFY2(atOnce.startsWith(QStringLiteral("Stream write error.\n\n")), qPrintable(atOnce));
    QCOMPARE(ReadAll(backing.path() + QStringLiteral("/Gemino Game/geminogame.ini")), stored);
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
void TestFaultsSettings::settingsAtTheLongestPathSavedAgain_data()
{
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("as the test's user") << false;
    QTest::newRow("as nobody") << true;
}

void TestFaultsSettings::settingsAtTheLongestPathSavedAgain()
{
    QFETCH(bool, asNobody);
    if (asNobody && geteuid() != 0)
        QSKIP("the test's user is the player here; the row above covers it");
    QTemporaryDir top;
    OpenForEveryone(top.path());
    QFile::setPermissions(top.path(), QFile::permissions(top.path()) | QFile::WriteGroup | QFile::WriteOther);
    const QString ini = LongestSettingsPath(top.path());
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
void TestFaultsSettings::foldersWhoseNamesAreNotUtf8_data()
{
    QTest::addColumn<bool>("programThere");
    QTest::newRow("configuration home") << false;
    QTest::newRow("configuration home and program folder") << true;
}

void TestFaultsSettings::foldersWhoseNamesAreNotUtf8()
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

int main(int argc, char **argv)
{
    return RunFaultTests<TestFaultsSettings>(argc, argv);
}

#include "tst_faults_settings.moc"
