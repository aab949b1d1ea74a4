"""The game's sound effects, one function per clip name."""

import math

from synth import (RATE, env_adsr, env_exp, gain, highpass, lowpass, midi_hz, mix_into, mul, noise, osc,
                   silence)


def _tone(wave, note_or_hz, seconds, attack=0.003, tau=0.12, vibrato=(0.0, 0.0), hz=False):
    f = note_or_hz if hz else midi_hz(note_or_hz)
    n = int(round(seconds * RATE))
    return mul(osc(wave, f, seconds, vibrato=vibrato), env_exp(n, attack, tau))


def _bell(note, seconds, tau=0.25):
    """Soft bell: a sine with a quieter inharmonic partial that dies sooner."""
    f = midi_hz(note)
    n = int(round(seconds * RATE))
    body = mul(osc("sine", f, seconds), env_exp(n, 0.002, tau))
    part = mul(osc("sine", f * 2.76, seconds), env_exp(n, 0.001, tau * 0.3))
    oct_ = mul(osc("sine", f * 2.0, seconds), env_exp(n, 0.002, tau * 0.6))
    return [a + 0.25 * b + 0.3 * c for a, b, c in zip(body, part, oct_)]


def click_button():
    """A soft, round pop for every button press."""
    d = 0.09
    n = int(d * RATE)
    sweep = lambda t: 600 + 900 * math.exp(-t / 0.012)
    body = mul(osc("sine", sweep, d), env_exp(n, 0.001, 0.022))
    tick = mul(highpass(noise(d, 1), 2000), env_exp(n, 0.0005, 0.003))
    return [a + 0.25 * b for a, b in zip(body, tick)]


def hit_item():
    """A short, muted tap; it plays many times a second, so it stays small."""
    d = 0.06
    n = int(d * RATE)
    sweep = lambda t: 240 + 420 * math.exp(-t / 0.01)
    body = mul(osc("triangle", sweep, d), env_exp(n, 0.0008, 0.014))
    tap = mul(lowpass(noise(d, 2), 3500), env_exp(n, 0.0005, 0.006))
    return [a + 0.5 * b for a, b in zip(body, tap)]


def item_no(semitones=0):
    """A ball bursting: a bubbly upward pop, a puff of air and a bright ping; `semitones`
    raises the pop and the ping (the later bursts of a quick chain)."""
    d = 0.32
    n = int(d * RATE)
    r = 2 ** (semitones / 12.0)
    sweep = lambda t: r * (260 + 1400 * (1 - math.exp(-t / 0.03)))
    pop = mul(osc("sine", sweep, d), env_exp(n, 0.001, 0.04))
    puff = mul(lowpass(highpass(noise(d, 3), 800), 6000), env_exp(n, 0.001, 0.025))
    ping = _bell(91 + semitones, d, 0.09)  # G6 and up
    return [0.9 * a + 0.45 * b + 0.35 * c for a, b, c in zip(pop, puff, ping)]


# A quick chain of bursts climbs a major pentatonic scale: ItemNo, then ItemNo1 .. ItemNo4.
CHAIN_STEPS = [2, 4, 7, 9]


def coin():
    """Two quick bright notes: the classic pick-up."""
    out = silence(0.42)
    mix_into(out, mul(osc("pulse", midi_hz(83), 0.08), env_adsr(int(0.08 * RATE), 0.002, 0.02, 0.8, 0.01)), 0.0, 0.5)
    mix_into(out, _tone("pulse", 88, 0.34, 0.002, 0.11), 0.07, 0.5)
    mix_into(out, _tone("sine", 100, 0.34, 0.002, 0.08), 0.07, 0.25)
    return lowpass(out, 9000)


def best_score():
    """Rising bell arpeggio ending in a sparkle."""
    out = silence(1.35)
    for i, note in enumerate((72, 76, 79, 84, 88)):
        mix_into(out, _bell(note, 0.9, 0.3), i * 0.085, 0.55)
    mix_into(out, _bell(96, 0.9, 0.45), 0.45, 0.35)
    # sparkle: tiny high pings
    for i, note in enumerate((100, 103, 98, 105, 101, 108)):
        mix_into(out, _bell(note, 0.25, 0.05), 0.5 + i * 0.07, 0.18)
    pad = [0.0] * len(out)
    for note in (60, 64, 67):
        mix_into(pad, mul(osc("triangle", midi_hz(note), 1.35), env_adsr(int(1.35 * RATE), 0.08, 0.3, 0.5, 0.6)), 0, 0.12)
    return [a + b for a, b in zip(out, lowpass(pad, 2500))]


def _brass(note, seconds, g=1.0, hold=None):
    """Soft synth brass: a saw through a low-pass that opens with the attack."""
    n = int(round(seconds * RATE))
    f = midi_hz(note)
    raw = osc("saw", f, seconds, vibrato=(5.5, 0.08))
    cut = lambda t: 600 + 3200 * min(1.0, t / 0.04) * math.exp(-t / 0.5)
    e = env_adsr(n, 0.015, 0.12, 0.7, 0.12, hold)
    return gain(mul(lowpass(raw, cut), e), g)


def game_complete():
    """A short victory fanfare: pick-up notes into a held major chord."""
    out = silence(1.5)
    for i, note in enumerate((67, 72, 76)):
        mix_into(out, _brass(note, 0.16), i * 0.12, 0.6)
    for note in (72, 76, 79, 84):
        mix_into(out, _brass(note, 1.1, hold=0.8), 0.36, 0.35)
    for i, note in enumerate((84, 88, 91, 96)):
        mix_into(out, _bell(note, 0.8, 0.25), 0.36 + i * 0.06, 0.25)
    # timpani-like thump under the chord
    n = int(0.5 * RATE)
    thump = mul(osc("sine", lambda t: 70 + 60 * math.exp(-t / 0.03), 0.5), env_exp(n, 0.002, 0.15))
    mix_into(out, thump, 0.36, 0.6)
    return out


def game_over():
    """A sad little descending 'wah-wah', gentle rather than harsh."""
    out = silence(1.45)
    notes = [(64, 0.0, 0.26), (63, 0.27, 0.26), (62, 0.54, 0.26)]
    for note, at, d in notes:
        mix_into(out, _wah(note, d), at, 0.6)
    # the last note droops and wobbles
    d = 0.6
    n = int(d * RATE)
    f0 = midi_hz(61)
    fr = lambda t: f0 * 2 ** (-0.6 * max(0.0, t - 0.25) / 12.0)
    raw = osc("square", fr, d, vibrato=(6.0, 0.35))
    last = mul(lowpass(raw, lambda t: 1400 - 900 * min(1.0, t / d)), env_adsr(n, 0.02, 0.1, 0.8, 0.25))
    mix_into(out, last, 0.81, 0.6)
    return lowpass(out, 5000)


def _wah(note, d):
    n = int(d * RATE)
    raw = osc("square", midi_hz(note), d)
    cut = lambda t: 500 + 1500 * math.sin(math.pi * min(1.0, t / d))
    return mul(lowpass(raw, cut), env_adsr(n, 0.015, 0.05, 0.85, 0.06))


CLIPS = {
    "ClickButton": click_button,
    "HitItem": hit_item,
    "ItemNo": item_no,
    **{"ItemNo%d" % (k + 1): (lambda s=s: item_no(s)) for k, s in enumerate(CHAIN_STEPS)},
    "Coin": coin,
    "BestScore": best_score,
    "GameComplete": game_complete,
    "GameOver": game_over,
}
