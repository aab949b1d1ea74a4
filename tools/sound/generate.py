#!/usr/bin/env python3
"""Synthesize every Vormix sound into assets/sounds/.

Usage: python3 tools/sound/generate.py

Effects and the music loop are 44100 Hz mono OGG Vorbis named after their clip
names, encoded with sox (repeatable mode) from the 16-bit samples synthesized
here: a tenth of the size of WAV, which matters for the browser's first download. Everything is
normalised to a peak of -1 dBFS. Deterministic: fixed noise seeds, no clock.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import music  # noqa: E402
import sfx  # noqa: E402
from synth import RATE, dc_remove, fade_out, normalise, write_wav  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "sounds"))


# Vorbis quality levels (sox -C). The effects are short and bright: a higher level keeps their
# attacks clean, and at their length the difference is a few kilobytes.
EFFECT_QUALITY = 4
MUSIC_QUALITY = 5


def encode(buf, name, quality):
    """Writes BUF as OUT/NAME.ogg through a temporary WAV."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, buf)
        ogg = os.path.join(OUT, name + ".ogg")
        subprocess.run(["sox", "-R", "-V1", wav, "-C", str(quality), ogg], check=True)


def main():
    if shutil.which("sox") is None:
        raise SystemExit("sox is needed to encode the music (apt-get install sox libsox-fmt-vorbis)")
    os.makedirs(OUT, exist_ok=True)
    for name, fn in sfx.CLIPS.items():
        buf = normalise(fade_out(dc_remove(fn()), 0.004))
        encode(buf, name, EFFECT_QUALITY)
        print("%-13s %.3f s" % (name, len(buf) / RATE))

    loop = normalise(dc_remove(music.render()))
    encode(loop, "Music", MUSIC_QUALITY)
    print("%-13s %.3f s (%d samples, loops at %d BPM x %d bars)"
          % ("Music", len(loop) / RATE, len(loop), music.BPM, music.BARS))


if __name__ == "__main__":
    main()
