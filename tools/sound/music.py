"""The menu/play music: a cheerful 16-bar loop in C major at 132 BPM (about 29 s).

Every voice is mixed into one circular buffer exactly 16 bars long; tails that
run past the end wrap to the start, so the file loops without a seam.
"""

import math

from synth import (RATE, env_adsr, env_exp, highpass, lowpass, midi_hz, mix_into, mul, noise, osc)

BPM = 132
EIGHTH = 60.0 / BPM / 2
BAR = EIGHTH * 8
BARS = 16

CHORDS = {
    "C": (48, (60, 64, 67)),
    "G": (43, (59, 62, 67)),
    "Am": (45, (60, 64, 69)),
    "F": (41, (60, 65, 69)),
    "Em": (40, (59, 64, 67)),
}
PROGRESSION = ["C", "G", "Am", "F", "C", "G", "F", "G",
               "F", "G", "Em", "Am", "F", "G", "C", "G"]

_ = "-"  # hold the previous note
MELODY = [
    [76, 79, _, 84, _, 79, 76, _],
    [74, 79, _, 83, _, 81, 79, _],
    [72, 76, _, 81, _, 79, 76, _],
    [77, _, 81, _, 79, 77, 76, 74],
    [76, 79, _, 84, _, 86, 88, _],
    [86, _, 83, _, 79, 81, 83, _],
    [84, _, 81, _, 77, 79, 81, _],
    [79, _, _, _, None, None, 74, _],
    [81, _, 84, _, 81, 79, 77, _],
    [79, _, 83, _, 86, _, 83, _],
    [83, _, 79, _, 76, 79, 83, _],
    [84, _, 83, 81, _, 76, 81, _],
    [81, 79, 77, _, 84, _, 81, _],
    [83, 81, 79, _, 86, _, 83, _],
    [84, _, 88, _, 86, 84, 79, _],
    [86, _, _, _, 83, _, 74, 79],
]


def _notes(bars):
    """(start eighth, length in eighths, midi note) from the bar grid."""
    out = []
    cur = None
    for b, bar in enumerate(bars):
        for k, v in enumerate(bar):
            pos = b * 8 + k
            if v == _:
                if cur:
                    cur[1] += 1
                continue
            if cur:
                out.append(tuple(cur))
                cur = None
            if v is not None:
                cur = [pos, 1, v]
    if cur:
        out.append(tuple(cur))
    return out


def _lead(note, eighths):
    d = eighths * EIGHTH
    n = int(round((d + 0.12) * RATE))
    tone = osc("pulse", midi_hz(note), n / RATE, vibrato=(5.0, 0.06 if eighths > 1 else 0.0))
    soft = osc("triangle", midi_hz(note), n / RATE)
    e = env_adsr(n, 0.006, 0.09, 0.55, 0.1, hold=d * 0.92)
    return lowpass(mul([0.6 * a + 0.4 * b for a, b in zip(tone, soft)], e), 4200)


def _bass(note):
    d = EIGHTH * 0.9
    n = int(round(d * RATE))
    tone = [0.8 * a + 0.2 * b for a, b in zip(osc("triangle", midi_hz(note), d), osc("square", midi_hz(note), d))]
    return lowpass(mul(tone, env_adsr(n, 0.004, 0.06, 0.7, 0.04)), 1200)


def _pluck(note):
    d = EIGHTH * 1.2
    n = int(round(d * RATE))
    return lowpass(mul(osc("organ", midi_hz(note), d), env_exp(n, 0.003, 0.07)), 3000)


def _bell(note):
    d = 0.5
    n = int(round(d * RATE))
    f = midi_hz(note)
    a = mul(osc("sine", f, d), env_exp(n, 0.002, 0.16))
    b = mul(osc("sine", f * 2.76, d), env_exp(n, 0.001, 0.04))
    return [x + 0.2 * y for x, y in zip(a, b)]


