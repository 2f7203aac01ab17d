// Listening to a recording of the sink: a cue file as the sink plays it, the stretches of sound in a
// recording, and whether a stretch is that cue, whole.
#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Louder than this is sound (-40 dBFS); the cues' quiet ends stay above it.
constexpr float SoundLevel = 0.01f;

// The samples of a PCM WAV file (8 or 16 bits) as a sink of one channel at `rate` plays them:
// channels averaged, resampled linearly. Empty when the file is no such WAV file.
inline std::vector<float> CueAsPlayed(const QString &path, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    int channels = 0, fileRate = 0, bits = 0;
    QByteArray data;
    for (qsizetype pos = 12; pos + 8 <= wav.size();) {
        const qsizetype length = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        if (wav.mid(pos, 4) == "fmt ") {
            channels = qFromLittleEndian<quint16>(wav.constData() + pos + 10);
            fileRate = int(qFromLittleEndian<quint32>(wav.constData() + pos + 12));
            bits = qFromLittleEndian<quint16>(wav.constData() + pos + 22);
        } else if (wav.mid(pos, 4) == "data") {
            data = wav.mid(pos + 8, length);
        }
        pos += 8 + length + (length & 1);
    }
    if (channels < 1 || fileRate < 1 || (bits != 8 && bits != 16) || data.isEmpty())
        return {};
    const int frameBytes = channels * bits / 8;
    std::vector<float> mono(size_t(data.size() / frameBytes));
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            const char *p = data.constData() + qsizetype(i) * frameBytes + c * bits / 8;
            sum += bits == 8 ? (float(quint8(*p)) - 128.0f) / 128.0f : float(qFromLittleEndian<qint16>(p)) / 32768.0f;
        }
        mono[i] = sum / float(channels);
    }
    std::vector<float> played(size_t(double(mono.size()) * rate / fileRate));
    for (size_t i = 0; i < played.size(); ++i) {
        const double at = double(i) * fileRate / rate;
        const size_t j = size_t(at);
        const double f = at - double(j);
        const float next = j + 1 < mono.size() ? mono[j + 1] : 0.0f;
        played[i] = float((1 - f) * mono[j] + f * next);
    }
    return played;
}

struct TStretch
{
    size_t Start; // first sample louder than SoundLevel
    size_t End;   // one past the last
};

// The stretches of sound, each ending where `gap` samples in a row are quiet.
inline std::vector<TStretch> SoundStretches(const std::vector<float> &s, size_t gap)
{
    std::vector<TStretch> stretches;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) <= SoundLevel)
            continue;
        if (!stretches.empty() && i - stretches.back().End < gap)
            stretches.back().End = i + 1;
        else
            stretches.push_back({i, i + 1});
    }
    return stretches;
}

// How alike a[from, from + n) and b[0, n) are: their normalised correlation (1 for the same
// shape), and 0 unless their loudness is within a factor of 2.
inline double Likeness(const std::vector<float> &a, std::ptrdiff_t from, const std::vector<float> &b, size_t n)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n && i < b.size(); ++i) {
        const std::ptrdiff_t j = from + std::ptrdiff_t(i);
        const double x = j >= 0 && size_t(j) < a.size() ? a[size_t(j)] : 0.0;
        ab += x * b[i];
        aa += x * x;
        bb += double(b[i]) * b[i];
    }
    if (aa <= 0 || bb <= 0 || aa > 4 * bb || bb > 4 * aa)
        return 0;
    return ab / std::sqrt(aa * bb);
}

// Where the cue starts in the recording: the offsets whose next `head` samples are most like
// the cue's beginning (at least `limit`), each the best of its neighbourhood.
inline std::vector<size_t> CueOnsets(const std::vector<float> &rec, const std::vector<float> &cue, size_t head,
                                     double limit)
{
    std::vector<size_t> onsets;
    const TStretch first = SoundStretches(cue, 1).front();
    const std::vector<float> start(cue.begin() + std::ptrdiff_t(first.Start), cue.begin() + std::ptrdiff_t(first.Start + head));
    size_t best = 0;
    double bestLikeness = 0;
    for (size_t i = 0; i + head <= rec.size(); ++i) {
        if (std::fabs(rec[i]) <= SoundLevel && bestLikeness == 0)
            continue;
        const double l = Likeness(rec, std::ptrdiff_t(i), start, head);
        if (l >= limit && l > bestLikeness) {
            best = i;
            bestLikeness = l;
        } else if (bestLikeness > 0 && i > best + head) {
            onsets.push_back(best >= first.Start ? best - first.Start : 0);
            bestLikeness = 0;
        }
    }
    if (bestLikeness > 0)
        onsets.push_back(best >= first.Start ? best - first.Start : 0);
    return onsets;
}

// Where the cue's own sound begins.
inline size_t CueStart(const std::vector<float> &cue)
{
    return SoundStretches(cue, cue.size()).front().Start;
}

// How much of the cue a stretch of the recording holds: the stretch's length against the cue's
// own (1 when whole), and how alike the two are over the cue's length at the best alignment.
struct THearing
{
    double Part;
    double Likeness;
};

inline THearing Hear(const std::vector<float> &rec, TStretch stretch, const std::vector<float> &cue)
{
    const TStretch own = SoundStretches(cue, cue.size()).front();
    const double part = double(stretch.End - stretch.Start) / double(own.End - own.Start);
    double likeness = 0;
    for (std::ptrdiff_t lag = -8; lag <= 8; ++lag)
        likeness = std::max(likeness, Likeness(rec, std::ptrdiff_t(stretch.Start) - std::ptrdiff_t(own.Start) + lag, cue, cue.size()));
    return {part, likeness};
}
