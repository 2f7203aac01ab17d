// One game from the deal to its result: the card board, the game clock and the pair count, with
// the rules of play. Presses, releases, clock ticks and "Neu" come in; what changed goes out as
// signals: a card's picture and state, the pairs found, the time, the cues wanted and, on the
// tick after the last pair, the finished game's result record. It needs no window: the main
// window shows what it says and drives its clock from a timer.
#pragma once

#include "card_board.h"
#include "settings.h"
#include "statist_rec.h"

#include <QObject>
#include <memory>

class TGameSession : public QObject
{
    Q_OBJECT
public:
    // Whether a deal starts the clock at once ("Neu") or at the first press (the first game).
    enum class TClockStart { Now, OnFirstPress };

    // Deals come from `random`, seeded once by whoever made it; none means one seeded from the clock.
    explicit TGameSession(std::unique_ptr<TRandomGenerator> random = nullptr, QObject *parent = nullptr);
    ~TGameSession() override;

    // The settings from now on (loaded at start, or confirmed in the setup dialog); the picture
    // set and the card back take effect with the next deal.
    void SetSettings(const TSettings &settings) { FSettings = settings; }
    // Deals anew: every card covered, the pictures of the set placed, the count and the clock at
    // zero. A card back that does not exist becomes the first one, in the settings too.
    void NewGame(TClockStart start = TClockStart::Now);
    // A press on card I: a found card does nothing at all; otherwise the clock starts if it
    // stands, a covered card shows its face, and "down.wav" is wanted.
    void Press(int I);
    // A release: compares the two open cards; a pair counts and wants "set.wav".
    void Release();
    // One second of the running clock; the tick that finds every card found ends the game.
    void Tick();
    // What the result dialog leaves: the name last entered, and the record as it was saved. Later
    // games store their fields over these bytes, so a name entered for a save that failed, and
    // then replaced by a shorter one, leaves its tail behind the shorter name in later records,
    // byte for byte as the one shared record of the game has always done.
    void KeepResult(const QString &lastPlayerName, const TStatistRec &record);

    const TCardBoard &Board() const { return FBoard; }
    // The one settings value of the run, the card back as corrected by the last deal.
    const TSettings &Settings() const { return FSettings; }
    int Counter() const { return FBoard.FoundPairs(); }
    qint32 PlayMin() const { return FPlayMin; }
    qint32 PlaySec() const { return FPlaySec; }
    bool ClockRunning() const { return FClockRunning; }

signals:
    void faceChanged(int I, const QString &res); // card I shows this picture from now on
    void cardChanged(int I);                     // card I's state changed
    void pairsFoundChanged(int counter);
    void timeChanged(qint32 playMin, qint32 playSec);
    void clockRunningChanged(bool running);
    void cueWanted(const QString &fileName); // only while the sound is on
    void finished(const TStatistRec &record);

private:
    void SetClockRunning(bool running);
    void WantCue(const QString &fileName);
    void EndGame();

    std::unique_ptr<TRandomGenerator> FRandom;
    TCardBoard FBoard;
    TSettings FSettings;
    qint32 FPlayMin = 0;
    qint32 FPlaySec = 0;
    bool FClockRunning = false;
    // The one result record of a run: each game's end stores its fields over the last one's.
    TStatistRec FStatistData{};
};
