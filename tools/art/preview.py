#!/usr/bin/env python3
"""Contact sheets and a play-field mock-up for eyeballing the sprites.

Usage: python3 tools/art/preview.py [OUTDIR]   (default /tmp/vormix-preview)

Writes sheet_<group>.png (every sprite of a group on a checker board) and
mock_<bg>.png (a background with balls of every look and band, numbers drawn
on top in the bundled font the way the engine draws them). Nothing here is
part of the game; the output is not committed.
"""

import base64
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SPR = os.path.join(ROOT, "assets", "sprites")


def data_uri(rel):
    with open(os.path.join(SPR, rel), "rb") as fh:
        return "data:image/png;base64," + base64.b64encode(fh.read()).decode()


def render(svg, png):
    tmp = png[:-4] + ".svg"
    with open(tmp, "w") as fh:
        fh.write(svg)
    subprocess.run(["rsvg-convert", "-o", png, tmp], check=True)


def sheet(manifest, prefix, out, cell=180, cols=8, bg="checker"):
    names = sorted(n for n in manifest if n.startswith(prefix))
    rows = (len(names) + cols - 1) // cols
    w, h = cols * cell, rows * (cell + 24)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (w, h),
             '<defs><pattern id="ck" width="20" height="20" patternUnits="userSpaceOnUse">'
             '<rect width="20" height="20" fill="#d8d8e0"/><rect width="10" height="10" fill="#f4f4f8"/>'
             '<rect x="10" y="10" width="10" height="10" fill="#f4f4f8"/></pattern></defs>',
             '<rect width="100%%" height="100%%" fill="%s"/>' % ("url(#ck)" if bg == "checker" else bg)]
    for i, n in enumerate(names):
        e = manifest[n]
        sw, sh = e["size"]
        s = min((cell - 12) / sw, (cell - 12) / sh, 1.0)
        x = (i % cols) * cell + (cell - sw * s) / 2
        y = (i // cols) * (cell + 24) + (cell - sh * s) / 2
        parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="%s"/>'
                     % (x, y, sw * s, sh * s, data_uri(e["file"])))
        if e.get("slice"):
            l, t, r, b = e["slice"]
            parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="#f0f" '
                         'stroke-width="1" stroke-dasharray="3,2"/>'
                         % (x + l * s, y + t * s, (sw - l - r) * s, (sh - t - b) * s))
        parts.append('<text x="%d" y="%d" font-family="Dosis" font-weight="700" font-size="14" '
                     'text-anchor="middle" fill="#223">%s</text>'
                     % ((i % cols) * cell + cell / 2, (i // cols) * (cell + 24) + cell + 14, n))
    parts.append("</svg>")
    render("".join(parts), out)


def mock(manifest, bg, out):
    """1080 x 1920 screen: the 6 x 10 background stretched the way BackGround fits it."""
    W, H = 1080, 1920
    half_h = 3 * H / W  # camera half-height in units (background is relatively wider)
    ppu = H / (2 * half_h)  # screen pixels per world unit
    sy = half_h / 5.0
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (W, H)]
    e = manifest["bg/%d" % bg]
    parts.append('<image x="0" y="0" width="%d" height="%d" preserveAspectRatio="none" href="%s"/>'
                 % (W, H, data_uri(e["file"])))

    def to_px(x, y):
        return W / 2 + x * ppu, H / 2 - y * ppu

    rnd = random.Random(bg)
    scales = [1.2, 0.9, 0.65, 0.45]
    numbers = {0: [1, 0], 1: [3, 2], 2: [6, 4], 3: [9, 7], 4: [14, 12], 5: [128, 25]}
    # 5 rows (looks) x 6 columns (bands)
    for look in range(5):
        for band in range(6):
            s = scales[(look + band) % 4] * 0.85
            x = -2.5 + band * 1.0
            y = 3.9 - look * 1.45
            px, py = to_px(x, y)
            d = s * ppu
            parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="%s"/>'
                         % (px - d / 2, py - d / 2, d, d, data_uri(manifest["ball/%d/%d" % (look, band)]["file"])))
            num = numbers[band][rnd.randrange(2)]
            fs = d * 0.46
            dark = (look + band) % 3 == 2
            if dark:
                parts.append('<text x="%.1f" y="%.1f" font-family="League Spartan" font-weight="800" font-size="%.1f" '
                             'text-anchor="middle" fill="#2B2D42">%d</text>' % (px, py + fs * 0.35, fs, num))
            else:
                parts.append('<text x="%.1f" y="%.1f" font-family="League Spartan" font-weight="800" font-size="%.1f" '
                             'text-anchor="middle" fill="#FFFFFF" stroke="#2B2D42" stroke-opacity="0.55" '
                             'stroke-width="%.1f" paint-order="stroke">%d</text>'
                             % (px, py + fs * 0.35, fs, fs * 0.12, num))
    # the car standing on the ground, with the muzzle and a few bullets
    rig = json.load(open(os.path.join(SPR, "rigs.json")))
    car = rig["cars"][bg % len(rig["cars"])]
    ground = (-5 + rig["groundTop"]) * sy
    cx = 0.4

    def put(name, wx, wy, scale=1.0):
        e = manifest[name]
        w = e["size"][0] / e["ppu"] * ppu * scale
        h = e["size"][1] / e["ppu"] * ppu * scale
        px, py = to_px(wx, wy)
        parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="%s"/>'
                     % (px - w * e["pivot"][0], py - h * (1 - e["pivot"][1]), w, h, data_uri(e["file"])))

    cid = car["id"]
    body_y = ground + car["bodyAboveGround"]
    for part in car["order"]:
        if part == "turret":
            put("car/%d/turret" % cid, cx + car["turret"][0], body_y + car["turret"][1])
        elif part == "body":
            put("car/%d/body" % cid, cx, body_y)
        elif part == "wheelBack":
            put("car/%d/wheel" % cid, cx + car["wheelBack"][0], body_y + car["wheelBack"][1])
        elif part == "wheelFront":
            put("car/%d/wheel" % cid, cx + car["wheelFront"][0], body_y + car["wheelFront"][1])
    mx = cx + car["turret"][0] + car["muzzle"][0]
    my = body_y + car["turret"][1] + car["muzzle"][1]
    put("car/%d/muzzle" % cid, mx, my)
    for k in range(4):
        put("car/%d/bullet" % cid, mx + (k - 1.5) * 0.1 * (k % 2), my + 0.6 + k * 0.55)
    put("coin/%d" % (bg % 4), -1.6, ground + 0.2)
    put("coin/%d" % ((bg + 2) % 4), 2.0, ground + 0.2)
    put("fx/bounce", 1.3, ground)
    put("fx/hit", -0.5, -1.5)
    put("fx/burst", -1.8, -2.2)
    parts.append("</svg>")
    render("".join(parts), out)


