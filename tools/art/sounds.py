"""The three cue files, synthesised: a soft click, a bright blip and a short fanfare.

Pure additive synthesis with fixed parameters and no dither, written as 16-bit PCM
RIFF WAVE, so every run gives the same bytes.
"""
import io
import wave

import numpy as np


def _fade(signal, rate, fade_in, fade_out):
    """Raised-cosine fade-in and fade-out (seconds) so no cue starts or stops with a click."""
    n_in, n_out = max(1, int(rate * fade_in)), max(1, int(rate * fade_out))
    env = np.ones(len(signal))
    env[:n_in] = 0.5 - 0.5 * np.cos(np.pi * np.arange(n_in) / n_in)
    env[-n_out:] = 0.5 + 0.5 * np.cos(np.pi * (np.arange(n_out) + 1) / n_out)
    return signal * (env if signal.ndim == 1 else env[:, None])


def _normalise(signal, peak_db):
    return signal * (10 ** (peak_db / 20) / np.max(np.abs(signal)))


def wav_bytes(signal, rate):
    """16-bit PCM; signal is float in -1..1, mono (n,) or stereo (n, 2)."""
    pcm = np.round(np.clip(signal, -1, 1) * 32767).astype("<i2")
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1 if signal.ndim == 1 else 2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())
    return buf.getvalue()


def down():
    """A soft wooden tock, 20 ms, mono 44.1 kHz."""
    rate, length = 44100, 0.020
    t = np.arange(int(rate * length)) / rate
    body = (np.sin(2 * np.pi * 880 * t) * np.exp(-t / 0.006) +
            0.45 * np.sin(2 * np.pi * 2420 * t) * np.exp(-t / 0.0025) +
            0.20 * np.sin(2 * np.pi * 440 * t) * np.exp(-t / 0.008))
    return wav_bytes(_normalise(_fade(body, rate, 0.0008, 0.004), -4.0), rate)


def set_():
    """A bright upward blip, 35 ms, mono 8 kHz."""
    rate, length = 8000, 0.035
    t = np.arange(int(rate * length)) / rate
    freq = 1046.5 + (1568.0 - 1046.5) * np.clip(t / 0.018, 0, 1)
    phase = 2 * np.pi * np.cumsum(freq) / rate
    tone = np.sin(phase) + 0.18 * np.sin(2 * phase)
    env = np.exp(-np.clip(t - 0.012, 0, None) / 0.012)
    return wav_bytes(_normalise(_fade(tone * env, rate, 0.002, 0.008), -3.0), rate)


def _note(t, start, freq, length, pan):
    """A soft brass-like note: a few harmonics, gentle attack, light vibrato, decay."""
    local = t - start
    on = (local >= 0) & (local < length)
    lt = np.where(on, local, 0.0)
    rate = 1.0 / (t[1] - t[0])
    # Vibrato as a frequency wobble, integrated sample by sample into the phase.
    inst = freq * (1 + 0.004 * np.sin(2 * np.pi * 5.5 * lt) * np.clip(lt / 0.2, 0, 1))
    phase = 2 * np.pi * np.cumsum(np.where(on, inst, 0.0)) / rate
    tone = sum(a * np.sin(k * phase) for k, a in ((1, 1.0), (2, 0.42), (3, 0.22), (4, 0.10),
                                                    (5, 0.05)))
    attack = np.clip(lt / 0.018, 0, 1)
    release = np.clip((length - lt) / 0.06, 0, 1)
    env = attack * release * np.exp(-lt / (0.55 if length > 0.5 else 0.25))
    mono = np.where(on, tone * env, 0.0)
    return np.stack([mono * (1 - pan) ** 0.5, mono * (1 + pan) ** 0.5], axis=1) / 2 ** 0.5


def final():
    """A short fanfare, 1.7 s, stereo 22.05 kHz: a rising C major arpeggio and a chord."""
    rate, length = 22050, 1.70
    t = np.arange(int(rate * length)) / rate
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.50
    mix = (_note(t, 0.00, c5, 0.16, -0.5) + _note(t, 0.14, e5, 0.16, -0.2) +
           _note(t, 0.28, g5, 0.16, 0.2) + _note(t, 0.42, c6, 1.28, 0.0) +
           0.55 * _note(t, 0.42, g5, 1.28, -0.4) + 0.5 * _note(t, 0.42, e5, 1.28, 0.4) +
           0.45 * _note(t, 0.42, c5 / 2, 1.28, 0.0))
    # A few early echoes, different on each side, give the fanfare some room.
    room = mix.copy()
    for delay, gain, side in ((0.031, 0.25, 0), (0.043, 0.25, 1), (0.089, 0.14, 0),
                              (0.113, 0.14, 1)):
        d = int(rate * delay)
        room[d:, side] += gain * mix[:-d, 1 - side]
    return wav_bytes(_normalise(_fade(room, rate, 0.004, 0.12), -1.5), rate)


CUES = {"down.wav": down, "set.wav": set_, "final.wav": final}
