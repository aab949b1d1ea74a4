#!/usr/bin/env python3
"""Measures the first levels with the newcomer-like bot.

Runs `vormix --headless --autoplay-human` from a fresh install on each seed (several runs at
once), reads the bot's "round" decisions from the event stream and prints, per level, how many
attempts the bot needed to clear it: the median over the seeds, the spread, and how often the
first attempt cleared it. A seed that never cleared a level within the run counts as needing
more attempts than any seed that did (it sorts last).

  python3 tools/level/measure.py --vormix build/rel/vormix --seeds 1-16 --levels 8

The goal it checks (exit status 1 when missed): level 1 cleared at the first attempt on at
least 3 of 4 seeds; levels 1 to 5 each within 3 attempts at the median; no level up to
--levels needing more than 3 times the median attempts of the level before it.
"""

import argparse
import concurrent.futures
import json
import math
import pathlib
import statistics
import sqlite3
import subprocess
import sys
import tempfile

NEVER = math.inf


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            seeds.extend(range(int(lo), int(hi) + 1))
        else:
            seeds.append(int(part))
    return seeds


def store(data, stored):
    """Writes whole-number preferences into a fresh data folder's store, as the game keeps them
    (kind 0 is an integer)."""
    data.mkdir(parents=True, exist_ok=True)
    with sqlite3.connect(data / "prefs.sqlite") as db:
        db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                   "value)")
        db.executemany("INSERT OR REPLACE INTO prefs VALUES (?, 0, ?)", stored)
    db.close()


def run(vormix, seed, seconds, style, assets, stored=()):
    with tempfile.TemporaryDirectory(prefix="vormix-measure-") as tmp:
        events = pathlib.Path(tmp) / "events.jsonl"
        if stored:
            store(pathlib.Path(tmp) / "data", stored)
        cmd = [vormix, "--headless", style, "--seed", str(seed), "--seconds", str(seconds),
               "--data-dir", str(pathlib.Path(tmp) / "data"), "--events", str(events)]
        if assets:
            cmd += ["--assets", assets]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        rounds = []
        for line in events.read_text().splitlines():
            e = json.loads(line)
            if e.get("event") == "autopilot" and e.get("decision") == "round":
                rounds.append(e)
        return seed, rounds


def attempts_per_level(rounds, levels):
    """Attempts the bot needed for each level 1..levels (NEVER when not cleared)."""
    out = {}
    for level in range(1, levels + 1):
        tries = 0
        cleared = False
        for r in rounds:
            if r["level"] != level:
                continue
            tries += 1
            if r["cleared"]:
                cleared = True
                break
        out[level] = tries if cleared else NEVER
    return out


def median(values):
    finite = sorted(values)
    m = statistics.median_low(finite) if len(finite) % 2 else None
    if m is None:
        a, b = finite[len(finite) // 2 - 1], finite[len(finite) // 2]
        m = NEVER if NEVER in (a, b) else (a + b) / 2
    return m


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--vormix", default=str(root / "build" / "rel" / "vormix"))
    p.add_argument("--assets", default="", help="assets folder (default: the program's)")
    p.add_argument("--seeds", default="1-16")
    p.add_argument("--levels", type=int, default=8)
    p.add_argument("--seconds", type=float, default=1800, help="game time per seed")
    p.add_argument("--style", default="--autoplay-human")
    p.add_argument("-j", "--jobs", type=int, default=8)
    p.add_argument("--json", action="store_true", help="print the per-seed figures as JSON")
    p.add_argument("--stored", action="append", default=[], metavar="KEY=N",
                   help="a whole-number preference stored before the run (repeatable), e.g. "
                        "Level=8 ParamSpeed=9 ParamDamage=160; the first round then plays at "
                        "those stats (store high CoinUpgradeSpeed/CoinUpgradeDamage prices to "
                        "keep the bot from buying before it)")
    a = p.parse_args()
    stored = []
    for item in a.stored:
        key, _, value = item.partition("=")
        stored.append((key, int(value)))

    seeds = parse_seeds(a.seeds)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = [pool.submit(run, a.vormix, s, a.seconds, a.style, a.assets, stored) for s in seeds]
        for f in futures:
            seed, rounds = f.result()
            results[seed] = rounds

    per_seed = {s: attempts_per_level(results[s], a.levels) for s in seeds}
    first_try = sum(1 for s in seeds if per_seed[s][1] == 1)
    all_rounds = [r for s in seeds for r in results[s]]
    print(f"seeds {len(seeds)}, rounds {len(all_rounds)}, style {a.style}")
    print(f"level 1 cleared at the first attempt: {first_try} of {len(seeds)}")
    print("level  median  min  max  not-cleared  first-try  median-progress-of-losses")
    medians = {}
    ok = first_try * 4 >= 3 * len(seeds)
    for level in range(1, a.levels + 1):
        vals = [per_seed[s][level] for s in seeds]
        m = median(vals)
        medians[level] = m
        finite = [v for v in vals if v != NEVER]
        losses = [r["progress"] for r in all_rounds if r["level"] == level and not r["cleared"]]
        lp = statistics.median(losses) if losses else "-"
        firsts = sum(1 for v in vals if v == 1)
        print(f"{level:5}  {m:6}  {min(finite) if finite else '-':>3}  "
              f"{max(finite) if finite else '-':>3}  {len(vals) - len(finite):11}  "
              f"{firsts:9}  {lp}")
        if level <= 5 and not m <= 3:
            ok = False
        if level > 1 and medians[level - 1] != NEVER and m > 3 * max(1, medians[level - 1]):
            ok = False
    killers = [r.get("killerSize", -1) for r in all_rounds if not r["cleared"]]
    if killers:
        counts = ", ".join(f"size {k}: {killers.count(k)}" for k in sorted(set(killers)))
        print(f"losses by the size of the ball that touched the car: {counts}")
    firsts = [results[s][0] for s in seeds if results[s]]
    if firsts:
        print(f"first rounds: {sum(r['cleared'] for r in firsts)} of {len(firsts)} cleared, "
              f"median progress {statistics.median(r['progress'] for r in firsts)} %, "
              f"median length {statistics.median(r['seconds'] for r in firsts):.1f} s")
    coins = [r["coin"] for r in all_rounds]
    if coins:
        print(f"coins at the end of a round: median {statistics.median(coins)}")
    if a.json:
        print(json.dumps({str(s): {str(k): (None if v == NEVER else v)
                                   for k, v in per_seed[s].items()} for s in seeds}))
    print("goal met" if ok else "goal missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
