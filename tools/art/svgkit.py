"""Small SVG building kit: colours, a document with defs, and rasterising."""

import colorsys
import itertools
import math
import os
import shutil
import subprocess


# ---------------------------------------------------------------- colours

def rgb(hexstr):
    h = hexstr.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, round(v))) for v in c)


def mix(a, b, t):
    """Linear mix of two hex colours, t=0 gives a, t=1 gives b."""
    ca, cb = rgb(a), rgb(b)
    return hexc([ca[i] + (cb[i] - ca[i]) * t for i in range(3)])


def shade(c, amount):
    """Lighten (amount > 0) or darken (amount < 0) in HLS lightness, -1..1."""
    r, g, b = (v / 255 for v in rgb(c))
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    if amount >= 0:
        l = l + (1 - l) * amount
    else:
        l = l * (1 + amount)
    r, g, b = colorsys.hls_to_rgb(h, l, s)
    return hexc((r * 255, g * 255, b * 255))


def saturate(c, amount):
    r, g, b = (v / 255 for v in rgb(c))
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    s = max(0.0, min(1.0, s * (1 + amount)))
    r, g, b = colorsys.hls_to_rgb(h, l, s)
    return hexc((r * 255, g * 255, b * 255))


def luminance(c):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb(c)
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# ---------------------------------------------------------------- geometry

def f(v):
    """Compact number formatting for path data."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star_points(cx, cy, r_out, r_in, n, rot=-90):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        out.append(polar(cx, cy, r, rot + i * 180 / n))
    return out


def rrect_path(x, y, w, h, r=None):
    r = min(w, h) / 2 if r is None else min(r, w / 2, h / 2)
    return ("M%s,%s H%s A%s,%s 0 0 1 %s,%s V%s A%s,%s 0 0 1 %s,%s H%s "
            "A%s,%s 0 0 1 %s,%s V%s A%s,%s 0 0 1 %s,%s Z") % tuple(map(f, (
                x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r,
                x + w - r, y + h, x + r, r, r, x, y + h - r, y + r, r, r,
                x + r, y)))


# ---------------------------------------------------------------- document

class Doc:
    """An SVG document of a given pixel size with a defs section."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []

    _ids = itertools.count(1)

    def uid(self, prefix="d"):
        # ids are unique across documents so that documents can be nested
        return "%s%d" % (prefix, next(Doc._ids))

    def add(self, s):
        self.body.append(s)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        """Linear gradient; stops = [(offset, colour[, opacity])]. Returns url()."""
        i = self.uid("g")
        st = "".join(_stop(s) for s in stops)
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (i, units, f(x1), f(y1), f(x2), f(y2), st))
        return "url(#%s)" % i

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        i = self.uid("r")
        st = "".join(_stop(s) for s in stops)
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>'
            % (i, units, f(cx), f(cy), f(r), f(fx), f(fy), st))
        return "url(#%s)" % i

    def blur(self, std):
        i = self.uid("b")
        self.defs.append(
            '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (i, f(std)))
        return "url(#%s)" % i

    def clip(self, inner):
        i = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (i, inner))
        return "url(#%s)" % i

    def mask(self, inner):
        i = self.uid("m")
        self.defs.append(
            '<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%s" height="%s">%s</mask>'
            % (i, self.w, self.h, inner))
        return "url(#%s)" % i

    def nested(self, x, y, w=None, h=None):
        """This document as an <svg> element placed at (x, y) inside another one."""
        w = self.w if w is None else w
        h = self.h if h is None else h
        return ('<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %d %d" overflow="visible">'
                '<defs>%s</defs>%s</svg>') % (f(x), f(y), f(w), f(h), self.w, self.h,
                                              "".join(self.defs), "".join(self.body))

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<defs>%s</defs>%s</svg>\n') % (self.w, self.h, self.w, self.h,
                                                "".join(self.defs), "".join(self.body))


def _stop(s):
    if len(s) == 2:
        return '<stop offset="%s" stop-color="%s"/>' % (f(s[0]), s[1])
    return '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(s[0]), s[1], f(s[2]))


def shadow(doc, shape, dx=0, dy=6, std=5, opacity=0.25, colour="#2B2D42"):
    """A soft drop shadow of an SVG shape element string (uses fill override)."""
    fl = doc.blur(std)
    return ('<g transform="translate(%s,%s)" filter="%s" opacity="%s" fill="%s">%s</g>'
            % (f(dx), f(dy), fl, f(opacity), colour, shape))


# ---------------------------------------------------------------- rasterise

def have_tools():
    missing = [t for t in ("rsvg-convert",) if shutil.which(t) is None]
    return missing


def rasterise(svg_text, svg_path, png_path, optimise=True):
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    with open(svg_path, "w") as fh:
        fh.write(svg_text)
    subprocess.run(["rsvg-convert", "-f", "png", "-o", png_path, svg_path], check=True)
    if optimise and shutil.which("pngquant"):
        quantise(png_path)
    if optimise and shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", png_path], check=True)


# pngquant's quality floor: a picture that 256 colours (with dithering) cannot carry at this
# quality keeps all its colours. The sprites are smooth gradients on few hues, so nearly all
# fit, at about half the bytes, which is what a browser's first visit downloads.
QUANT_QUALITY = "85-100"


def quantise(png_path):
    """Reduces PNG_PATH to a palette of at most 256 colours when that keeps its look."""
    out = png_path + ".quant"
    done = subprocess.run(["pngquant", "--quality", QUANT_QUALITY, "--speed", "1", "--strip",
                           "--force", "--output", out, png_path])
    # Exit 98/99: the result would be larger, or below the floor; the original stands.
    if done.returncode == 0 and os.path.getsize(out) < os.path.getsize(png_path):
        os.replace(out, png_path)
    elif os.path.exists(out):
        os.remove(out)


def round_poly(points):
    """Closed path through (x, y, r) corners, each corner rounded with radius r."""
    n = len(points)
    d = []
    for i in range(n):
        x, y, r = points[i]
        px, py = points[i - 1][:2]
        nx, ny = points[(i + 1) % n][:2]
        l1 = math.hypot(px - x, py - y) or 1
        l2 = math.hypot(nx - x, ny - y) or 1
        r1 = min(r, l1 / 2)
        r2 = min(r, l2 / 2)
        a = (x + (px - x) * r1 / l1, y + (py - y) * r1 / l1)
        b = (x + (nx - x) * r2 / l2, y + (ny - y) * r2 / l2)
        d.append(("M" if i == 0 else "L") + "%s,%s Q%s,%s %s,%s" % (f(a[0]), f(a[1]), f(x), f(y), f(b[0]), f(b[1])))
    return " ".join(d) + " Z"
