// The game's shared state: the process-wide globals that every window reads and writes
// directly, and the 50-byte result record. All start as zero values at process start.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

// One result as stored in the statistics file: four length-prefixed strings, no gaps.
struct TStatistRec
{
    std::uint8_t NameLen;
    char Name[20];
    std::uint8_t DateLen;
    char Date[10];
    std::uint8_t TimeLen;
    char Time[6];
    std::uint8_t MotiveLen;
    char Motive[10];
};
static_assert(sizeof(TStatistRec) == 50, "the statistics record is 50 bytes on disk");
static_assert(offsetof(TStatistRec, DateLen) == 21 && offsetof(TStatistRec, TimeLen) == 32
                  && offsetof(TStatistRec, MotiveLen) == 39,
              "field offsets of the statistics record");

inline QString AppPath;        // executable's directory, with a trailing '/'
inline QString IniFileName;    // full path of geminogame.ini
inline QString StatistFile;    // full path of statistic.dat
inline qint32 PicSet = 0;      // picture set 0..3
inline qint32 DeckPage = 0;    // card back 1..2
inline bool SoundOn = false;   // whether the cues play
inline QString LastPlayerName; // last name entered in the result dialog
inline TStatistRec StatistData{}; // the one result record of the process

// Puts every global back to its process-start value (tests use this between cases).
void ResetGlobals();
