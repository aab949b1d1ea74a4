#!/usr/bin/env python3
"""Writes the demo pictures the devserver's demo state serves (the maker's other games and a
promotion poster) into pictures/. Needs rsvg-convert (librsvg2-bin) and the Dosis font."""

import subprocess
from pathlib import Path

OUT = Path(__file__).resolve().parent / "pictures"

# name, title, two gradient colours, the shape drawn on the icon
GAMES = [
    ("sky_hopper", "SKY HOPPER", "#5EC8F8", "#2B6FD6", "circle"),
    ("block_rush", "BLOCK RUSH", "#FFB347", "#E8542E", "square"),
    ("gem_drift", "GEM DRIFT", "#B98CF2", "#5B3FB8", "diamond"),
    ("tiny_tanks", "TINY TANKS", "#7DDB84", "#2E9447", "triangle"),
]

SHAPES = {
    "circle": '<circle cx="128" cy="112" r="62" fill="#FFF7E8"/>',
    "square": '<rect x="70" y="54" width="116" height="116" rx="18" fill="#FFF7E8"/>',
    "diamond": '<path d="M128 40 L196 112 L128 184 L60 112 Z" fill="#FFF7E8"/>',
    "triangle": '<path d="M128 44 L198 176 L58 176 Z" fill="#FFF7E8"/>',
}


def gradient(a, b, h):
    return (f'<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" '
            f'y2="{h}"><stop offset="0" stop-color="{a}"/><stop offset="1" stop-color="{b}"/>'
            f'</linearGradient></defs>')


def icon(title, a, b, shape):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256">{gradient(a, b, 256)}'
            f'<rect width="256" height="256" rx="44" fill="url(#g)"/>{SHAPES[shape]}'
            f'<text x="128" y="232" font-family="Dosis" font-weight="800" font-size="34" '
            f'fill="#2B2D42" text-anchor="middle">{title.split()[0]}</text></svg>')


def poster():
    dots = "".join(f'<circle cx="{80 + 110 * (i % 5)}" cy="{150 + 95 * (i // 5)}" r="{10 + 4 * (i % 3)}" '
                   f'fill="#FFFFFF" opacity="0.25"/>' for i in range(20))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="600" height="800">'
            f'{gradient("#5EC8F8", "#2B3F9E", 800)}<rect width="600" height="800" fill="url(#g)"/>{dots}'
            f'<circle cx="300" cy="390" r="120" fill="#FFF7E8"/><circle cx="262" cy="360" r="16" fill="#2B2D42"/>'
            f'<circle cx="338" cy="360" r="16" fill="#2B2D42"/>'
            f'<path d="M250 420 Q300 460 350 420" stroke="#2B2D42" stroke-width="12" fill="none" stroke-linecap="round"/>'
            f'<text x="300" y="150" font-family="Dosis" font-weight="800" font-size="86" fill="#FFFFFF" '
            f'text-anchor="middle" stroke="#2B2D42" stroke-width="6" paint-order="stroke">SKY HOPPER</text>'
            f'<text x="300" y="600" font-family="Dosis" font-weight="700" font-size="40" fill="#FFF7E8" '
            f'text-anchor="middle">Hop from cloud to cloud!</text>'
            f'<rect x="150" y="650" width="300" height="96" rx="48" fill="#3CC46E"/>'
            f'<text x="300" y="714" font-family="Dosis" font-weight="800" font-size="48" fill="#FFFFFF" '
            f'text-anchor="middle">PLAY FREE</text></svg>')


def rasterise(svg, name):
    OUT.mkdir(exist_ok=True)
    subprocess.run(["rsvg-convert", "-o", str(OUT / f"{name}.png")], input=svg.encode(), check=True)


def main():
    for name, title, a, b, shape in GAMES:
        rasterise(icon(title, a, b, shape), name)
    rasterise(poster(), "promo")


if __name__ == "__main__":
    main()