def _kick():
    d = 0.28
    n = int(d * RATE)
    body = mul(osc("sine", lambda t: 48 + 110 * math.exp(-t / 0.025), d), env_exp(n, 0.001, 0.09))
    click = mul(highpass(noise(d, 31), 3000), env_exp(n, 0.0005, 0.002))
    return [a + 0.3 * b for a, b in zip(body, click)]


def _snare():
    d = 0.22
    n = int(d * RATE)
    tone = mul(osc("triangle", lambda t: 190 + 60 * math.exp(-t / 0.02), d), env_exp(n, 0.001, 0.05))
    hiss = mul(lowpass(highpass(noise(d, 32), 1200), 7000), env_exp(n, 0.001, 0.06))
    return [0.5 * a + 0.7 * b for a, b in zip(tone, hiss)]


def _hat(open_=False):
    d = 0.2 if open_ else 0.05
    n = int(d * RATE)
    return mul(highpass(noise(d, 33 if open_ else 34), 7000), env_exp(n, 0.0005, 0.08 if open_ else 0.012))


def _circular_lowpass(buf, cutoff):
    """Low-pass as if the buffer repeated forever: warm the filter up on the tail."""
    warm = int(0.05 * RATE)
    return lowpass(buf[-warm:] + buf, cutoff)[warm:]


def render():
    total = int(round(BARS * BAR * RATE))
    lead = [0.0] * total
    mixbuf = [0.0] * total

    for pos, length, note in _notes(MELODY):
        mix_into(lead, _lead(note, length), pos * EIGHTH, 1.0, wrap=True)
    # echo of the lead (three and six eighths later), circular so it loops
    echo = [0.0] * total
    for delay, g in ((3, 0.28), (6, 0.1)):
        mix_into(echo, _circular_lowpass(lead, 2500), delay * EIGHTH, g, wrap=True)
    mix_into(mixbuf, lead, 0, 0.36, wrap=True)
    mix_into(mixbuf, echo, 0, 0.36, wrap=True)

    kick, snare = _kick(), _snare()
    hat, ohat = _hat(), _hat(True)
    for b, name in enumerate(PROGRESSION):
        root, tones = CHORDS[name]
        t0 = b * BAR
        # bass: root, octave bounce
        for k, off in enumerate((0, None, 12, None, 0, 0, 12, 7)):
            if off is not None:
                mix_into(mixbuf, _bass(root + off), t0 + k * EIGHTH, 0.34, wrap=True)
        # off-beat chord plucks
        for k in (1, 3, 5, 7):
            for note in tones:
                mix_into(mixbuf, _pluck(note), t0 + k * EIGHTH, 0.07, wrap=True)
        # bell arpeggio in the second half
        if b >= 8:
            arp = [tones[0] + 12, tones[1] + 12, tones[2] + 12, tones[1] + 12]
            for k in range(8):
                mix_into(mixbuf, _bell(arp[k % 4]), t0 + k * EIGHTH, 0.06, wrap=True)
        # drums
        for k in (0, 4):
            mix_into(mixbuf, kick, t0 + k * EIGHTH, 0.5, wrap=True)
        if b % 4 == 3:
            mix_into(mixbuf, kick, t0 + 7 * EIGHTH, 0.35, wrap=True)
        for k in (2, 6):
            mix_into(mixbuf, snare, t0 + k * EIGHTH, 0.32, wrap=True)
        if b % 8 == 7:  # little fill into the next phrase
            mix_into(mixbuf, snare, t0 + 7 * EIGHTH, 0.22, wrap=True)
            mix_into(mixbuf, snare, t0 + 7.5 * EIGHTH, 0.26, wrap=True)
        for k in range(8):
            if b % 2 == 1 and k == 7:
                mix_into(mixbuf, ohat, t0 + k * EIGHTH, 0.09, wrap=True)
            else:
                mix_into(mixbuf, hat, t0 + k * EIGHTH, 0.08 if k % 2 else 0.05, wrap=True)
    return mixbuf
