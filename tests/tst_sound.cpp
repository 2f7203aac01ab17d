// The cues as a player hears them: played by the game through a real PulseAudio server of the
// test's own, whose null sink is recorded and listened to.
#include "cue_audio.h"
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "pulse_server.h"
#include "program_start.h"
#include "settings_store.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QSocketNotifier>
#include <QToolButton>
#include <QtEndian>

#include <csignal>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int Rate = TPulseServer::Rate;
constexpr size_t Ms = Rate / 1000; // samples in a millisecond
// Within a cue no quiet lasts this long; between two cues it does.
constexpr size_t CueGap = 10 * Ms;
// How long a cue that plays at all may take to be heard, and a press to return: bounds that only
// a hang reaches (a busy machine, two busy loops per core, stays far below them), never margins.
constexpr int HeardWithinMs = 10000;

// The child process: the game as it runs, told by its parent to press cards.
constexpr char RunGameArg[] = "--run-game";

TModalAnswer CloseNextDialog()
{
    return TModalAnswer([](QWidget *dlg) { QMetaObject::invokeMethod(dlg, "reject"); });
}

QString Beside(const char *file)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(file);
}

// A PCM WAV file with the fmt chunk as given and `frames` frames of a decaying two-tone chime, or
// of decaying noise, which is like itself nowhere but in place (silence for formats that are not
// 8 or 16 bits).
QByteArray Wave(quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint32 frames, quint32 fmtLength = 16,
                bool noise = false)
{
    const quint16 align = quint16(channels * bits / 8);
    QByteArray samples(qsizetype(frames) * align, '\0');
    quint32 seed = 12345;
    for (quint32 i = 0; i < frames && rate > 0 && (bits == 8 || bits == 16); ++i) {
        const double t = double(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        const double tone = noise ? (double(seed >> 8) / double(1 << 24) * 2 - 1)
                                  : (std::sin(2 * M_PI * 440 * t) + 0.5 * std::sin(2 * M_PI * 660 * t)) / 1.5;
        // The noise decays slowly, so that a long cue is loud to its end.
        const double v = 0.6 * std::exp(-t * (noise ? 1 : 4)) * tone;
        for (int c = 0; c < channels; ++c) {
            char *p = samples.data() + qsizetype(i) * align + c * bits / 8;
            if (bits == 8)
                *p = char(quint8(128 + std::lround(v * 127)));
            else
                qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), p);
        }
    }
    QByteArray fmt(qsizetype(fmtLength), '\0');
    qToLittleEndian<quint16>(tag, fmt.data());
    qToLittleEndian<quint16>(channels, fmt.data() + 2);
    qToLittleEndian<quint32>(rate, fmt.data() + 4);
    qToLittleEndian<quint32>(rate * align, fmt.data() + 8);
    qToLittleEndian<quint16>(align, fmt.data() + 12);
    qToLittleEndian<quint16>(bits, fmt.data() + 14);
    auto chunk = [](const char *id, const QByteArray &body) {
        QByteArray c(id, 4);
        c.resize(8);
        qToLittleEndian<quint32>(quint32(body.size()), c.data() + 4);
        return c + body;
    };
    const QByteArray body = "WAVE" + chunk("fmt ", fmt) + chunk("data", samples);
    QByteArray riff("RIFF", 4);
    riff.resize(8);
    qToLittleEndian<quint32>(quint32(body.size()), riff.data() + 4);
    return riff + body;
}

// A socket that takes connections (the kernel does, into its backlog) and never answers.
class TMuteServer
{
public:
    explicit TMuteServer(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FSocket >= 0 && (bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(FSocket, 8) != 0)) {
            ::close(FSocket);
            FSocket = -1;
        }
    }
    ~TMuteServer()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    bool Listening() const { return FSocket >= 0; }
    // Whether someone connected within `ms`.
    bool WaitForConnection(int ms) const
    {
        pollfd p{FSocket, POLLIN, 0};
        return poll(&p, 1, ms) == 1;
    }

private:
    int FSocket = -1;
};

// What the recording holds, for a failure message: each stretch of sound with its length.
QByteArray Describe(const std::vector<TStretch> &stretches)
{
    QByteArray text;
    for (const TStretch &s : stretches)
        text += QByteArray::number(double(s.Start) / Ms, 'f', 1) + " ms: " + QByteArray::number(double(s.End - s.Start) / Ms, 'f', 1) + " ms; ";
    return text;
}

