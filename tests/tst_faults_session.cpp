// The ends of a game session that the player does not choose, made real in a child process: the
// session's end by a signal, and standard streams closed or broken under the game.
#include "fault_fixture.h"

class TestFaultsSession : public QObject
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

    void sessionEndSavesLikeEnde_data();
    void sessionEndSavesLikeEnde();
    void brokenStandardStreamsDoNotStopTheGame_data();
    void brokenStandardStreamsDoNotStopTheGame();
    void changedSettingsSurviveAKill();

private:
    QStringList FEnvironment;
};

// The session ends under the running game, by a signal or with its X server (then Qt ends the
// process from inside its event loop): the settings are written as "Ende" writes them.
// `signal` 0 is the X server's end, after which Qt ends the process with exit code 1.
void TestFaultsSession::sessionEndSavesLikeEnde_data()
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

void TestFaultsSession::sessionEndSavesLikeEnde()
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

// Standard error closed by a launcher, or a pipe whose reader is gone (`geminogame 2>&1 | true`),
// with XDG_RUNTIME_DIR unset so that Qt warns at once: the game comes up, writes its warning
// without harm and ends on SIGTERM as "Ende" does.
void TestFaultsSession::brokenStandardStreamsDoNotStopTheGame_data()
{
    QTest::addColumn<int>("standardError");
    QTest::addColumn<bool>("inputClosed");
    QTest::newRow("standard error closed") << int(TChildSetup::ErrorClosed) << false;
    QTest::newRow("standard input and error closed") << int(TChildSetup::ErrorClosed) << true;
    QTest::newRow("standard error a pipe without reader") << int(TChildSetup::ErrorPipeWithoutReader) << false;
}

void TestFaultsSession::brokenStandardStreamsDoNotStopTheGame()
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

// The settings a player changed (a picture set chosen, the name a result was saved under) are on
// disk as soon as they change, written as "Ende" writes them: a game killed afterwards (SIGKILL,
// which no program sees coming) loses neither.
void TestFaultsSession::changedSettingsSurviveAKill()
{
    QTemporaryDir home;
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).path()));
    // Another player than the one the result is saved under.
    const QByteArray ini = QByteArray(SessionIni).replace("Player = Eva", "Player = Anna");
    QVERIFY(ini != SessionIni);
    WriteAll(iniPath, ini);
    TGameChild game;
    QVERIFY2(game.Start({}, QStringLiteral("win and stay"), home.path()), qPrintable(game.Account()));
    QVERIFY2(game.WaitFor("result kept", 60000), qPrintable(game.Account()));
    game.Signal(SIGKILL);
    QVERIFY(game.Process.waitForFinished(10000));
    QCOMPARE(game.Process.exitStatus(), QProcess::CrashExit);

    TSettings chosen;
    {
        TGameFixture f;
        f.Create();
        f.ChoosePicSet(2);
        chosen = f.Window->Settings();
    }
    const TSettings saved = LoadSettingsFile(iniPath);
    QCOMPARE(saved.PicSet, chosen.PicSet);
    QCOMPARE(saved.LastPlayerName, QStringLiteral("Eva"));
    // The bytes "Ende" writes for these settings over the file as it was.
    QTemporaryDir other;
    const QString byEnde = other.filePath(QStringLiteral("geminogame.ini"));
    WriteAll(byEnde, ini);
    SaveSettingsFile(byEnde, saved);
    QCOMPARE(ReadAll(iniPath), ReadAll(byEnde));
}

int main(int argc, char **argv)
{
    return RunFaultTests<TestFaultsSession>(argc, argv);
}

#include "tst_faults_session.moc"
