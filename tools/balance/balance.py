#!/usr/bin/python3
"""Balance report: the autopilot plays headless over many seeds and the results are set against
the level table.

Each seed is one player from a fresh install playing for --seconds of game time (several seeds
at once, one process each). From the event stream it reads the bot's rounds (level, cleared,
seconds), the coin balance, the upgrade prices as stored, and writes to --out:

  report.md     levels reached per game and per hour of play, time per level, coins earned per
                level against the upgrade prices, deaths per level
  table.png     the level table's curve (quota, family limit, coin range) with the bot's time
                and deaths per level over it
  coins.png     coins earned per level against the price of the next upgrade
  progress.png  level reached over play time, one line per seed

  python3 tools/balance/balance.py --vormix build/rel/vormix --seeds 1-16 --seconds 3600

It reports; it changes nothing. A "game" is one round, from the play control to the level
cleared or lost.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
FPS = 60
COIN_VALUES = [1, 2, 4, 8]  # coin index -> worth

sys.path.insert(0, str(ROOT / "tools" / "level"))
from measure import parse_seeds  # noqa: E402  (the seed-list syntax both tools take)


def read_table(path):
    rows = []
    for line in path.read_text().splitlines():
        quota, families, lo, hi = (int(x) for x in line.split(","))
        rows.append({"quota": quota, "families": families, "minCoin": lo, "maxCoin": hi})
    return rows


def play(vormix, seed, seconds, style, assets):
    """Runs one seed; returns its parsed events."""
    with tempfile.TemporaryDirectory(prefix="vormix-balance-") as tmp:
        events = pathlib.Path(tmp) / "events.jsonl"
        cmd = [vormix, "--headless", style, "--seed", str(seed), "--seconds", str(seconds),
               "--data-dir", str(pathlib.Path(tmp) / "data"), "--events", str(events),
               "--assets", str(assets)]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return seed, [json.loads(line) for line in events.read_text().splitlines() if line]


def summarise(events):
    """Rounds of one seed, each with the coins it earned and the prices when it started."""
    rounds = []
    coin = 0
    prices = {"CoinUpgradeSpeed": 2, "CoinUpgradeDamage": 2}
    current = None
    for e in events:
        kind = e.get("event")
        if kind == "coin":
            if current is not None and e["coin"] > coin:
                current["earned"] += e["coin"] - coin
            coin = e["coin"]
        elif kind == "pref" and e.get("key") in prices:
            prices[e["key"]] = e["value"]
        elif kind == "autopilot" and e.get("decision") == "round-start":
            current = {"level": e["level"], "earned": 0, "start": e["frame"] / FPS,
                       "price": min(prices.values())}
        elif kind == "autopilot" and e.get("decision") == "round" and current is not None:
            current.update(cleared=e["cleared"], seconds=e["seconds"], end=e["frame"] / FPS)
            rounds.append(current)
            current = None
    return rounds


def per_level(runs):
    """level -> lists over the seeds of: time spent, deaths, coins earned, price at start."""
    out = collections.defaultdict(lambda: {"time": [], "deaths": [], "coins": [], "price": []})
    for rounds in runs.values():
        seen = collections.defaultdict(lambda: {"time": 0.0, "deaths": 0, "coins": 0,
                                                "price": None, "cleared": False})
        for r in rounds:
            s = seen[r["level"]]
            s["time"] += r["seconds"]
            s["coins"] += r["earned"]
            s["deaths"] += 0 if r["cleared"] else 1
            s["cleared"] = s["cleared"] or r["cleared"]
            if s["price"] is None:
                s["price"] = r["price"]
        for level, s in seen.items():
            # Only levels the seed finished count for time and coins: the last one was cut off.
            if s["cleared"]:
                out[level]["time"].append(s["time"])
                out[level]["coins"].append(s["coins"])
            out[level]["deaths"].append(s["deaths"])
            out[level]["price"].append(s["price"])
    return out


def mean(xs):
    return statistics.fmean(xs) if xs else float("nan")


def write_report(out, args, runs, levels, table):
    hours = args.seconds / 3600
    reached = {seed: max((r["level"] + (1 if r["cleared"] else 0) for r in rounds), default=1)
               for seed, rounds in runs.items()}
    games = {seed: len(rounds) for seed, rounds in runs.items()}
    lines = [f"# Balance report ({args.style}, {len(runs)} seeds, {args.seconds:g} s of play each)",
             "", f"Command: `{' '.join(sys.argv)}`", "",
             "| seed | games | level reached | levels per game | levels per hour |",
             "| ---: | ---: | ---: | ---: | ---: |"]
    for seed in sorted(runs):
        gained = reached[seed] - 1
        per_game = gained / games[seed] if games[seed] else 0
        lines.append(f"| {seed} | {games[seed]} | {reached[seed]} | {per_game:.2f} | "
                     f"{gained / hours:.1f} |")
    med = statistics.median(reached.values())
    lines += ["", f"Median level reached: {med:g}; levels per hour (median): "
              f"{statistics.median((v - 1) / hours for v in reached.values()):.1f}.", "",
              "| level | quota | families | coin range | seeds | time to clear, s | deaths | "
              "coins earned | cheapest upgrade at start |",
              "| ---: | ---: | ---: | --- | ---: | ---: | ---: | ---: | ---: |"]
    for level in sorted(levels):
        row = table[min(level, len(table)) - 1]
        v = levels[level]
        lo, hi = COIN_VALUES[row["minCoin"]], COIN_VALUES[row["maxCoin"] - 1]
        lines.append(f"| {level} | {row['quota']} | {row['families']} | {lo}-{hi} | "
                     f"{len(v['deaths'])} | {mean(v['time']):.1f} | {mean(v['deaths']):.2f} | "
                     f"{mean(v['coins']):.1f} | {mean(v['price']):.1f} |")
    (out / "report.md").write_text("\n".join(lines) + "\n")


def plot(out, runs, levels, table):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    top = max(levels) if levels else 10
    span = range(1, max(top + 5, 20) + 1)
    rows = [table[min(level, len(table)) - 1] for level in span]
    played = sorted(levels)

    # Three panels over one level axis: the table's curve, its coin worth, the bot's results.
    fig, (top, mid, low) = plt.subplots(3, 1, figsize=(10, 9), sharex=True,
                                        gridspec_kw={"height_ratios": [3, 1.4, 3]})
    top.plot(span, [r["quota"] for r in rows], color="tab:blue", label="quota (units)")
    top.set_ylabel("quota, units", color="tab:blue")
    top.set_ylim(bottom=0)
    fam = top.twinx()
    fam.step(span, [r["families"] for r in rows], where="mid", color="tab:purple",
             label="family limit")
    fam.set_ylabel("families at once", color="tab:purple")
    fam.set_ylim(0, 4.5)
    fam.set_yticks([1, 2, 3, 4])
    handles = top.get_legend_handles_labels()[0] + fam.get_legend_handles_labels()[0]
    labels = top.get_legend_handles_labels()[1] + fam.get_legend_handles_labels()[1]
    top.legend(handles, labels, loc="upper left", fontsize=8)
    top.set_title("Level table and the bot's results")
    top.grid(alpha=0.3)

    mid.fill_between(span, [COIN_VALUES[r["minCoin"]] for r in rows],
                     [COIN_VALUES[r["maxCoin"] - 1] for r in rows], step="mid", alpha=0.35,
                     color="tab:orange", label="coin worth, least to most")
    mid.set_ylabel("coin worth")
    mid.set_yticks(COIN_VALUES)
    mid.set_ylim(0, 9)
    mid.legend(loc="upper left", fontsize=8)
    mid.grid(alpha=0.3)

    low.plot(played, [mean(levels[lv]["time"]) for lv in played], "o-", color="tab:green",
             markersize=3, label="seconds to clear (mean over seeds)")
    low.set_ylabel("seconds to clear", color="tab:green")
    low.set_ylim(bottom=0)
    deaths = low.twinx()
    deaths.bar(played, [mean(levels[lv]["deaths"]) for lv in played], alpha=0.3,
               color="tab:red", label="deaths (mean over seeds)")
    deaths.set_ylabel("deaths per level", color="tab:red")
    deaths.set_ylim(bottom=0)
    handles = low.get_legend_handles_labels()[0] + deaths.get_legend_handles_labels()[0]
    labels = low.get_legend_handles_labels()[1] + deaths.get_legend_handles_labels()[1]
    low.legend(handles, labels, loc="upper left", fontsize=8)
    low.set_xlabel("level")
    low.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out / "table.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(10, 5))
    ax.plot(played, [mean(levels[lv]["coins"]) for lv in played], "o-",
            label="coins earned at the level, all attempts (mean over seeds)")
    ax.plot(played, [mean(levels[lv]["price"]) for lv in played], "s--",
            label="cheapest upgrade at the level's start")
    ax.set_xlabel("level")
    ax.set_ylabel("coins")
    ax.legend()
    ax.set_title("Coins earned per level against upgrade prices")
    fig.tight_layout()
    fig.savefig(out / "coins.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(10, 5))
    for seed, rounds in sorted(runs.items()):
        xs, ys = [0.0], [1]
        for r in rounds:
            xs.append(r["end"] / 60)
            ys.append(r["level"] + (1 if r["cleared"] else 0))
        ax.step(xs, ys, where="post", label=f"seed {seed}", alpha=0.7)
    ax.set_xlabel("minutes of play")
    ax.set_ylabel("level")
    if len(runs) <= 12:
        ax.legend(fontsize=7)
    ax.set_title(f"Level reached over play time ({len(runs)} seeds, one line each)")
    fig.tight_layout()
    fig.savefig(out / "progress.png", dpi=100)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--vormix", default=str(ROOT / "build" / "rel" / "vormix"))
    parser.add_argument("--assets", default=str(ROOT / "assets"))
    parser.add_argument("--seeds", default="1-8")
    parser.add_argument("--seconds", type=float, default=1800)
    parser.add_argument("--style", choices=["demo", "human"], default="demo")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "build" / "balance")
    args = parser.parse_args()
    style = "--autoplay" if args.style == "demo" else "--autoplay-human"
    args.out.mkdir(parents=True, exist_ok=True)
    table = read_table(pathlib.Path(args.assets) / "Level.bytes")
    runs = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = [pool.submit(play, args.vormix, s, args.seconds, style, args.assets)
                for s in parse_seeds(args.seeds)]
        for job in concurrent.futures.as_completed(jobs):
            seed, events = job.result()
            runs[seed] = summarise(events)
    levels = per_level(runs)
    write_report(args.out, args, runs, levels, table)
    plot(args.out, runs, levels, table)
    print(f"balance: wrote {args.out}/report.md, table.png, coins.png, progress.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
