#include "playsound.h"

#include "app_paths.h"
#include "gemino_log.h"
#include "sound_backend.h"
#include "unit_var.h"

#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QThreadPool>
#include <QTimer>

namespace {

// Lets the first frame reach the screen and the start-up settle before the module loads.
constexpr int PreloadDelayMs = 250;

// Loads the back-end module from beside the executable once per run; null when it is missing or
// cannot be loaded, and then the cues stay silent. Whichever thread comes first loads it; a cue
// that comes while the background load runs waits for it.
TCreateSoundBackEnd SoundModule()
{
    static const TCreateSoundBackEnd create = [] {
        QLibrary module(ExecutableDir() + QLatin1String(SoundModuleFile));
        const auto entry = reinterpret_cast<TCreateSoundBackEnd>(module.resolve(SoundModuleEntry));
        if (!entry)
            qCWarning(lcGemino) << "cues stay silent:" << module.errorString();
        return entry;
    }();
    return create;
}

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
        QTimer::singleShot(PreloadDelayMs, this, [] {
            if (SoundOn)
                QThreadPool::globalInstance()->start([] { SoundModule(); });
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
    if (!QFileInfo(SoundFile).isFile())
        return;
    if (!FBackEnd) {
        if (const TCreateSoundBackEnd create = SoundModule())
            FBackEnd.reset(create());
        if (!FBackEnd)
            return;
    }
    FBackEnd->Play(SoundFile);
}
