// The audio back-end module: plays the cues through Qt Multimedia. Only this module links it.
#include "gemino_log.h"
#include "sound_backend.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

class TQtSoundBackEnd final : public TSoundBackEnd
{
public:
    TQtSoundBackEnd()
    {
        // No audio device, or a file the decoder refuses: said once per run, not once per cue.
        QObject::connect(&FEffect, &QSoundEffect::statusChanged, &FEffect, [this] {
            if (FEffect.status() == QSoundEffect::Error && !FErrorLogged) {
                FErrorLogged = true;
                qCWarning(lcGemino) << "a cue could not be played:" << FEffect.source().toLocalFile();
            }
        });
    }

    void Play(const QString &file) override
    {
        // One effect for every cue: switching its source stops a cue that still plays.
        FEffect.stop();
        const QUrl url = QUrl::fromLocalFile(file);
        if (FEffect.source() != url)
            FEffect.setSource(url);
        FEffect.play();
    }

private:
    QSoundEffect FEffect;
    bool FErrorLogged = false;
};

} // namespace

extern "C" Q_DECL_EXPORT TSoundBackEnd *GeminoCreateSoundBackEnd()
{
    return new TQtSoundBackEnd;
}
