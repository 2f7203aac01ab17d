// The sound component: plays a WAV file in the background. Execute returns at once; a missing
// or unplayable file, or no audio device, is silence and reports nothing; a new cue stops one
// that is still playing. The audio back-end is created on the first cue, not at start-up.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSoundEffect;

class Tplaysound : public QObject
{
    Q_OBJECT
public:
    explicit Tplaysound(QObject *owner = nullptr);
    ~Tplaysound() override;

    QString SoundFile;                      // full path of the file that Execute plays
    QString PlayCommand = QStringLiteral("aplay -q"); // kept for the window description; Qt plays the file itself

    void Execute();

    // Test seam: when set, every Execute reports the file it was asked to play here.
    static inline std::function<void(const QString &file)> OnExecute;

private:
    QSoundEffect *FEffect = nullptr;
};
