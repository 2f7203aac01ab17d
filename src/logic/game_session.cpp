/*
 * Turns the card board's answers into the session's signals. A press or release goes to the board,
 * and only a move the board accepts starts the clock or asks for a cue. Ticks count only while the
 * clock runs. The tick on which FinalMemImages holds stops the clock and fills the one kept result
 * record before emitting it.
 */
#include "game_session.h"

#include "game_clock.h"

#include <QDate>

TGameSession::TGameSession(std::unique_ptr<TRandomGenerator> random, QObject *parent)
    : QObject(parent),
      FRandom(random ? std::move(random) : std::make_unique<TRandomGenerator>())
{
    // The board's card signals are passed on unchanged, so a view connects to the session alone.
    connect(&FBoard, &TCardBoard::faceChanged, this, &TGameSession::faceChanged);
    connect(&FBoard, &TCardBoard::cardChanged, this, &TGameSession::cardChanged);
}

TGameSession::~TGameSession() = default;

void TGameSession::NewGame(TClockStart start)
{
    // Stored back into the settings, so Settings() reports the card back the board was dealt with.
    FSettings.DeckPage = ValidDeckPage(FSettings.DeckPage);
    FBoard.ResetMemImages(FSettings.DeckPage);
    FBoard.NumbersMemImages(FSettings.PicSet, *FRandom);
    emit pairsFoundChanged(FBoard.FoundPairs());
    FPlayMin = 0;
    FPlaySec = 0;
    emit timeChanged(FPlayMin, FPlaySec);
    SetClockRunning(start == TClockStart::Now);
}

void TGameSession::Press(int I)
{
    // A found card is no move at all: the clock stays as it is and no cue plays.
    if (!FBoard.OpenMemImage(I))
        return;
    SetClockRunning(true);
    WantCue(QStringLiteral("down.wav"));
}

void TGameSession::Release()
{
    // Only a pair that CheckMemImages counts changes the count and wants a cue.
    if (!FBoard.CheckMemImages(FSettings.DeckPage))
        return;
    emit pairsFoundChanged(FBoard.FoundPairs());
    WantCue(QStringLiteral("set.wav"));
}

void TGameSession::KeepResult(const QString &lastPlayerName, const TStatistRec &record)
{
    FSettings.LastPlayerName = lastPlayerName;
    FStatistData = record;
}

void TGameSession::Tick()
{
    // A tick that was on its way when the clock stopped counts nothing.
    if (!FClockRunning)
        return;
    AdvanceClock(FPlayMin, FPlaySec);
    emit timeChanged(FPlayMin, FPlaySec);
    // Checked after the second is counted, so the result's time includes the tick that ended the
    // game.
    if (FBoard.FinalMemImages())
        EndGame();
}

void TGameSession::EndGame()
{
    SetClockRunning(false);
    emit pairsFoundChanged(FBoard.FoundPairs());
    WantCue(QStringLiteral("final.wav"));
    // Fields go over the kept record rather than a fresh one, with the name last kept by
    // KeepResult.
    StoreStatistText(FStatistData, TStatistField::Name, FSettings.LastPlayerName);
    StoreStatistText(FStatistData, TStatistField::Date, DateText(QDate::currentDate()));
    StoreStatistText(FStatistData, TStatistField::Time, ClockText(FPlayMin, FPlaySec));
    StoreStatistText(FStatistData, TStatistField::Motive, PicSetName(FSettings.PicSet));
    emit finished(FStatistData);
}

void TGameSession::SetClockRunning(bool running)
{
    // Signals only a real change, so every Press can call it without repeating
    // clockRunningChanged.
    if (FClockRunning == running)
        return;
    FClockRunning = running;
    emit clockRunningChanged(running);
}

void TGameSession::WantCue(const QString &fileName)
{
    if (FSettings.SoundOn)
        emit cueWanted(fileName);
}
