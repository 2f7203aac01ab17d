// The sound component: plays a WAV file in the background. Execute returns at once; a missing
// file or no audio device is silence; a file that is not a plain PCM WAV file is silence too, and
// is noted once on the standard error output; a new cue stops one that is still playing. Only
// files checked to be playable reach the audio back-end. The audio back-end is a module beside the executable (sound_backend.h),
// kept out of start-up and off the window's thread: it is loaded on a pool thread a moment after the
// owner window has painted its first frame (while the cues are on), or when the first cue comes
// sooner, which then plays once the module is there. Without the module every cue is silent.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class TSoundBackEnd;

class Tplaysound : public QObject
{
    Q_OBJECT
public:
    explicit Tplaysound(QObject *owner = nullptr);
    ~Tplaysound() override;

    QString SoundFile; // full path of the file that Execute plays
    // Whether the module loads ahead of the first cue, after the owner's first frame: the owner
    // says so while the cues are on.
    bool Preload = true;

    void Execute();
    // Plays through this back-end instead of the module's.
    void SetBackEnd(std::unique_ptr<TSoundBackEnd> backEnd);

signals:
    // The audio back-end is there and has the first cue.
    void backEndReady();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StartBackEnd();

    std::unique_ptr<TSoundBackEnd> FBackEnd;
    QString FPendingCue; // a cue waiting for the module
};