// How much of the cue that began at `first` still sounds under the one that began at `second`:
// the recording there, less the second cue, set against the rest of the first (about 1 when both
// play together, about 0 when the first stopped).
double LeftOfFirst(const std::vector<float> &rec, size_t first, size_t second, const std::vector<float> &firstCue,
                   const std::vector<float> &secondCue)
{
    double restRest = 0, residueRest = 0;
    for (size_t i = 0; second + i < rec.size() && second - first + i < firstCue.size(); ++i) {
        const double rest = firstCue[second - first + i];
        const double residue = rec[second + i] - (i < secondCue.size() ? secondCue[i] : 0.0f);
        restRest += rest * rest;
        residueRest += residue * rest;
    }
    return restRest > 0 ? residueRest / restRest : 0;
}

// The game: tells its parent "ready" once its window is up, then presses card 1, 2, ... for each
// line it reads, answering "pressed" when the press and its release have returned.
int RunGameChild(int &argc, char **argv)
{
    TApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        auto *window = qobject_cast<TForm_Gemino *>(QApplication::topLevelWidgets().value(0));
        if (!window)
            return;
        auto *input = new QSocketNotifier(0, QSocketNotifier::Read, window);
        QObject::connect(input, &QSocketNotifier::activated, window, [window] {
            static int card = 0;
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                return;
            ++card;
            window->MemImageMouseDown(card);
            window->MemImageMouseUp();
            std::fputs("pressed\n", stdout);
            std::fflush(stdout);
        });
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    return RunGame();
}

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeGameSoundsEveryCueWholeInOrder();
    void newCueStopsThePlayingOne_data();
    void newCueStopsThePlayingOne();
    void noCueSoundsWithSoundOff();
    void stoppedServerLeavesWindowAnswering();
    void sessionEndsWhateverTheServerDoes_data();
    void sessionEndsWhateverTheServerDoes();
    void cueFormats_data();
    void cueFormats();
    void replacedCueSoundsNew_data();
    void replacedCueSoundsNew();
    void cueSwappedForAFifoNeverHoldsUpTheSoundThread();
    void closingTheWindowStopsTheSoundThread();

private:
    // Does what a player does and waits until its cue is heard, however late a busy machine plays
    // it, then records `ms` more of it; false when nothing was heard.
    static bool HeardAfter(TSinkRecorder &rec, const std::function<void()> &action, int ms)
    {
        const size_t from = rec.Samples().size();
        action();
        if (!rec.WaitForSound(from, SoundLevel, HeardWithinMs))
            return false;
        rec.RecordFor(ms);
        return true;
    }

    // A game on a known deal whose cues go to the server (and are noted in Cues).
    TForm_Gemino *CreateGame(TGameFixture &f)
    {
        TForm_Gemino *w = f.Create();
        w->SoundComponent()->SetBackEnd(std::make_unique<TCueRecorder>(&f.Cues, NewDesktopSoundBackEnd()));
        return w;
    }

    std::unique_ptr<TPulseServer> FServer;
    // Held for the whole run, so that the sound thread and its connection go on from test to test
    // as they do under the game's one window; else each test's first cue would wait for a new
    // connection, and a cue that follows within 100 ms would cut it off unheard.
    std::unique_ptr<TSoundBackEnd> FSoundThreadHeld;
};

void TestSound::initTestCase()
{
    if (!TPulseServer::Available())
        QSKIP("pulseaudio and parec are not installed (Debian: pulseaudio, pulseaudio-utils): "
              "the cues cannot be heard here, none of these tests ran");
    FServer = std::make_unique<TPulseServer>();
    const QString failure = FServer->Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The game's sound thread reaches this server in every test.
    qputenv("PULSE_SERVER", FServer->Address());
    // Its files go to the server's folder, and so do those of the games the tests start.
    const QProcessEnvironment client = FServer->ClientEnvironment();
    for (const char *name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(client.value(QLatin1String(name))));
    FSoundThreadHeld = NewDesktopSoundBackEnd();
    FSoundThreadHeld->Prepare();
}

