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
  attempts.png  median attempts per level, against another run's (--compare) when given
  attempts.json the per-level median attempts and the minutes each seed took to reach each
                level, which a later run's --compare reads

The curve's goal is checked and reported (exit status 1 when missed, with --check): median
attempts at most 3 a level up to level 30 and at most 5 up to 60, no level above twice the median
of its four neighbours, and the median seed at level 60 within two hours of play.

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
from measure import NEVER, median, parse_seeds  # noqa: E402  (shared with the first-levels tool)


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


def attempts(runs, top):
    """level -> the median over the seeds of the attempts it took to clear it; a seed that did
    not clear it in its run counts as more attempts than any seed that did."""
    out = {}
    for level in range(1, top + 1):
        per_seed = []
        for rounds in runs.values():
            tries = [r for r in rounds if r["level"] == level]
            cleared = any(r["cleared"] for r in tries)
            per_seed.append(len(tries) if cleared else NEVER)
        out[level] = median(per_seed)
    return out


def minutes_to(runs, level):
    """The median over the seeds of the minutes of play to reach `level` (NEVER when half of
    them did not)."""
    times = []
    for rounds in runs.values():
        done = [r["end"] for r in rounds if r["cleared"] and r["level"] + 1 >= level]
        times.append(done[0] / 60 if done else NEVER)
    return median(times)


def goal(med, runs, seconds):
    """The curve's goal as (text, met) lines."""
    lines = []
    to30 = [med[lv] for lv in range(1, 31) if lv in med]
    to60 = [med[lv] for lv in range(1, 61) if lv in med]
    lines.append((f"median attempts up to level 30 at most 3 (largest {max(to30):g})",
                  len(to30) == 30 and max(to30) <= 3))
    lines.append((f"median attempts up to level 60 at most 5 (largest {max(to60):g})",
                  len(to60) == 60 and max(to60) <= 5))
    steep = []
    for lv in range(1, 61):
        around = [med[n] for n in (lv - 2, lv - 1, lv + 1, lv + 2) if n in med and n >= 1]
        if lv in med and around and med[lv] > 2 * max(1, statistics.median(around)):
            steep.append(lv)
    lines.append(("no level up to 60 above twice the median of its four neighbours"
                  + (f" (above: {', '.join(map(str, steep))})" if steep else ""), not steep))
    t60 = minutes_to(runs, 60)
    lines.append((f"the median seed reaches level 60 within 120 minutes of play "
                  f"({'not within the run' if t60 == NEVER else f'{t60:.0f} minutes'})",
                  t60 != NEVER and t60 <= 120 and seconds >= 60))
    return lines


def mean(xs):
    return statistics.fmean(xs) if xs else float("nan")


def fmt(v):
    return "never" if v == NEVER else f"{v:g}"


def write_report(out, args, runs, levels, table, med, before):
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
    lines += ["", f"Median level reached: {statistics.median(reached.values()):g}; levels per "
              f"hour (median): "
              f"{statistics.median((v - 1) / hours for v in reached.values()):.1f}; minutes to "
              f"reach level 30, 45, 60 (median seed): "
              f"{', '.join(fmt(round(minutes_to(runs, lv))) if minutes_to(runs, lv) != NEVER else 'never' for lv in (30, 45, 60))}.",
              "", "## The curve's goal", ""]
    for text, met in goal(med, runs, args.seconds):
        lines.append(f"- {'met' if met else 'MISSED'}: {text}")
    lines += ["", "Median attempts per level (ten to a row):", "", "```"]
    top = max(med) if med else 0
    for start in range(1, top + 1, 10):
        row = [fmt(med[lv]) for lv in range(start, min(start + 10, top + 1))]
        lines.append(f"{start:3}-{min(start + 9, top):<3} " + " ".join(f"{v:>5}" for v in row))
    lines.append("```")
    if before:
        lines += ["", f"Before (`--compare {args.compare}`):", "", "```"]
        btop = max(before) if before else 0
        for start in range(1, btop + 1, 10):
            row = [fmt(before[lv]) for lv in range(start, min(start + 10, btop + 1))]
            lines.append(f"{start:3}-{min(start + 9, btop):<3} " +
                         " ".join(f"{v:>5}" for v in row))
        lines.append("```")
    lines += ["", "| level | quota | families | coin range | seeds | time to clear, s | deaths | "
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
    return all(met for _, met in goal(med, runs, args.seconds))


def plot_attempts(out, med, before, label):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(10, 5))
    cap = 30  # taller medians are drawn at the top of the plot

    def series(m):
        # Up to the last level the median seed cleared within the run (past it the median is
        # "not cleared", which says how far the run went rather than how hard the level is).
        xs = sorted(x for x in m if m[x] != NEVER)
        return xs, [min(m[x], cap) for x in xs]

    if before:
        ax.plot(*series(before), "s--", color="tab:gray", markersize=3,
                label=f"before ({label})")
    ax.plot(*series(med), "o-", color="tab:blue", markersize=3, label="after (this run)")
    ax.axhline(3, color="tab:green", lw=0.8, ls=":")
    ax.axhline(5, color="tab:orange", lw=0.8, ls=":")
    ax.axvline(30, color="tab:green", lw=0.8, ls=":")
    ax.axvline(60, color="tab:orange", lw=0.8, ls=":")
    ax.set_ylim(0, cap + 0.5)
    ax.set_xlabel("level")
    ax.set_ylabel("median attempts over the seeds")
    ax.set_title("Attempts per level: at most 3 up to level 30, at most 5 up to 60")
    ax.legend()
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out / "attempts.png", dpi=100)
    plt.close(fig)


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
    parser.add_argument("--compare", type=pathlib.Path,
                        help="an earlier run's --out folder, drawn as 'before' in attempts.png")
    parser.add_argument("--check", action="store_true",
                        help="exit with status 1 when the curve's goal is missed")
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
    top = max((r["level"] for rounds in runs.values() for r in rounds), default=0)
    med = attempts(runs, top)
    before = {}
    if args.compare:
        saved = json.loads((args.compare / "attempts.json").read_text())
        before = {int(k): (NEVER if v is None else v) for k, v in saved["attempts"].items()}
    (args.out / "attempts.json").write_text(json.dumps(
        {"attempts": {str(k): (None if v == NEVER else v) for k, v in med.items()}}))
    met = write_report(args.out, args, runs, levels, table, med, before)
    plot(args.out, runs, levels, table)
    plot_attempts(args.out, med, before, str(args.compare))
    print(f"balance: wrote {args.out}/report.md, table.png, coins.png, progress.png, "
          "attempts.png")
    print("goal met" if met else "goal missed")
    return 1 if args.check and not met else 0


if __name__ == "__main__":
    sys.exit(main())