class Screen:
    """A 1080 x 1920 screen built from UI sprites at their native pixel size."""

    def __init__(self, manifest):
        self.m = manifest
        self.parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920">']

    def bg(self, i):
        self.parts.append('<image x="0" y="0" width="1080" height="1920" preserveAspectRatio="none" href="%s"/>'
                          % data_uri(self.m["bg/%d" % i]["file"]))

    def put(self, name, cx, cy, scale=1.0, opacity=1.0):
        e = self.m[name]
        w, h = e["size"][0] * scale, e["size"][1] * scale
        self.parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" opacity="%.2f" href="%s"/>'
                          % (cx - w / 2, cy - h / 2, w, h, opacity, data_uri(e["file"])))

    def nine(self, name, x, y, w, h):
        """Draw a 9-slice sprite stretched to w x h with its top-left corner at (x, y)."""
        e = self.m[name]
        sw, sh = e["size"]
        l, t, r, b = e["slice"]
        uri = data_uri(e["file"])
        xs = [(0, l, x, l), (l, sw - l - r, x + l, w - l - r), (sw - r, r, x + w - r, r)]
        ys = [(0, t, y, t), (t, sh - t - b, y + t, h - t - b), (sh - b, b, y + h - b, b)]
        for sx, sww, dx, dw in xs:
            for sy, shh, dy, dh in ys:
                if sww <= 0 or shh <= 0 or dw <= 0 or dh <= 0:
                    continue
                self.parts.append('<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f" viewBox="%d %d %d %d" '
                                  'preserveAspectRatio="none"><image width="%d" height="%d" href="%s"/></svg>'
                                  % (dx, dy, dw, dh, sx, sy, sww, shh, sw, sh, uri))

    def text(self, s, x, y, size, fill="#FFFFFF", anchor="middle", outline="#2B2D42"):
        self.parts.append('<text x="%.1f" y="%.1f" font-family="Dosis" font-weight="800" font-size="%.1f" '
                          'text-anchor="%s" fill="%s" stroke="%s" stroke-width="%.1f" stroke-opacity="0.5" '
                          'stroke-linejoin="round" paint-order="stroke">%s</text>'
                          % (x, y, size, anchor, fill, outline, size * 0.12, s))

    def save(self, out):
        self.parts.append("</svg>")
        render("".join(self.parts), out)


