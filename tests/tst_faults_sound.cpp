// Cue files that cannot be played, made real through the window and the real sound back end: damaged
// cues, cues on storage that stalls, a sound thread that cannot start, and what the messages say.
#include "fault_fixture.h"

class TestFaultsSound : public QObject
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

    void unplayableCueIsSilentAndNeverBlocks_data();
    void unplayableCueIsSilentAndNeverBlocks();
    void cueOnStalledStorageHoldsUpNothing();
    void soundThreadThatCannotStartLeavesSignalsOn();
    void cueMessagesSayWhatAndWhere_data();
    void cueMessagesSayWhatAndWhere();

private:
    QStringList FEnvironment;
};

void TestFaultsSound::unplayableCueIsSilentAndNeverBlocks_data()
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
void TestFaultsSound::unplayableCueIsSilentAndNeverBlocks()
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
void TestFaultsSound::cueOnStalledStorageHoldsUpNothing()
{
#ifndef GEMINO_FAILING_SYNC_FS
    QSKIP("built without libfuse3, so no file system whose reads stall");
#else
    if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("mounting a FUSE file system needs root and /dev/fuse");
    QTemporaryDir backing, mount, home;
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QByteArray program = FaultsProgramName();
    for (const char *name : {program.constData(), "down.wav", "set.wav", "final.wav"})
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
    QVERIFY2(game.Start(setup, QStringLiteral("presses"), home.path(), mount.filePath(QString::fromLocal8Bit(FaultsProgramName()))),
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
void TestFaultsSound::soundThreadThatCannotStartLeavesSignalsOn()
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

void TestFaultsSound::cueMessagesSayWhatAndWhere_data()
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
void TestFaultsSound::cueMessagesSayWhatAndWhere()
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

int main(int argc, char **argv)
{
    return RunFaultTests<TestFaultsSound>(argc, argv);
}

#include "tst_faults_sound.moc"