// A whole game played at the pace of a player who waits for each cue: every cue sounds, whole and
// in the order requested.
void TestSound::wholeGameSoundsEveryCueWholeInOrder()
{
    TGameFixture f;
    TForm_Gemino *w = CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    QStringList expected;
    for (int I = 1; I <= MemCount; ++I) {
        if (w->Board().MemRec(I).State == TMemState::Found)
            continue;
        const int J = f.PartnerOf(I);
        QVERIFY(HeardAfter(rec, [&] { f.Press(I); }, 100));
        f.Release(I);
        QVERIFY(HeardAfter(rec, [&] { f.Press(J); }, 100));
        QVERIFY(HeardAfter(rec, [&] { f.Release(J); }, 120));
        expected << QStringLiteral("down.wav") << QStringLiteral("down.wav") << QStringLiteral("set.wav");
    }
    TModalAnswer answer = CloseNextDialog();
    const int finalMs = int(CueAsPlayed(Beside("final.wav"), Rate).size() / Ms);
    QVERIFY(HeardAfter(rec, [w] { w->Timer1Timer(); }, finalMs + 200));
    QVERIFY(answer.Answered());
    expected << QStringLiteral("final.wav");
    QCOMPARE(f.Cues, expected);

    const std::vector<float> &s = rec.Samples();
    const std::vector<TStretch> heard = SoundStretches(s, CueGap);
    QVERIFY2(heard.size() == size_t(expected.size()), Describe(heard));
    for (qsizetype n = 0; n < expected.size(); ++n) {
        const std::vector<float> cue = CueAsPlayed(Beside(qPrintable(expected[n])), Rate);
        const THearing h = Hear(s, heard[size_t(n)], cue);
        const QByteArray what = expected[n].toLatin1() + " #" + QByteArray::number(n) + ": " + QByteArray::number(h.Part, 'f', 3)
            + " of its length, likeness " + QByteArray::number(h.Likeness, 'f', 3);
        QVERIFY2(h.Part > 0.97 && h.Part < 1.03, what);
        QVERIFY2(h.Likeness > 0.9, what);
    }
}

void TestSound::newCueStopsThePlayingOne_data()
{
    QTest::addColumn<bool>("pair");
    QTest::newRow("another press restarts down.wav") << false;
    QTest::newRow("the pair's release plays set.wav") << true;
}

// A long "down.wav" (1.5 s), and the next press once it is heard, so that the next cue comes while
// it plays (under two busy loops per core the next cue began at most a few hundred milliseconds
// into the first): that cue starts and nothing of the first is heard beside it.
void TestSound::newCueStopsThePlayingOne()
{
    QFETCH(bool, pair);
    QTemporaryDir cues;
    WriteAll(cues.filePath(QStringLiteral("down.wav")), Wave(1, 1, Rate, 16, Rate * 3 / 2, 16, true));
    QVERIFY(QFile::copy(Beside("set.wav"), cues.filePath(QStringLiteral("set.wav"))));
    const std::vector<float> down = CueAsPlayed(cues.filePath(QStringLiteral("down.wav")), Rate);
    const std::vector<float> set = CueAsPlayed(cues.filePath(QStringLiteral("set.wav")), Rate);
    TGameFixture f;
    f.CueDir = cues.path() + QLatin1Char('/');
    CreateGame(f);
    const int first = 1;
    const int second = pair ? f.PartnerOf(first) : f.StrangerOf(first);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));

    f.Turn(first);
    QVERIFY2(rec.WaitForSound(0, SoundLevel, HeardWithinMs), "down.wav was not heard");
    rec.RecordFor(60);
    if (pair)
        f.Press(second); // restarts down.wav, then the release completes the pair
    const size_t before = rec.Samples().size();
    pair ? f.Release(second) : f.Press(second);
    QVERIFY2(rec.WaitForSound(before, SoundLevel, HeardWithinMs), "nothing was heard at all");
    // The second cue whole, however late it came.
    rec.RecordFor(int((pair ? set : down).size() / Ms) + 300);

    const std::vector<float> &s = rec.Samples();
    const std::vector<float> &next = pair ? set : down;
    const std::vector<size_t> downs = CueOnsets(s, down, 3 * Ms, 0.95);
    const std::vector<size_t> nexts = pair ? CueOnsets(s, set, 3 * Ms, 0.95) : std::vector<size_t>(downs.begin() + 1, downs.end());
    QVERIFY2(!downs.empty() && !nexts.empty(), Describe(SoundStretches(s, CueGap)));
    QCOMPARE(nexts.size(), size_t(1));
    const size_t from = nexts.front();
    size_t last = from;
    for (size_t d : downs)
        last = d < from ? d : last;
    // While the first played, with room left in it to hear whether it went on.
    qInfo("the second cue began %.0f ms into the first", double(from - last) / Ms);
    QVERIFY2(last < from && from - last + 100 * Ms < down.size(), "the second cue did not come while the first played");
    // The second cue whole: it ends the recording's last stretch of sound, with nothing after it.
    const std::vector<TStretch> stretches = SoundStretches(s, CueGap);
    const THearing h = Hear(s, {from + CueStart(next), stretches.back().End}, next);
    const QByteArray what = QByteArray::number(h.Part, 'f', 3) + " of its length, likeness " + QByteArray::number(h.Likeness, 'f', 3);
    QVERIFY2(h.Part > 0.97 && h.Part < 1.03 && h.Likeness > 0.9, what);
    const double left = LeftOfFirst(s, last, from, down, next);
    QVERIFY2(std::fabs(left) < 0.2, QByteArray("the first cue went on under the second: ") + QByteArray::number(left, 'f', 3));
}

