#include "playsound.h"

#include "app_paths.h"
#include "gemino_log.h"
#include "sound_backend.h"

#include <QEvent>
#include <QFile>
#include <QLibrary>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt Multimedia loads a cue whole into memory; the game's longest is under 200 KB.
constexpr qint64 MaxCueSize = 16 * 1024 * 1024;
// Chunks looked at before the "data" chunk must have turned up.
constexpr int MaxChunks = 64;

bool ReadAt(int fd, char *buffer, qint64 count, qint64 pos)
{
    return pread(fd, buffer, size_t(count), off_t(pos)) == count;
}

// A "fmt " chunk of a sample format that Qt Multimedia plays: integer PCM of 8, 16 or 32 bits or
// 32-bit float, one or two channels, a sample rate, and a frame size that fits them.
bool IsPlayableFormat(const char *fmt)
{
    const quint16 tag = qFromLittleEndian<quint16>(fmt);
    const quint16 channels = qFromLittleEndian<quint16>(fmt + 2);
    const quint32 rate = qFromLittleEndian<quint32>(fmt + 4);
    const quint16 blockAlign = qFromLittleEndian<quint16>(fmt + 12);
    const quint16 bits = qFromLittleEndian<quint16>(fmt + 14);
    const bool sampleOk = (tag == 1 && (bits == 8 || bits == 16 || bits == 32)) || (tag == 3 && bits == 32);
    return sampleOk && (channels == 1 || channels == 2) && rate > 0 && rate <= 384000
        && blockAlign == channels * bits / 8;
}

// Walks the RIFF chunks of an open regular file of the given size: a playable "fmt " chunk, then a
// "data" chunk of at least one frame that lies wholly inside the file.
bool HasPlayableWaveChunks(int fd, qint64 size)
{
    char header[12];
    if (!ReadAt(fd, header, 12, 0) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    quint16 frameSize = 0; // 0 until a playable "fmt " chunk was seen
    qint64 pos = 12;
    for (int n = 0; n < MaxChunks && pos + 8 <= size; ++n) {
        char chunk[8];
        if (!ReadAt(fd, chunk, 8, pos))
            return false;
        const qint64 length = qFromLittleEndian<quint32>(chunk + 4);
        if (pos + 8 + length > size)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (length < 16 || !ReadAt(fd, fmt, 16, pos + 8) || !IsPlayableFormat(fmt))
                return false;
            frameSize = qFromLittleEndian<quint16>(fmt + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return frameSize > 0 && length >= frameSize;
        }
        pos += 8 + length + (length & 1); // chunks start on even offsets
    }
    return false;
}

// Whether the file is a WAV file that Qt Multimedia plays. Anything else stays away from it: an
// empty or cut cue makes its sample loader wait for ever, and the next cue waits on the window's
// thread for that loader. Opened without blocking, so a FIFO or device named like a cue is refused
// at once.
bool IsPlayableWave(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool playable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxCueSize
        && HasPlayableWaveChunks(fd, st.st_size);
    ::close(fd);
    return playable;
}

// Tells once per run and file that a cue is silent because its file cannot be played.
void ReportUnplayable(const QString &file)
{
    static QSet<QString> reported;
    if (!reported.contains(file)) {
        reported.insert(file);
        qCWarning(lcGemino, "Sound cue \"%s\" is not a WAV file that can be played; it stays silent.",
                  qPrintable(file));
    }
}

// Lets the first frame reach the screen and the start-up settle before the module loads.
constexpr int PreloadDelayMs = 250;

// Loads the back-end module from beside the executable; null when it is missing or cannot be
// loaded, and then the cues stay silent. Runs on a pool thread: it touches nothing of the game.
TCreateSoundBackEnd LoadSoundModule()
{
    QLibrary module(ExecutableDir() + QLatin1String(SoundModuleFile));
    const auto entry = reinterpret_cast<TCreateSoundBackEnd>(module.resolve(SoundModuleEntry));
    if (!entry)
        qCWarning(lcGemino) << "cues stay silent:" << module.errorString();
    return entry;
}

// The module's load, once per run, never on the window's thread: the window's thread starts it
// and hears of its end through loaded(), so neither a cue nor a frame ever waits for the
// dynamic loader.
class TSoundModule : public QObject
{
    Q_OBJECT
public:
    enum TState { NotStarted, Loading, Loaded };

    static TSoundModule &Instance()
    {
        static TSoundModule module;
        return module;
    }

    TCreateSoundBackEnd Entry() const { return FEntry; }

    // Starts the load on a pool thread, once; `onLoaded` runs in the receiver's thread once the
    // module is there (at once when it already is).
    void Load(QObject *receiver, std::function<void()> onLoaded)
    {
        if (FState == Loaded) {
            onLoaded();
            return;
        }
        connect(this, &TSoundModule::loaded, receiver, [onLoaded] { onLoaded(); }, Qt::SingleShotConnection);
        if (FState == Loading)
            return;
        FState = Loading;
        QThreadPool::globalInstance()->start([this] {
            const TCreateSoundBackEnd entry = LoadSoundModule();
            QMetaObject::invokeMethod(this, [this, entry] {
                FEntry = entry;
                FState = Loaded;
                emit loaded();
            }, Qt::QueuedConnection);
        });
    }

signals:
    void loaded();

private:
    TState FState = NotStarted;
    TCreateSoundBackEnd FEntry = nullptr;
};

} // namespace

Tplaysound::Tplaysound(QObject *owner)
    : QObject(owner)
{
    if (owner && owner->isWidgetType())
        owner->installEventFilter(this);
}

// The back-end's code stays loaded: a module loaded through QLibrary is never unloaded here.
Tplaysound::~Tplaysound() = default;

bool Tplaysound::eventFilter(QObject *watched, QEvent *event)
{
    // The owner's first paint: a moment after that frame, while the player is still looking, the
    // module loads on a pool thread, which runs only the dynamic loader and touches nothing of the
    // game; the application object waits for the pool when it ends. With the cues off it is left
    // to the first cue.
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(PreloadDelayMs, this, [this] {
            if (Preload)
                TSoundModule::Instance().Load(this, [] {});
        });
    }
    return false;
}

void Tplaysound::SetBackEnd(std::unique_ptr<TSoundBackEnd> backEnd)
{
    FBackEnd = std::move(backEnd);
}

void Tplaysound::Execute()
{
    if (!QFile::exists(SoundFile))
        return;
    if (!IsPlayableWave(SoundFile)) {
        ReportUnplayable(SoundFile);
        return;
    }
    if (FBackEnd) {
        FBackEnd->Play(SoundFile);
        return;
    }
    // The first cue of a run: it plays as soon as the module is there; a later cue that comes
    // before that takes its place.
    const bool waiting = !FPendingCue.isEmpty();
    FPendingCue = SoundFile;
    if (!waiting)
        TSoundModule::Instance().Load(this, [this] { StartBackEnd(); });
}

void Tplaysound::StartBackEnd()
{
    const QString cue = std::exchange(FPendingCue, QString());
    if (FBackEnd || cue.isEmpty())
        return;
    if (const TCreateSoundBackEnd create = TSoundModule::Instance().Entry())
        FBackEnd.reset(create());
    if (!FBackEnd)
        return;
    emit backEndReady();
    FBackEnd->Play(cue);
}

#include "playsound.moc"
