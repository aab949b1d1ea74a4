"""Backgrounds: 6 x 10 world units at 200 px per unit (1200 x 2000 px).

Soft gradients and low-contrast scenery so the balls read clearly; the ground
strip at the bottom is part of the play look. Its walkable top edge lies
GROUND_TOP_UNITS above the bottom edge of the picture in every background.
"""

import math
import random

import palette as P
from svgkit import Doc, f, mix, shade

W, H = 1200, 2000
PPU = 200
GROUND_TOP_UNITS = 1.0
GY = H - GROUND_TOP_UNITS * PPU  # 1800


def _wave(y0, amp, rnd, step=40, freq=(1.0, 2.3, 5.1)):
    """Path of a rolling silhouette at about y0, closed to the bottom."""
    ph = [rnd.uniform(0, 6.28) for _ in freq]
    amps = [amp, amp * 0.45, amp * 0.15]
    d = ["M-10,%s" % f(H)]
    xs = list(range(-10, W + 10, step)) + [W + 10]
    for x in xs:
        y = y0 - sum(a * math.sin(x / W * math.pi * 2 * fr + p) for a, fr, p in zip(amps, freq, ph))
        d.append("L%s,%s" % (f(x), f(y)))
    d.append("L%s,%s Z" % (f(W + 10), f(H)))
    return " ".join(d)


def _cloud(doc, cx, cy, w, rnd, col, shade_col, opacity):
    h = w * 0.32
    bumps = []
    n = 4
    for i in range(n):
        t = (i + 0.5) / n
        r = w * rnd.uniform(0.16, 0.23) * (1.25 if 0 < i < n - 1 else 0.85)
        bumps.append((cx - w / 2 + t * w, cy - rnd.uniform(0.05, 0.35) * h, r))
    clip = doc.clip('<rect x="%s" y="%s" width="%s" height="%s"/>' % (f(cx - w), f(cy - 2 * w), f(2 * w), f(2 * w + h * 0.35)))
    shapes = "".join('<circle cx="%s" cy="%s" r="%s"/>' % (f(x), f(y), f(r)) for x, y, r in bumps)
    shapes += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>' % (f(cx - w / 2), f(cy - h * 0.4), f(w), f(h * 0.75), f(h * 0.37))
    return ('<g opacity="%s" clip-path="%s"><g fill="%s" transform="translate(0,%s)">%s</g>'
            '<g fill="%s">%s</g></g>' % (f(opacity), clip, shade_col, f(h * 0.12), shapes, col, shapes))


def _ground(doc, rnd, top, lip, soil, soil_dark, pebble, tufts=True):
    out = []
    # soft shadow cast on the scenery just above the ground
    out.append('<rect x="0" y="%s" width="%d" height="30" fill="%s" opacity="0.12" filter="%s"/>'
               % (f(GY - 14), W, shade(top, -0.6), doc.blur(8)))
    # soil body
    out.append('<rect x="0" y="%s" width="%d" height="%s" fill="%s"/>'
               % (f(GY + 34), W, f(H - GY - 34), doc.lin([(0, soil), (1, soil_dark)])))
    # layered soil bands
    for i, yy in enumerate((GY + 88, GY + 140)):
        out.append('<path d="%s" fill="%s" opacity="0.35"/>' % (_wave(yy, 6, rnd, step=60, freq=(2, 5, 9)),
                                                                  shade(soil_dark, -0.1 * (i + 1))))
    # pebbles
    for _ in range(26):
        x = rnd.uniform(10, W - 10)
        y = rnd.uniform(GY + 60, H - 14)
        r = rnd.uniform(5, 12)
        out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.55"/>'
                   '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" opacity="0.18"/>'
                   % (f(x), f(y), f(r * 1.4), f(r), pebble, f(x - r * 0.3), f(y - r * 0.35), f(r * 0.6), f(r * 0.35)))
    # grass / top layer with a rounded lip over the soil
    edge = ["M0,%s" % f(GY)]
    x = 0
    while x < W:
        wdt = rnd.uniform(46, 70)
        edge.append("Q%s,%s %s,%s" % (f(x + wdt / 2), f(GY + 50), f(x + wdt), f(GY + 34)))
        x += wdt
    edge.append("L%s,%s L0,%s Z" % (f(W), f(GY), f(GY)))
    out.append('<path d="%s" fill="%s" transform="translate(0,6)" opacity="0.35"/>' % (" ".join(edge), shade(soil_dark, -0.4)))
    out.append('<path d="%s" fill="%s"/>' % (" ".join(edge), doc.lin([(0, top), (1, shade(top, -0.12))])))
    out.append('<rect x="0" y="%s" width="%d" height="8" fill="%s"/>' % (f(GY), W, lip))
    out.append('<rect x="0" y="%s" width="%d" height="3" fill="#FFFFFF" opacity="0.35"/>' % (f(GY), W))
    if tufts:
        for _ in range(22):
            x = rnd.uniform(0, W)
            s = rnd.uniform(0.7, 1.2)
            out.append('<path d="M%s,%s q%s,%s %s,%s q%s,%s %s,%s q%s,%s %s,%s Z" fill="%s"/>'
                       % (f(x - 10 * s), f(GY + 2), f(2 * s), f(-12 * s), f(6 * s), f(-14 * s), f(0), f(8 * s), f(4 * s), f(6 * s),
                          f(4 * s), f(-14 * s), f(10 * s), f(8 * s), lip))
    return "".join(out)


