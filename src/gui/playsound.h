// The sound component: plays a WAV cue in the background through the desktop's sound server.
// Execute returns at once without touching the file; a missing file, or no sound server, is
// silence; a file that is not a plain PCM WAV file the server can play is silence too, and is
// noted once on the standard error output; a new cue stops one that is still playing. The
// back-end looks at the file and plays it on a thread of its own (sound_thread.h). A moment after the owner
// window's first frame (while the cues are on) it connects to the sound server, so that the
// first cue does not wait for that.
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
    // Whether it connects to the sound server ahead of the first cue, after the owner's first
    // frame: the owner says so while the cues are on.
    bool Preload = true;

    void Execute();
    // Plays through this back-end instead of the desktop's sound server.
    void SetBackEnd(std::unique_ptr<TSoundBackEnd> backEnd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSoundBackEnd &BackEnd();

    std::unique_ptr<TSoundBackEnd> FBackEnd;
};
