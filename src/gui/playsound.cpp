#include "playsound.h"

#include "sound_backend.h"
#include "sound_thread.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace {

// Lets the first frame reach the screen and the start-up settle before the connection.
constexpr int PrepareDelayMs = 250;

} // namespace

Tplaysound::Tplaysound(QObject *owner)
    : QObject(owner)
{
    if (owner && owner->isWidgetType())
        owner->installEventFilter(this);
}

Tplaysound::~Tplaysound() = default;

bool Tplaysound::eventFilter(QObject *watched, QEvent *event)
{
    // The owner's first paint: a moment after that frame the sound thread connects to the sound
    // server. With the cues off it is left to the first cue.
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(PrepareDelayMs, this, [this] {
            if (Preload)
                BackEnd().Prepare();
        });
    }
    return false;
}

void Tplaysound::SetBackEnd(std::unique_ptr<TSoundBackEnd> backEnd)
{
    FBackEnd = std::move(backEnd);
}

TSoundBackEnd &Tplaysound::BackEnd()
{
    if (!FBackEnd)
        FBackEnd = NewDesktopSoundBackEnd();
    return *FBackEnd;
}

void Tplaysound::Execute()
{
    // The file is the back-end's to look at, on its own thread: reading it here would hold up the
    // window whenever the storage under it stalls.
    BackEnd().Play(SoundFile);
}