void TestSound::noCueSoundsWithSoundOff()
{
    TGameFixture f;
    f.WriteIni("[SETUP]\r\nSoundOn=0\r\n");
    TForm_Gemino *w = CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    f.FindAllPairs();
    TModalAnswer answer = CloseNextDialog();
    w->Timer1Timer();
    QVERIFY(answer.Answered());
    rec.RecordFor(500);
    QVERIFY(f.Cues.isEmpty());
    QVERIFY2(SoundStretches(rec.Samples(), CueGap).empty(), Describe(SoundStretches(rec.Samples(), CueGap)));
    // The server is there all the while: the same game with the cues on is heard.
    f.Window.reset();
    TGameFixture g;
    CreateGame(g);
    g.Turn(1);
    QVERIFY(rec.WaitForSound(0, SoundLevel, HeardWithinMs));
}

// The server stops answering in mid-game: presses and releases return at once, the cues stay
// silent; once it answers again, so do the cues.
void TestSound::stoppedServerLeavesWindowAnswering()
{
    TGameFixture f;
    TForm_Gemino *w = CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    f.Turn(1);
    QVERIFY(rec.WaitForSound(0, SoundLevel, HeardWithinMs));
    FServer->Pause();
    // Queued, so that a press that hangs leaves the check below unanswered.
    bool returned = false;
    QTimer::singleShot(0, w, [&] {
        for (int I = 2; I <= 7; ++I)
            f.Turn(I);
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, HeardWithinMs);
    QCOMPARE(f.Cues.size(), 7);
    FServer->Resume();
    rec.RecordFor(1500);
    const size_t after = rec.Samples().size();
    f.Turn(8);
    QVERIFY2(rec.WaitForSound(after, SoundLevel, HeardWithinMs), "no cue after the server answered again");
}

void TestSound::sessionEndsWhateverTheServerDoes_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("server stopped") << QStringLiteral("stopped");
    QTest::newRow("server died") << QStringLiteral("died");
    QTest::newRow("socket that never answers") << QStringLiteral("mute");
    QTest::newRow("no server") << QStringLiteral("none");
}

