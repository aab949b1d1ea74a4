#!/usr/bin/env python3
"""Checks a built vormix .deb as a player gets it.

Unpacks it into a scratch folder (dpkg-deb -x), runs the installed binary from there headless
with no --assets (so it must find its own), for long enough to get past the loading scene; reads
its --help for the assets folder it chose; checks that the menu entry, the store listing, the
icons, the manual page and the copyright file are where desktops look, and validates the entry
with desktop-file-validate and the listing with appstreamcli. The package's dependencies must be
runtime libraries, not development packages.

Usage: tests/package/check_deb.py PACKAGE.deb      (exit 0 when every check passes)
       tests/package/check_deb.py --pack CPACK BUILD  (packs BUILD with CPack into a scratch
                                                       folder first: the suite's test)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

APP_ID = "com.vormix.game"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


class Checks:
    def __init__(self):
        self.failed = []

    def expect(self, ok, what):
        if not ok:
            self.failed.append(what)
        return ok


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_depends(deb, checks):
    control = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.strip()
    checks.expect(control, "the package names its dependencies")
    names = [d.strip().split(" ")[0] for d in control.replace("|", ",").split(",") if d.strip()]
    dev = [n for n in names if n.endswith("-dev")]
    checks.expect(not dev, f"dependencies are runtime packages only, found {dev}")
    for lib in ("libsdl2-2.0-0", "libbox2d2", "libsqlite3-0", "libcurl4"):
        checks.expect(lib in names, f"{lib} is among the dependencies ({control})")


def check_files(usr, checks):
    share = os.path.join(usr, "share")
    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    for path in (desktop, metainfo, os.path.join(share, "vormix", "assets", "config.json"),
                 os.path.join(share, "vormix", "assets", "app-icon.png"),
                 os.path.join(share, "man", "man6", "vormix.6.gz"),
                 os.path.join(share, "doc", "vormix", "copyright"),
                 os.path.join(share, "doc", "vormix", "changelog.gz")):
        checks.expect(os.path.isfile(path), f"{os.path.relpath(path, usr)} is installed")
    for size in ICON_SIZES:
        icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", APP_ID + ".png")
        if checks.expect(os.path.isfile(icon), f"the {size}x{size} icon is installed"):
            checks.expect(png_size(icon) == (size, size), f"the {size}x{size} icon is that size")
    if os.path.isfile(desktop):
        v = run(["desktop-file-validate", desktop])
        checks.expect(v.returncode == 0 and not v.stdout.strip(),
                      f"desktop-file-validate passes: {v.stdout}{v.stderr}")
    if os.path.isfile(metainfo):
        v = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
        checks.expect(v.returncode == 0, f"appstreamcli validate passes: {v.stdout}{v.stderr}")


def check_runs(usr, scratch, checks):
    exe = os.path.join(usr, "games", "vormix")
    if not checks.expect(os.access(exe, os.X_OK), "usr/games/vormix is an executable"):
        return
    assets = os.path.join(usr, "share", "vormix", "assets")
    env = dict(os.environ, HOME=scratch, XDG_DATA_HOME=os.path.join(scratch, "data"))
    helped = run([exe, "--help"], env=env)
    checks.expect(f"(default: {assets})" in helped.stdout,
                  f"the installed binary reads the installed assets by default: {helped.stdout}")
    version = run([exe, "--version"], env=env)
    checks.expect(version.returncode == 0 and version.stdout.startswith("vormix "),
                  f"--version prints the version: {version.stdout!r}")
    game = run([exe, "--headless", "--seed", "3", "--seconds", "5", "--dump-state", "-",
                "--data-dir", os.path.join(scratch, "save")], env=env)
    if not checks.expect(game.returncode == 0, f"a headless run exits 0: {game.stderr}"):
        return
    scene = json.loads(game.stdout)["run"]["scene"]
    checks.expect(scene == "ScenePlay", f"the run got past loading to the play scene: {scene}")
    checks.expect(not os.path.exists(os.path.join(scratch, "data")),
                  "a run with --data-dir leaves the player's own data folder alone")


def pack(cpack, build, out):
    """Packs the build in BUILD into OUT; returns the .deb's path, or None."""
    made = run([cpack, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                "-B", out])
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if made.returncode != 0 or len(debs) != 1:
        print(f"check_deb: cpack failed: {made.stdout}{made.stderr}", file=sys.stderr)
        return None
    return os.path.join(out, debs[0])


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--pack":
        with tempfile.TemporaryDirectory(prefix="vormix-pack-") as out:
            deb = pack(sys.argv[2], os.path.abspath(sys.argv[3]), out)
            return check(deb) if deb else 1
    if len(sys.argv) != 2:
        print(__doc__.strip().split("Usage: ")[1], file=sys.stderr)
        return 2
    return check(os.path.abspath(sys.argv[1]))


def check(deb):
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="vormix-deb-") as scratch:
        root = os.path.join(scratch, "root")
        x = run(["dpkg-deb", "-x", deb, root])
        if x.returncode != 0:
            print(f"check_deb: cannot unpack {deb}: {x.stderr}", file=sys.stderr)
            return 1
        usr = os.path.join(root, "usr")
        check_depends(deb, checks)
        check_files(usr, checks)
        check_runs(usr, scratch, checks)
    for what in checks.failed:
        print(f"check_deb: FAILED: {what}", file=sys.stderr)
    print(f"check_deb: {os.path.basename(deb)}: "
          f"{'all checks passed' if not checks.failed else f'{len(checks.failed)} failed'}")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
