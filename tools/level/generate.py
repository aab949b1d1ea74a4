#!/usr/bin/env python3
"""Writes the level table assets/Level.bytes.

One row per level, line k - 1 for level k: "quota,families,minCoin,maxCoin".
Rows are joined by a single line feed and the file has no final line feed (a final
line feed would add an empty, invalid last line). Line 430 is also the row of every
level past the table, so the table ends on its hardest row.

Run from anywhere:  python3 tools/level/generate.py [--out PATH] [--check]
"""

import argparse
import math
import pathlib
import sys

LINES = 431

# Quota in units (a largest ball is 8 units).
QUOTA_START = 8
QUOTA_END = 56
QUOTA_RATE = 110.0  # levels 4 to 8: the early rise, about 63% of it within 110 levels
# From level 9 on the quota rises far more slowly, from 11 towards 55: a ball's number grows
# with the level times the upgrades while the fire power per coin spent stays about the same,
# so every extra unit costs more firing time the further the player gets.
LATE_START = 11
LATE_RISE = 44
LATE_RATE = 300.0

# The first levels teach: level 1 is a few smallest-ball bursts, so a newcomer at the starting
# fire rate (2 bullets a second) nearly always wins it; the next two lead into the curve.
EARLY_QUOTAS = {1: 3, 2: 6, 3: 8}

# Quota caps from level 9, (last level, most units). Between levels 30 and 40 a newcomer's fire
# rate passes 20 bullets a second, where the gun fires ten volleys a second at most: the next
# upgrades add less fire than the ones before while the balls' numbers keep growing with them.
# There the quota steps down from 11 to 9 units (never below the 8 of one largest ball: less
# would let the first large ball overfill the level and keep the spawner open) until the
# upgrades have caught up, and comes back to 10.
QUOTA_CAPS = [(28, 11), (40, 9), (60, 10)]
# Past the caps the quota climbs one unit every RAMP_LEVELS levels from the last cap, until the
# slow curve above is the lower of the two (near level 300).
RAMP_LEVELS = 8


def cap(level: int) -> int:
    for last, most in QUOTA_CAPS:
        if level <= last:
            return most
    last, most = QUOTA_CAPS[-1]
    return most + (level - last) // RAMP_LEVELS


def quota(level: int) -> int:
    if level in EARLY_QUOTAS:
        return EARLY_QUOTAS[level]
    if level <= 8:
        rise = (QUOTA_END - QUOTA_START) * (1.0 - math.exp(-(level - 1) / QUOTA_RATE))
        return QUOTA_START + int(round(rise))
    rise = LATE_RISE * (1.0 - math.exp(-(level - 8) / LATE_RATE))
    return min(LATE_START + int(round(rise)), cap(level))


def families(level: int) -> int:
    # Ball families allowed on the field at once: 1 while the player learns, up to 4. Every
    # level of a stretch allows the same: a tenth level with one family more stood as a wall.
    if level <= 3:
        return 1
    if level <= 80:
        return 2
    if level <= 140:
        return 3
    return 4


# Coin-value index range [lo, hi): index 0, 1, 2, 3 is worth 1, 2, 4, 8 coins.
COIN_STEPS = [
    (8, (0, 1)),
    (13, (0, 2)),
    (20, (0, 3)),
    (28, (1, 3)),
    (33, (2, 4)),
    (LINES, (3, 4)),
]


def coins(level: int) -> tuple:
    for last, rng in COIN_STEPS:
        if level <= last:
            return rng
    return COIN_STEPS[-1][1]


def row(level: int) -> str:
    lo, hi = coins(level)
    return f"{quota(level)},{families(level)},{lo},{hi}"


def table() -> str:
    return "\n".join(row(level) for level in range(1, LINES + 1))


def check(text: str) -> list:
    """Returns the problems of a table text (empty when it is valid)."""
    problems = []
    lines = text.split("\n")
    if len(lines) < LINES:
        problems.append(f"{len(lines)} lines, need at least {LINES}")
    for i, line in enumerate(lines):
        fields = [f.strip() for f in line.split(",")]
        try:
            q, fam, lo, hi = (int(f) for f in fields[:4])
        except ValueError:
            problems.append(f"line {i + 1}: not four integers: {line!r}")
            continue
        if q < 1:
            problems.append(f"line {i + 1}: quota {q} below 1")
        if not 1 <= fam <= 4:
            problems.append(f"line {i + 1}: families {fam} outside 1..4")
        if not (0 <= lo <= 3 and lo <= hi <= 4):
            problems.append(f"line {i + 1}: coin range {lo}..{hi} invalid")
    return problems


def main() -> int:
    root = pathlib.Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=root / "assets" / "Level.bytes")
    parser.add_argument("--check", action="store_true", help="only check the existing file")
    args = parser.parse_args()
    if args.check:
        problems = check(args.out.read_text(encoding="ascii"))
    else:
        text = table()
        problems = check(text)
        if not problems:
            args.out.write_bytes(text.encode("ascii"))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