// The game as it runs, its sound thread stuck or without a server: two presses return at once,
// SIGTERM ends the game as "Ende" does, the exit does not wait for the sound thread, and "no
// sound" is said at most once.
void TestSound::sessionEndsWhateverTheServerDoes()
{
    QFETCH(QString, server);
    const QByteArray ini = "[SETUP]\nPicSet=1\nDeckPage=2\nSoundOn=1\n[STATE]\nPlayer=Ute\n";
    const QByteArray byEnde = IniWrittenByEnde(ini);
    QVERIFY(byEnde != ini);

    QTemporaryDir home;
    const QString iniPath = home.path() + QStringLiteral("/Gemino Game/geminogame.ini");
    WriteAll(iniPath, ini);
    // No blank in a server's address: PULSE_SERVER is a list split at blanks.
    QTemporaryDir sockets(QDir::tempPath() + QStringLiteral("/gemino-sockets-XXXXXX"));
    const TMuteServer mute(sockets.filePath(QStringLiteral("mute")));
    QVERIFY(mute.Listening());
    QByteArray address = "unix:" + QFile::encodeName(sockets.filePath(QStringLiteral("nothing-here")));
    TPulseServer own; // one that dies
    if (server == QLatin1String("died")) {
        const QString failure = own.Start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        address = own.Address();
    }
    if (server == QLatin1String("stopped"))
        address = FServer->Address();
    if (server == QLatin1String("mute"))
        address = "unix:" + QFile::encodeName(sockets.filePath(QStringLiteral("mute")));
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address));
    game.setProcessEnvironment(env);
    game.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunGameArg)});
    QVERIFY2(game.waitForStarted(), qPrintable(game.errorString()));
    QVERIFY2(game.waitForReadyRead(20000), "the game never came up");
    QCOMPARE(game.readLine(), QByteArray("ready\n"));

    if (server == QLatin1String("mute")) {
        // The sound thread connects a moment after the first frame and waits for an answer.
        QVERIFY2(mute.WaitForConnection(10000), "the game never connected to the sound server");
    } else if (server == QLatin1String("stopped") || server == QLatin1String("died")) {
        // Connected, then the server stops, and the presses' cues wait in the sound thread; or
        // it dies, and they find the connection gone.
        game.write("press\n");
        QVERIFY(game.waitForReadyRead(HeardWithinMs));
        QCOMPARE(game.readLine(), QByteArray("pressed\n"));
        QTest::qWait(300);
        server == QLatin1String("died") ? own.Kill() : FServer->Pause();
    } else {
        QTest::qWait(500);
    }
    for (int n = 0; n < 2; ++n) {
        game.write("press\n");
        QVERIFY2(game.waitForReadyRead(HeardWithinMs), "a press did not return");
        QCOMPARE(game.readLine(), QByteArray("pressed\n"));
    }
    // Without a server the sound thread says so once it has found out, whenever that is.
    const bool silent = server == QLatin1String("none") || server == QLatin1String("died");
    QByteArray log;
    if (silent)
        AwaitOnStandardError(game, log, "No sound");
    ::kill(pid_t(game.processId()), SIGTERM);
    const bool ended = game.waitForFinished(HeardWithinMs);
    FServer->Resume();
    QVERIFY2(ended, "SIGTERM did not end the game");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(ReadAll(iniPath), byEnde);
    log += game.readAllStandardError();
    QVERIFY2(log.count("No sound") == (silent ? 1 : 0), log.constData());
}

void TestSound::cueFormats_data()
{
    QTest::addColumn<QByteArray>("wave");
    QTest::addColumn<bool>("heard");
    QTest::newRow("8 bits, 1 Hz") << Wave(1, 1, 1, 8, 3) << false;
    QTest::newRow("16 bits, 7,999 Hz") << Wave(1, 1, 7999, 16, 800) << false;
    QTest::newRow("16 bits, 192,001 Hz") << Wave(1, 1, 192001, 16, 19200) << false;
    QTest::newRow("16 bits, 384,000 Hz") << Wave(1, 1, 384000, 16, 38400) << false;
    QTest::newRow("16 bits, rate 0") << Wave(1, 1, 0, 16, 800) << false;
    QTest::newRow("24 bits") << Wave(1, 1, 44100, 24, 4410) << false;
    QTest::newRow("32 bits") << Wave(1, 1, 44100, 32, 4410) << false;
    QTest::newRow("32-bit float") << Wave(3, 1, 44100, 32, 4410) << false;
    QTest::newRow("three channels") << Wave(1, 3, 44100, 16, 4410) << false;
    QTest::newRow("fmt chunk of 18 bytes") << Wave(1, 1, 44100, 16, 4410, 18) << false;
    QTest::newRow("8 bits, 8,000 Hz") << Wave(1, 1, 8000, 8, 800) << true;
    QTest::newRow("16 bits stereo, 48,000 Hz") << Wave(1, 2, 48000, 16, 4800) << true;
    QTest::newRow("16 bits, 192,000 Hz") << Wave(1, 1, 192000, 16, 19200) << true;
}