def meadow():
    rnd = random.Random(101)
    doc = Doc(W, H)
    doc.add('<rect width="%d" height="%d" fill="%s"/>'
            % (W, H, doc.lin([(0, shade(P.SKY, -0.06)), (0.55, P.SKY), (0.9, P.SKY_LOW)])))
    doc.add('<circle cx="980" cy="260" r="420" fill="%s"/>'
            % doc.rad([(0, "#FFFBE6", 0.85), (0.25, "#FFF3C4", 0.4), (1, "#FFF3C4", 0)]))
    doc.add('<circle cx="980" cy="260" r="90" fill="#FFF8DA" opacity="0.9"/>')
    for cx, cy, w, o in ((220, 300, 380, 0.75), (760, 640, 300, 0.65), (330, 1000, 420, 0.6),
                         (960, 1250, 340, 0.55), (150, 1450, 260, 0.5)):
        doc.add(_cloud(doc, cx, cy, w, rnd, "#FFFFFF", mix(P.SKY, P.BLUE, 0.25), o))
    far = mix(P.SKY_LOW, P.BLUE, 0.18)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1580, 70, rnd, freq=(1.2, 2.7, 6.0)), far))
    mid = mix(P.GRASS, P.SKY_LOW, 0.55)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1680, 55, rnd, freq=(0.8, 2.1, 5.5)), mid))
    # a few round trees on the near hills
    for x in (130, 420, 860, 1080):
        y = 1700 + rnd.uniform(-10, 20)
        tcol = mix(P.GRASS, P.SKY_LOW, 0.35)
        doc.add('<rect x="%s" y="%s" width="12" height="60" rx="5" fill="%s"/>' % (f(x - 6), f(y - 10), mix(P.SOIL, P.SKY_LOW, 0.4)))
        doc.add('<circle cx="%s" cy="%s" r="42" fill="%s"/><circle cx="%s" cy="%s" r="18" fill="#FFFFFF" opacity="0.18"/>'
                % (f(x), f(y - 34), tcol, f(x - 14), f(y - 50)))
    near = mix(P.GRASS, P.SKY_LOW, 0.25)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1770, 24, rnd, freq=(1.5, 3.3, 7.0)), near))
    doc.add(_ground(doc, rnd, P.GRASS, shade(P.GRASS, 0.25), P.SOIL, shade(P.SOIL, -0.25), shade(P.SOIL, -0.3)))
    return doc


def sunset():
    rnd = random.Random(202)
    doc = Doc(W, H)
    doc.add('<rect width="%d" height="%d" fill="%s"/>'
            % (W, H, doc.lin([(0, P.LILAC), (0.45, P.ROSE), (0.85, P.PEACH)])))
    doc.add('<circle cx="420" cy="1500" r="560" fill="%s"/>'
            % doc.rad([(0, "#FFF6D8", 0.9), (0.3, "#FFE7B8", 0.45), (1, "#FFE7B8", 0)]))
    doc.add('<circle cx="420" cy="1500" r="150" fill="%s"/>' % doc.lin([(0, "#FFF3C4"), (1, "#FFD69A")]))
    for cx, cy, w, o in ((880, 360, 420, 0.55), (260, 720, 320, 0.45), (900, 1080, 360, 0.4), (300, 1250, 280, 0.35)):
        doc.add(_cloud(doc, cx, cy, w, rnd, "#FFF4F0", mix(P.ROSE, P.VIOLET, 0.2), o))
    far = mix(P.LILAC, P.ROSE, 0.5)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1600, 90, rnd, step=30, freq=(1.6, 3.9, 8.0)), shade(far, -0.05)))
    mid = mix(P.ROSE, P.SAND, 0.45)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1700, 50, rnd, freq=(0.9, 1.9, 4.2)), mid))
    near = mix(P.SAND, P.ROSE, 0.3)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1775, 22, rnd, freq=(1.3, 2.8, 6.1)), near))
    # rounded desert plants
    for x, hgt in ((180, 90), (980, 120), (700, 70)):
        y = 1790
        col = mix(P.GREEN, P.ROSE, 0.45)
        doc.add('<rect x="%s" y="%s" width="26" height="%s" rx="13" fill="%s"/>' % (f(x - 13), f(y - hgt), hgt, col))
        doc.add('<path d="M%s,%s q-26,0 -26,-24 l0,-20" fill="none" stroke="%s" stroke-width="18" stroke-linecap="round"/>'
                % (f(x - 8), f(y - hgt * 0.45), col))
        doc.add('<rect x="%s" y="%s" width="6" height="%s" rx="3" fill="#FFFFFF" opacity="0.2"/>' % (f(x - 7), f(y - hgt + 8), hgt - 20))
    doc.add(_ground(doc, rnd, P.SAND, shade(P.SAND, 0.3), P.CLAY, shade(P.CLAY, -0.22), shade(P.CLAY, -0.3),
                    tufts=False))
    return doc