def mock_menu(manifest, out):
    s = Screen(manifest)
    s.bg(0)
    s.put("car/0/preview", 540, 1720, 0.9)
    s.nine("ui/panel_dark", 30, 40, 300, 84)
    s.put("ui/icon_coin", 80, 82, 0.8)
    s.text("1250", 200, 100, 52)
    s.put("ui/button_round_blue", 990, 82, 0.62)
    s.put("ui/icon_settings", 990, 78, 0.7)
    s.put("ui/logo", 540, 330)
    s.text("Best Score: 128", 540, 540, 64)
    s.nine("ui/button_green", 290, 640, 500, 170)
    s.put("ui/icon_play", 410, 716, 0.8)
    s.text("PLAY", 580, 752, 84)
    row = [("orange", "ui/icon_shop"), ("red", "ui/icon_gift"), ("violet", "ui/icon_video"),
           ("cream", "ui/icon_trophy"), ("cream", "ui/icon_star"), ("blue", "ui/icon_share")]
    for i, (col, icon) in enumerate(row):
        x = 130 + i * 164
        s.put("ui/button_round_%s" % col, x, 960, 0.8)
        s.put(icon, x, 954, 0.8)
    s.put("ui/icon_notice", 130 + 48, 960 - 52)
    s.text("29:59", 130 + 164, 1060, 40)
    for k, (icon, label, price) in enumerate((("ui/icon_firerate", "8 /s", "12"), ("ui/icon_damage", "150%", "8"))):
        x0 = 90 + k * 470
        s.nine("ui/panel_plain", x0, 1080, 430, 310)
        s.put(icon, x0 + 90, 1150)
        s.text(label, x0 + 290, 1172, 60, fill="#3A3F78", outline="#FFFFFF")
        s.nine("ui/button_orange", x0 + 40, 1216, 350, 156)
        s.put("ui/icon_coin", x0 + 130, 1286, 0.6)
        s.text(price, x0 + 230, 1308, 60)
    s.put("ui/hand", 210, 1440)
    s.save(out)


def mock_over(manifest, out):
    s = Screen(manifest)
    s.bg(2)
    s.parts.append('<image x="0" y="0" width="1080" height="1920" preserveAspectRatio="none" href="%s"/>'
                   % data_uri(manifest["ui/dim"]["file"]))
    s.nine("ui/panel", 90, 300, 900, 1100)
    s.nine("ui/header", 190, 230, 700, 150)
    s.text("GAME OVER", 540, 320, 72)
    s.put("ui/ring_center", 540, 640, 0.9)
    s.put("ui/ring_bg", 540, 640)
    s.put("ui/ring_fill", 540, 640)
    s.text("3", 540, 690, 150)
    s.text("Progress 64%", 540, 920, 56, fill="#3A3F78", outline="#FFFFFF")
    s.nine("ui/bar_bg", 220, 960, 640, 66)
    s.nine("ui/bar_fill", 220, 960, 420, 66)
    s.put("ui/slider_knob", 630, 993)
    s.text("Score 1024", 540, 1110, 64, fill="#3A3F78", outline="#FFFFFF")
    s.nine("ui/button_green", 200, 1180, 680, 150)
    s.put("ui/icon_video", 320, 1242, 0.8)
    s.text("x3 COINS", 580, 1275, 66)
    for i, (col, icon) in enumerate((("red", "ui/icon_close"), ("blue", "ui/icon_replay"), ("orange", "ui/icon_home"),
                                     ("green", "ui/icon_leaderboard"))):
        x = 270 + i * 180
        s.put("ui/button_round_%s" % col, x, 1500, 0.8)
        s.put(icon, x, 1494, 0.8)
    s.save(out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/vormix-preview"
    os.makedirs(out, exist_ok=True)
    manifest = json.load(open(os.path.join(SPR, "manifest.json")))["sprites"]
    groups = sorted({n.split("/")[0] for n in manifest})
    for g in groups:
        cols = 6 if g == "ball" else 8
        sheet(manifest, g + "/", os.path.join(out, "sheet_%s.png" % g), cols=cols)
    for i in range(len([n for n in manifest if n.startswith("bg/")])):
        mock(manifest, i, os.path.join(out, "mock_%d.png" % i))
    mock_menu(manifest, os.path.join(out, "mock_menu.png"))
    mock_over(manifest, os.path.join(out, "mock_over.png"))
    print("wrote previews to", out)


if __name__ == "__main__":
    main()