// A "set.wav" of each format: one the server plays is heard whole after the two presses of a
// pair; any other is refused before it reaches the server, noted once, and the game plays on.
void TestSound::cueFormats()
{
    QFETCH(QByteArray, wave);
    QFETCH(bool, heard);
    QTemporaryDir cues;
    QVERIFY(QFile::copy(Beside("down.wav"), cues.filePath(QStringLiteral("down.wav"))));
    const QString setPath = cues.filePath(QStringLiteral("set.wav"));
    WriteAll(setPath, wave);
    TGameFixture f;
    f.CueDir = cues.path() + QLatin1Char('/');
    TForm_Gemino *w = CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    const QRegularExpression refusal(QStringLiteral("set\\.wav.*stays silent"));
    std::optional<TWarningSeen> refused;
    if (!heard) {
        QTest::ignoreMessage(QtWarningMsg, refusal);
        refused.emplace(refusal);
    }
    QVERIFY(HeardAfter(rec, [&] { f.Turn(1); }, 100));
    QVERIFY(HeardAfter(rec, [&] { f.Press(f.PartnerOf(1)); }, 100));
    if (heard)
        QVERIFY(HeardAfter(rec, [&] { f.Release(f.PartnerOf(1)); }, 300));
    else
        f.Release(f.PartnerOf(1));
    // The sound thread looked at the refused file before the next cue comes.
    if (!heard)
        QTRY_VERIFY_WITH_TIMEOUT(refused->Seen(), HeardWithinMs);
    int next = 2;
    while (w->Board().MemRec(next).State != TMemState::Covered)
        ++next;
    QVERIFY(HeardAfter(rec, [&] { f.Turn(next); }, 150));

    const std::vector<float> &s = rec.Samples();
    const std::vector<TStretch> stretches = SoundStretches(s, CueGap);
    QCOMPARE(f.Cues.count(QStringLiteral("set.wav")), 1);
    QVERIFY2(stretches.size() == (heard ? 4u : 3u), Describe(stretches));
    const std::vector<float> down = CueAsPlayed(Beside("down.wav"), Rate);
    for (size_t n : {size_t(0), size_t(1), stretches.size() - 1})
        QVERIFY(Hear(s, stretches[n], down).Likeness > 0.9);
    if (heard) {
        const THearing h = Hear(s, stretches[2], CueAsPlayed(setPath, Rate));
        const QByteArray what = QByteArray::number(h.Part, 'f', 3) + " of its length, likeness " + QByteArray::number(h.Likeness, 'f', 3);
        QVERIFY2(h.Part > 0.97 && h.Part < 1.03 && h.Likeness > 0.9, what);
    }
}

void TestSound::replacedCueSoundsNew_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("written over in place") << true;
    QTest::newRow("another file renamed over it") << false;
}

// "down.wav" replaced by another sound of the same size with the old modification time, to the
// nanosecond: the next press sounds the new one, and so does a later window's.
void TestSound::replacedCueSoundsNew()
{
    QFETCH(bool, inPlace);
    QTemporaryDir cues;
    const QString down = cues.filePath(QStringLiteral("down.wav"));
    const QByteArray chime = Wave(1, 1, Rate, 16, Rate / 10), noise = Wave(1, 1, Rate, 16, Rate / 10, 16, true);
    QCOMPARE(chime.size(), noise.size());
    WriteAll(down, chime);
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(down).constData(), &before), 0);
    TGameFixture f;
    f.CueDir = cues.path() + QLatin1Char('/');
    CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    QVERIFY(HeardAfter(rec, [&] { f.Turn(1); }, 200));

    if (inPlace) {
        WriteAll(down, noise);
    } else {
        WriteAll(cues.filePath(QStringLiteral("new.wav")), noise);
        QCOMPARE(::rename(QFile::encodeName(cues.filePath(QStringLiteral("new.wav"))).constData(),
                          QFile::encodeName(down).constData()), 0);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(down).constData(), times, 0), 0);
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(down).constData(), &after), 0);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QVERIFY(HeardAfter(rec, [&] { f.Turn(f.StrangerOf(1)); }, 200));
    f.Window.reset();
    TGameFixture g;
    g.CueDir = f.CueDir;
    CreateGame(g);
    QVERIFY(HeardAfter(rec, [&] { g.Turn(1); }, 200));

    const std::vector<float> &s = rec.Samples();
    const std::vector<TStretch> stretches = SoundStretches(s, CueGap);
    QVERIFY2(stretches.size() == 3, Describe(stretches));
    const std::vector<float> fresh = CueAsPlayed(down, Rate);
    WriteAll(cues.filePath(QStringLiteral("chime.wav")), chime);
    const std::vector<float> old = CueAsPlayed(cues.filePath(QStringLiteral("chime.wav")), Rate);
    QVERIFY(Hear(s, stretches[0], old).Likeness > 0.9);
    for (size_t n : {size_t(1), size_t(2)}) {
        const double likeness = Hear(s, stretches[n], fresh).Likeness;
        QVERIFY2(likeness > 0.9, qPrintable(QStringLiteral("press %1 after the change: likeness %2 to the new sound, "
                                                           "%3 to the old").arg(n).arg(likeness)
                                                .arg(Hear(s, stretches[n], old).Likeness)));
    }
}

