// The audio back-end module: plays the cues through Qt Multimedia. Only this module links it.
#include "sound_backend.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

class TQtSoundBackEnd final : public TSoundBackEnd
{
public:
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
};

} // namespace

extern "C" Q_DECL_EXPORT TSoundBackEnd *GeminoCreateSoundBackEnd()
{
    return new TQtSoundBackEnd;
}
