#!/usr/bin/env python3
"""Generate every Vormix sprite: SVG -> PNG (rsvg-convert), plus the manifest.

Usage: python3 tools/art/generate.py [--only PREFIX] [--no-optimise] [--svg-dir DIR]

The palette lives in palette.py (one palette for everything; see its docstring).
Output goes to assets/sprites/; SVG sources are written to a scratch folder and
not kept. Deterministic: no clock, fixed random seeds, stable ordering.
"""

import argparse
import json
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balls  # noqa: E402
import backgrounds  # noqa: E402
import cars  # noqa: E402
import items  # noqa: E402
import readme  # noqa: E402
import ui  # noqa: E402
from svgkit import contrast, have_tools, luminance, rasterise  # noqa: E402
import palette as P  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites")

# A ball centre must keep both a white and an INK number readable.
LUM_MIN, LUM_MAX = 0.17, 0.36


def check_ball_colours():
    bad = []
    for name, col in balls.centre_colours():
        lum = luminance(col)
        if not (LUM_MIN <= lum <= LUM_MAX):
            bad.append("%s %s luminance %.3f" % (name, col, lum))
    if bad:
        raise SystemExit("ball centre colours out of the readable range:\n  " + "\n  ".join(bad))
    worst_w = min(contrast(c, "#FFFFFF") for _, c in balls.centre_colours())
    worst_d = min(contrast(c, P.INK) for _, c in balls.centre_colours())
    print("ball centres: worst contrast white %.2f, ink %.2f" % (worst_w, worst_d))


def all_jobs():
    jobs = []
    for mod in (balls, cars, items, backgrounds, ui):
        jobs.extend(mod.jobs())
    names = [j["name"] for j in jobs]
    dup = {n for n in names if names.count(n) > 1}
    # a file shared by several names must come from the same drawing
    files = {}
    for j in jobs:
        if j["file"] in files and files[j["file"]] is not j["doc"]:
            raise SystemExit("two different drawings for %s" % j["file"])
        files[j["file"]] = j["doc"]
    if dup:
        raise SystemExit("duplicate sprite names: %s" % sorted(dup))
    return jobs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", default="", help="render only sprites whose name starts with this")
    ap.add_argument("--no-optimise", action="store_true")
    ap.add_argument("--svg-dir", default="")
    args = ap.parse_args()

    missing = have_tools()
    if missing:
        raise SystemExit("missing tools: %s (apt-get install librsvg2-bin)" % ", ".join(missing))
    check_ball_colours()
    jobs = all_jobs()
    svg_dir = args.svg_dir or tempfile.mkdtemp(prefix="vormix-svg-")

    todo = [j for j in jobs if j["name"].startswith(args.only) and "doc" in j]
    # several names may share one file (aliases): render each file once
    seen = set()
    unique = []
    for j in todo:
        if j["file"] not in seen:
            seen.add(j["file"])
            unique.append(j)

    def render(j):
        svg = os.path.join(svg_dir, j["file"][:-4] + ".svg")
        rasterise(j["doc"].svg(), svg, os.path.join(OUT, j["file"]), optimise=not args.no_optimise)
        return j["file"]

    with ThreadPoolExecutor(max_workers=max(2, os.cpu_count() or 2)) as ex:
        for _ in ex.map(render, unique):
            pass

    manifest = {"sprites": {}}
    for j in jobs:
        e = {"file": j["file"], "ppu": j["ppu"], "pivot": j.get("pivot", [0.5, 0.5])}
        if j.get("slice"):
            e["slice"] = j["slice"]
        e["size"] = [j["doc"].w, j["doc"].h] if "doc" in j else j["size"]
        manifest["sprites"][j["name"]] = e
    with open(os.path.join(OUT, "manifest.json"), "w") as fh:
        # one sprite per line keeps diffs readable
        items = sorted(manifest["sprites"].items())
        fh.write('{"sprites": {\n')
        fh.write(",\n".join(" %s: %s" % (json.dumps(k), json.dumps(v, sort_keys=True)) for k, v in items))
        fh.write("\n}}\n")
    with open(os.path.join(OUT, "rigs.json"), "w") as fh:
        json.dump(cars.rigs(), fh, indent=1, sort_keys=True)
        fh.write("\n")
    readme.write(jobs, backgrounds.GROUND_TOP_UNITS, os.path.join(OUT, "README.md"))
    missing_desc = [j["name"] for j in jobs if not j.get("desc")]
    if missing_desc:
        raise SystemExit("sprites without a description: %s" % missing_desc)
    print("rendered %d files, manifest lists %d sprites (svg in %s)" % (len(unique), len(jobs), svg_dir))


if __name__ == "__main__":
    main()