// "down.wav" swapped for a FIFO and back, 300 times, while its cue is played: whenever the swap
// falls between the sound thread's look at the file and the play, a play that opened the name
// again would wait on the FIFO, which nobody writes, for the rest of the run. A cue of another
// file, played once the swaps are over, is heard.
void TestSound::cueSwappedForAFifoNeverHoldsUpTheSoundThread()
{
    if (::access("/proc/self/fd", R_OK | X_OK) != 0)
        QSKIP("this process may not open its own /proc/self (hidepid, some containers), where the game "
              "hands libcanberra the cue's own name after the check, as it did before");
    QTemporaryDir cues;
    const QByteArray down = QFile::encodeName(cues.filePath(QStringLiteral("down.wav")));
    const QByteArray fifo = QFile::encodeName(cues.filePath(QStringLiteral("fifo")));
    const QByteArray good = QFile::encodeName(cues.filePath(QStringLiteral("good")));
    const QByteArray chime = Wave(1, 1, Rate, 16, Rate / 20);
    const std::unique_ptr<TSoundBackEnd> sound = NewDesktopSoundBackEnd();
    for (int swap = 0; swap < 300; ++swap) {
        WriteAll(QFile::decodeName(good), chime);
        QCOMPARE(::rename(good.constData(), down.constData()), 0);
        sound->Play(QFile::decodeName(down));
        QThread::usleep(500 + swap % 7 * 300);
        QCOMPARE(::mkfifo(fifo.constData(), 0666), 0);
        QCOMPARE(::rename(fifo.constData(), down.constData()), 0);
        QThread::usleep(swap % 5 * 200);
    }
    QTest::qWait(500); // the chimes' last sound over
    const QString set = cues.filePath(QStringLiteral("set.wav"));
    const QByteArray noise = Wave(1, 1, Rate, 16, Rate / 5, 16, true);
    WriteAll(set, noise);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    QVERIFY2(HeardAfter(rec, [&] { sound->Play(set); }, 300), "the sound thread plays no more");
    const std::vector<TStretch> stretches = SoundStretches(rec.Samples(), CueGap);
    QVERIFY2(!stretches.empty(), Describe(stretches));
    const double likeness = Hear(rec.Samples(), stretches.back(), CueAsPlayed(set, Rate)).Likeness;
    QVERIFY2(likeness > 0.9, qPrintable(QStringLiteral("likeness %1 to the cue played").arg(likeness)));
}

// With its window closed the sound thread is gone, and libcanberra's connection with it: the
// process can end without a cue running into its static destruction.
void TestSound::closingTheWindowStopsTheSoundThread()
{
    FSoundThreadHeld.reset();
    const auto holdAgain = qScopeGuard([this] {
        FSoundThreadHeld = NewDesktopSoundBackEnd();
        FSoundThreadHeld->Prepare();
    });
    TGameFixture f;
    CreateGame(f);
    TSinkRecorder rec;
    QVERIFY(rec.Start(*FServer));
    f.Turn(1);
    QVERIFY(rec.WaitForSound(0, SoundLevel, HeardWithinMs));
    const QList<QByteArray> playing = ThreadNames();
    QVERIFY2(playing.contains("gemino-sound") && playing.contains("threaded-ml"), playing.join(' ').constData());
    f.Window.reset();
    // Gone as soon as they have closed the connection, which a busy machine may let them do only
    // after the window's wait for them.
    QTRY_VERIFY2_WITH_TIMEOUT(!ThreadNames().contains("gemino-sound") && !ThreadNames().contains("threaded-ml"),
                              ThreadNames().join(' ').constData(), HeardWithinMs);
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], RunGameArg) == 0)
        return RunGameChild(argc, argv);
    int result;
    {
        TApplication app(argc, argv);
        TestSound test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    return result;
}

#include "tst_sound.moc"