def dusk():
    rnd = random.Random(303)
    doc = Doc(W, H)
    doc.add('<rect width="%d" height="%d" fill="%s"/>'
            % (W, H, doc.lin([(0, P.DUSK), (0.6, mix(P.DUSK, P.LILAC, 0.7)), (0.9, mix(P.LILAC, P.PEACH, 0.45))])))
    # faint stars in the upper sky
    for _ in range(70):
        x = rnd.uniform(10, W - 10)
        y = rnd.uniform(10, 1100)
        r = rnd.uniform(1.5, 3.8)
        doc.add('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" opacity="%s"/>' % (f(x), f(y), f(r), f(rnd.uniform(0.35, 0.75))))
    for x, y in ((180, 200), (1010, 560), (620, 900)):
        q = 3
        doc.add('<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="#FFFFFF" opacity="0.75"/>'
                % (f(x), f(y - 14), f(x + q), f(y - q), f(x + 14), f(y), f(x + q), f(y + q), f(x), f(y + 14),
                   f(x - q), f(y + q), f(x - 14), f(y), f(x - q), f(y - q), f(x), f(y - 14)))
    # crescent moon
    doc.add('<circle cx="900" cy="300" r="230" fill="%s"/>' % doc.rad([(0, "#FFFFFF", 0.45), (1, "#FFFFFF", 0)]))
    mclip = doc.mask('<rect width="%d" height="%d" fill="#fff"/><circle cx="940" cy="270" r="82" fill="#000"/>' % (W, H))
    doc.add('<circle cx="900" cy="300" r="90" fill="#FFF7E0" mask="%s"/>' % mclip)
    for cx, cy, w, o in ((300, 620, 360, 0.35), (860, 980, 420, 0.3), (240, 1320, 300, 0.28)):
        doc.add(_cloud(doc, cx, cy, w, rnd, mix(P.LILAC, "#FFFFFF", 0.5), mix(P.DUSK, P.VIOLET, 0.3), o))
    far = mix(P.DUSK, P.LILAC, 0.45)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1590, 80, rnd, freq=(1.1, 2.5, 5.8)), shade(far, -0.08)))
    # distant town: rounded towers with warm windows
    x = 40
    town = mix(P.MOSS, P.DUSK, 0.55)
    while x < W - 40:
        bw = rnd.uniform(60, 110)
        bh = rnd.uniform(80, 190)
        doc.add('<rect x="%s" y="%s" width="%s" height="%s" rx="14" fill="%s"/>' % (f(x), f(1760 - bh), f(bw), f(bh + 40), town))
        for _ in range(int(bh // 45)):
            wx = x + rnd.uniform(12, bw - 24)
            wy = 1760 - bh + rnd.uniform(18, bh - 20)
            doc.add('<rect x="%s" y="%s" width="10" height="13" rx="3" fill="#FFE7A8" opacity="0.7"/>' % (f(wx), f(wy)))
        x += bw + rnd.uniform(10, 60)
    near = mix(P.MOSS, P.DUSK, 0.3)
    doc.add('<path d="%s" fill="%s"/>' % (_wave(1780, 18, rnd, freq=(1.4, 3.1, 6.6)), near))
    doc.add(_ground(doc, rnd, P.MOSS, shade(P.MOSS, 0.3), P.SLATE, shade(P.SLATE, -0.25), shade(P.SLATE, -0.3)))
    return doc


def jobs():
    names = ["meadow: blue sky, clouds, green hills, grass and soil",
             "sunset: lilac to peach sky, low sun, dunes, sand",
             "dusk: lavender sky, stars, moon, distant town, violet ground"]
    return [dict(name="bg/%d" % i, file="backgrounds/bg_%d.png" % i, doc=fn(), ppu=PPU, pivot=[0.5, 0.5],
                 desc="background %s (arrSprite[%d]); ground top %.1f unit above its bottom edge"
                 % (names[i], i, GROUND_TOP_UNITS))
            for i, fn in enumerate((meadow, sunset, dusk))]
