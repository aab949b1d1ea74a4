#!/usr/bin/env python3
"""Synthesize every Vormix sound into assets/sounds/.

Usage: python3 tools/sound/generate.py

Effects are 44100 Hz 16-bit mono WAV named after their clip names; the music
loop is encoded to OGG Vorbis with sox (repeatable mode). Everything is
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


def main():
    if shutil.which("sox") is None:
        raise SystemExit("sox is needed to encode the music (apt-get install sox libsox-fmt-vorbis)")
    os.makedirs(OUT, exist_ok=True)
    for name, fn in sfx.CLIPS.items():
        buf = normalise(fade_out(dc_remove(fn()), 0.004))
        path = os.path.join(OUT, name + ".wav")
        write_wav(path, buf)
        print("%-13s %.3f s" % (name, len(buf) / RATE))

    loop = normalise(dc_remove(music.render()))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "Music.wav")
        write_wav(wav, loop)
        ogg = os.path.join(OUT, "Music.ogg")
        subprocess.run(["sox", "-R", "-V1", wav, "-C", "5", ogg], check=True)
    print("%-13s %.3f s (%d samples, loops at %d BPM x %d bars)"
          % ("Music", len(loop) / RATE, len(loop), music.BPM, music.BARS))


if __name__ == "__main__":
    main()
