#!/usr/bin/python3
"""Soak: the autopilot plays for a long stretch on a build with AddressSanitizer and
UndefinedBehaviorSanitizer, and the run is checked for what only shows over time.

  python3 tools/balance/soak.py                   # 2 simulated hours (2 runs of 1 h at once)
  python3 tools/balance/soak.py --hours 0.05 --runs 1 --vormix build/test/vormix   # CI

Without --vormix it builds build/soak (optimised, sanitizers on) first. Each run is one player
from a fresh install with its own seed. A run fails on:
  - a crash (a signal or a non-zero exit status) or any sanitizer report on standard error;
  - a pool that keeps growing once play is steady: a new pooled copy made in each of the last
    three quarters of a run (after its first 10 simulated minutes);
  - stored preferences that disagree with the game: at every game over the coin balance last
    stored must equal the game's balance, and at the end every stored value the state dump
    shows for the session must match it;
  - a level that rises by anything but one per completion.
Exit status 0 when every run passes, 1 otherwise; each failure is one line.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
FPS = 60
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "AddressSanitizer:", "UndefinedBehaviorSanitizer")


def build():
    out = ROOT / "build" / "soak"
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(out), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVORMIX_SANITIZE=ON",
                    "-DVORMIX_TESTS=OFF", "-DVORMIX_BENCH=OFF", "-DVORMIX_SANDBOX=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(out), "--target", "vormix", "-j",
                    str(min(8, os.cpu_count() or 2))], check=True, stdout=subprocess.DEVNULL)
    return out / "vormix"


def check_pools(events, seconds):
    steady = min(600.0, seconds / 4)
    quarter = (seconds - steady) / 4
    if quarter <= 0:
        return []
    grew = {}
    for e in events:
        if e.get("event") == "pool":
            t = e["frame"] / FPS - steady
            if t >= 0:
                grew.setdefault(e["index"], set()).add(min(3, int(t // quarter)))
    return [f"pool {index} still grows in steady play (quarters {sorted(q)})"
            for index, q in grew.items() if {1, 2, 3} <= q]


def check_prefs(events, dump):
    problems = []
    stored_coin = None
    level, completed = None, False
    for e in events:
        kind = e.get("event")
        if kind == "pref" and e["key"] == "Coin":
            stored_coin = e["value"]
        elif kind == "pref" and e["key"] == "Level":
            if level is not None and (e["value"] != level + 1 or not completed):
                problems.append(f"frame {e['frame']}: level stored as {e['value']} after "
                                f"{level}{'' if completed else ' without a completion'}")
            level, completed = e["value"], False
        elif kind == "state" and e.get("value") == "GameComplete":
            completed = True
        elif kind == "autopilot" and e.get("decision") == "round" and not e["cleared"]:
            # The bot's round report carries the session's balance as the game over shows it.
            if stored_coin is not None and stored_coin != e["coin"]:
                problems.append(f"frame {e['frame']}: game over with {e['coin']} coins, "
                                f"{stored_coin} stored")
    prefs = dump.get("prefs", {})
    gm = dump.get("GameManager", {})
    pairs = [("Coin", "coin"), ("BestScore", "bestScore"), ("CoinUpgradeDamage",
                                                          "coinUpgradeDamage")]
    for key, field in pairs:
        if key in prefs and field in gm and prefs[key] != gm[field]:
            problems.append(f"at exit {key} stored as {prefs[key]}, the game has {gm[field]}")
    return problems


def soak(vormix, seed, seconds):
    with tempfile.TemporaryDirectory(prefix="vormix-soak-") as tmp:
        tmp = pathlib.Path(tmp)
        cmd = [str(vormix), "--headless", "--autoplay", "--seed", str(seed), "--seconds",
               str(seconds), "--data-dir", str(tmp / "data"), "--events", str(tmp / "ev.jsonl"),
               "--dump-state", str(tmp / "dump.json"), "--assets", str(ROOT / "assets")]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1")
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                              text=True, errors="replace")
        problems = []
        if proc.returncode != 0:
            problems.append(f"exit status {proc.returncode}")
        for line in proc.stderr.splitlines():
            if any(mark in line for mark in SANITIZER_MARKS):
                problems.append("sanitizer: " + line.strip())
                break
        events, dump = [], {}
        if (tmp / "ev.jsonl").exists():
            events = [json.loads(x) for x in (tmp / "ev.jsonl").read_text().splitlines() if x]
        if (tmp / "dump.json").exists():
            dump = json.loads((tmp / "dump.json").read_text())
        elif proc.returncode == 0:
            problems.append("no state dump")
        rounds = sum(1 for e in events if e.get("decision") == "round")
        problems += check_pools(events, seconds)
        problems += check_prefs(events, dump)
        return seed, rounds, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--vormix", help="a sanitized build of the game (default: build it)")
    parser.add_argument("--hours", type=float, default=2.0, help="simulated hours in all")
    parser.add_argument("--runs", type=int, default=2, help="runs at once, sharing the hours")
    parser.add_argument("--seed", type=int, default=1, help="seed of the first run")
    args = parser.parse_args()
    vormix = pathlib.Path(args.vormix) if args.vormix else build()
    seconds = args.hours * 3600 / args.runs
    failed = False
    with concurrent.futures.ThreadPoolExecutor(args.runs) as pool:
        jobs = [pool.submit(soak, vormix, args.seed + i, seconds) for i in range(args.runs)]
        for job in jobs:
            seed, rounds, problems = job.result()
            status = "ok" if not problems else "FAILED"
            print(f"soak: seed {seed}: {seconds / 60:g} simulated minutes, {rounds} rounds: "
                  f"{status}")
            for p in problems:
                print(f"soak: seed {seed}: {p}")
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
