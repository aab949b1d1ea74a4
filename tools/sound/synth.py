"""A tiny synthesiser: wavetable oscillators, envelopes, filters and WAV output.

Buffers are plain Python lists of floats at RATE samples per second.
"""

import math
import random
import struct
import wave

RATE = 44100
TABLE = 2048
PEAK_DBFS = -1.0


def _table(harmonics):
    """One cycle of a waveform from (harmonic number, amplitude) pairs, peak 1."""
    t = [0.0] * TABLE
    for n, a in harmonics:
        for i in range(TABLE):
            t[i] += a * math.sin(2 * math.pi * n * i / TABLE)
    m = max(abs(v) for v in t) or 1.0
    return [v / m for v in t]


# band-limited shapes (a dozen harmonics keep notes up to ~1.5 kHz alias-free)
WAVES = {
    "sine": _table([(1, 1.0)]),
    "triangle": _table([(n, (1 if (n // 2) % 2 == 0 else -1) / (n * n)) for n in range(1, 24, 2)]),
    "square": _table([(n, 1.0 / n) for n in range(1, 24, 2)]),
    "saw": _table([(n, 1.0 / n) for n in range(1, 13)]),
    "pulse": _table([(n, math.sin(math.pi * n * 0.25) / n) for n in range(1, 13)]),
    "organ": _table([(1, 1.0), (2, 0.5), (3, 0.25), (4, 0.12)]),
}


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def osc(wave_name, freq, seconds, phase=0.0, vibrato=(0.0, 0.0)):
    """freq may be a number or a function of time (s) -> Hz. vibrato = (rate Hz, depth semitones)."""
    tab = WAVES[wave_name]
    n = int(round(seconds * RATE))
    out = [0.0] * n
    ph = phase * TABLE
    fixed = not callable(freq)
    vr, vd = vibrato
    for i in range(n):
        t = i / RATE
        fr = freq if fixed else freq(t)
        if vd:
            fr *= 2 ** (vd * math.sin(2 * math.pi * vr * t) / 12.0)
        k = int(ph)
        frac = ph - k
        a = tab[k % TABLE]
        b = tab[(k + 1) % TABLE]
        out[i] = a + (b - a) * frac
        ph += fr * TABLE / RATE
        if ph >= TABLE:
            ph -= TABLE * int(ph / TABLE)
    return out


def noise(seconds, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1.0, 1.0) for _ in range(int(round(seconds * RATE)))]


def env_adsr(n, a=0.005, d=0.05, s=0.6, r=0.1, hold=None):
    """ADSR over n samples; the release starts at `hold` seconds (default n - r)."""
    out = [0.0] * n
    total = n / RATE
    hold = total - r if hold is None else hold
    for i in range(n):
        t = i / RATE
        if t < a:
            v = t / a
        elif t < a + d:
            v = 1.0 - (1.0 - s) * (t - a) / d
        else:
            v = s
        if t >= hold:
            v *= max(0.0, 1.0 - (t - hold) / r) if r > 0 else 0.0
        out[i] = v
    return out


def env_exp(n, attack=0.002, tau=0.1):
    """Fast attack then exponential decay with time constant tau (s)."""
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        out[i] = (t / attack if t < attack else math.exp(-(t - attack) / tau))
    return out


def fade_out(buf, seconds):
    n = min(len(buf), int(seconds * RATE))
    for i in range(n):
        buf[len(buf) - n + i] *= 1.0 - (i + 1) / n
    return buf


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def gain(a, g):
    return [x * g for x in a]


def lowpass(buf, cutoff):
    """One-pole low-pass; cutoff in Hz (number or per-sample function of time)."""
    out = [0.0] * len(buf)
    y = 0.0
    fixed = not callable(cutoff)
    if fixed:
        k = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    for i, x in enumerate(buf):
        if not fixed:
            k = 1 - math.exp(-2 * math.pi * cutoff(i / RATE) / RATE)
        y += k * (x - y)
        out[i] = y
    return out


def highpass(buf, cutoff):
    lp = lowpass(buf, cutoff)
    return [x - y for x, y in zip(buf, lp)]


def mix_into(dst, src, at=0.0, g=1.0, wrap=False):
    """Add src into dst starting at `at` seconds; with wrap, overflow wraps to the start."""
    start = int(round(at * RATE))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * g
    return dst


def soft_clip(buf, drive=1.0):
    return [math.tanh(x * drive) / math.tanh(drive) for x in buf]


def normalise(buf, peak_dbfs=PEAK_DBFS):
    m = max(abs(v) for v in buf) or 1.0
    g = 10 ** (peak_dbfs / 20.0) / m
    return [v * g for v in buf]


def dc_remove(buf):
    mean = sum(buf) / len(buf)
    return [v - mean for v in buf]


def write_wav(path, buf):
    """16-bit mono PCM; samples are clamped to [-1, 1] (normalise first)."""
    frames = bytearray()
    for v in buf:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
