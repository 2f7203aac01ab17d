#include "playsound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

Tplaysound::Tplaysound(QObject *owner)
    : QObject(owner)
{
}

Tplaysound::~Tplaysound() = default;

void Tplaysound::Execute()
{
    if (OnExecute)
        OnExecute(SoundFile);
    if (!QFileInfo(SoundFile).isFile())
        return;
    if (!FEffect)
        FEffect = new QSoundEffect(this);
    // One effect for every cue: switching its source stops a cue that still plays.
    FEffect->stop();
    const QUrl url = QUrl::fromLocalFile(SoundFile);
    if (FEffect->source() != url)
        FEffect->setSource(url);
    FEffect->play();
}
