"""Coins (values 1, 2, 4, 8) and the field effects (bounce, hit, burst, best score)."""

import random

import palette as P
from svgkit import Doc, f, polar, pts, shade, star_points

PPU = 200


# ------------------------------------------------------------ coins

CW = 96
COIN_R = 40


def _coin_disc(doc, base, symbol):
    c = CW / 2
    rim = shade(base, -0.18)
    out = [
        '<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.3" filter="%s"/>'
        % (f(c), f(c + 4), COIN_R, P.INK, doc.blur(2.5)),
        # coin edge seen slightly from above: a darker disc peeking out below
        '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(c), f(c + 3), COIN_R, shade(base, -0.45)),
        '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>'
        % (f(c), f(c), COIN_R, doc.lin([(0, shade(rim, 0.45)), (1, shade(rim, -0.2))]), shade(base, -0.55)),
        '<circle cx="%s" cy="%s" r="31" fill="%s" stroke="%s" stroke-width="2.5"/>'
        % (f(c), f(c), doc.rad([(0, shade(base, 0.5)), (0.6, base), (1, shade(base, -0.15))], fx=0.35, fy=0.3),
           shade(base, -0.4)),
    ]
    # notches around the rim
    for k in range(16):
        x0, y0 = polar(c, c, 34, k * 22.5)
        x1, y1 = polar(c, c, 38, k * 22.5)
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="2" stroke-linecap="round" opacity="0.5"/>'
                   % (f(x0), f(y0), f(x1), f(y1), shade(base, -0.4)))
    out.append(symbol)
    out.append('<path d="M%s,%s A27,27 0 0 1 %s,%s" fill="none" stroke="#FFFFFF" stroke-width="4" '
               'stroke-linecap="round" opacity="0.7"/>' % (f(c - 25), f(c - 6), f(c - 6), f(c - 25)))
    return "".join(out)


def _emboss(shape_pts, base):
    """A raised symbol: dark offset copy below, face, light edge."""
    return ('<polygon points="%s" fill="%s" transform="translate(1.5,2)" opacity="0.6"/>'
            '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
            % (pts(shape_pts), shade(base, -0.45), pts(shape_pts), shade(base, 0.45), shade(base, -0.42)))


def coin_doc(k):
    doc = Doc(CW, CW)
    c = CW / 2
    # Every coin in play is gold like the counter's coin; the symbol tells the value.
    if k == 0:  # value 1: one round boss
        base = shade(P.GOLD, -0.06)
        sym = ('<circle cx="%s" cy="%s" r="11" fill="%s" transform="translate(1.5,2)" opacity="0.6"/>'
               '<circle cx="%s" cy="%s" r="11" fill="%s" stroke="%s" stroke-width="2.5"/>'
               % (f(c), f(c), shade(base, -0.45), f(c), f(c), shade(base, 0.45), shade(base, -0.42)))
        doc.add(_coin_disc(doc, base, sym))
    elif k == 1:  # value 2: a diamond boss
        base = P.GOLD
        sym = _emboss([(c, c - 17), (c + 13, c), (c, c + 17), (c - 13, c)], shade(base, -0.1))
        doc.add(_coin_disc(doc, base, sym))
    elif k == 2:  # gold, value 4: star and sparkles
        base = P.GOLD
        doc.add(_coin_disc(doc, base, _emboss(star_points(c, c + 1, 18, 8, 5), base)))
        doc.add(_sparkle(c + 28, c - 30, 9))
    else:  # value 8: a cut gem on the coin, extra sparkles
        base = shade(P.GOLD, 0.05)
        doc.add(_coin_disc(doc, base, ""))
        doc.add('<g transform="translate(%s,%s) scale(0.5)">%s</g>' % (f(c / 2), f(c / 2 + 2), _gem(doc, c, c)))
        doc.add(_sparkle(c + 26, c - 30, 10))
        doc.add(_sparkle(c - 30, c + 20, 6))
    return doc


def _sparkle(x, y, r):
    q = r * 0.22
    return ('<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="#FFFFFF"/>'
            % (f(x), f(y - r), f(x + q), f(y - q), f(x + r), f(y), f(x + q), f(y + q),
               f(x), f(y + r), f(x - q), f(y + q), f(x - r), f(y), f(x - q), f(y - q), f(x), f(y - r)))


def _gem(doc, cx, cy):
    top, girdle, bottom = cy - 30, cy - 10, cy + 36
    w = 40
    crown = [(cx - w * 0.55, top), (cx + w * 0.55, top), (cx + w, girdle), (cx - w, girdle)]
    out = ['<polygon points="%s" fill="%s" opacity="0.3" filter="%s"/>'
           % (pts([(cx - w, girdle + 4), (cx - w * 0.55, top + 4), (cx + w * 0.55, top + 4), (cx + w, girdle + 4),
                   (cx, bottom + 4)]), P.INK, doc.blur(2.5))]
    lo = P.VIOLET
    hi = P.GEM
    # pavilion facets (lower part)
    pav = [((cx - w, girdle), (cx - w * 0.35, girdle), (cx, bottom), shade(hi, -0.1)),
           ((cx - w * 0.35, girdle), (cx + w * 0.35, girdle), (cx, bottom), shade(hi, 0.2)),
           ((cx + w * 0.35, girdle), (cx + w, girdle), (cx, bottom), shade(lo, 0.1))]
    for a, b, c, col in pav:
        out.append('<polygon points="%s" fill="%s"/>' % (pts([a, b, c]), col))
    # crown facets (upper part)
    cr = [((cx - w, girdle), (cx - w * 0.55, top), (cx - w * 0.35, girdle), shade(hi, 0.35)),
          ((cx - w * 0.55, top), (cx + w * 0.55, top), (cx + w * 0.35, girdle), shade(hi, 0.55)),
          ((cx - w * 0.55, top), (cx + w * 0.35, girdle), (cx - w * 0.35, girdle), shade(hi, 0.7)),
          ((cx + w * 0.55, top), (cx + w, girdle), (cx + w * 0.35, girdle), shade(lo, 0.35))]
    for a, b, c, col in cr:
        out.append('<polygon points="%s" fill="%s"/>' % (pts([a, b, c]), col))
    outline = [(cx - w, girdle), (cx - w * 0.55, top), (cx + w * 0.55, top), (cx + w, girdle), (cx, bottom)]
    out.append('<polygon points="%s" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
               % (pts(outline), shade(lo, -0.5)))
    out.append('<polyline points="%s" fill="none" stroke="#FFFFFF" stroke-width="1.5" opacity="0.55"/>'
               % pts([(cx - w, girdle), (cx + w, girdle)]))
    return "".join(out)


# ------------------------------------------------------------ effects

def _ring(cx, cy, r, width, col, opacity):
    return ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s" opacity="%s"/>'
            % (f(cx), f(cy), f(r), col, f(width), f(opacity)))


def bounce_doc(k):
    """Dust ring and puffs where a ball meets the ground or a wall."""
    S = 160
    doc = Doc(S, S)
    c = S / 2
    t = (k + 1) / 4.0
    doc.add(_ring(c, c, 18 + 44 * t, 10 * (1 - t) + 5, P.CREAM_EDGE, 0.5 * (1 - 0.6 * t)))
    doc.add(_ring(c, c, 18 + 44 * t, 10 * (1 - t) + 2, P.WHITE, 0.85 * (1 - 0.6 * t)))
    for i in range(7):
        a = i * 360 / 7 + 12
        x, y = polar(c, c, 24 + 42 * t, a)
        r = 14 * (1 - 0.5 * t) * (1.0 if i % 2 else 0.75)
        doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="2" opacity="%s"/>'
                % (f(x), f(y), f(r), P.CREAM, P.CREAM_EDGE, f(0.9 * (1 - 0.5 * t))))
        doc.add('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" opacity="%s"/>'
                % (f(x - r * 0.3), f(y - r * 0.3), f(r * 0.45), f(0.9 * (1 - 0.5 * t))))
    return doc


def hit_doc(k):
    """Small spark where a bullet strikes a ball."""
    S = 96
    doc = Doc(S, S)
    c = S / 2
    t = (k + 1) / 3.0
    sc = [0.8, 1.0, 0.7][k]
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s" filter="%s"/>'
            % (f(c), f(c), f(26 * sc), P.GOLD, f(0.55 * (1.1 - t * 0.6)), doc.blur(5)))
    star = star_points(c, c, 40 * sc, 9 * sc, 4, rot=-90 + 15 * k)
    doc.add('<polygon points="%s" fill="#FFF3B0"/>' % pts(star))
    star2 = star_points(c, c, 24 * sc, 6 * sc, 4, rot=-45 + 15 * k)
    doc.add('<polygon points="%s" fill="#FFFFFF"/>' % pts(star2))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF"/>' % (f(c), f(c), f(8 * sc)))
    rnd = random.Random(40 + k)
    for i in range(5):
        a = rnd.uniform(0, 360)
        x, y = polar(c, c, 20 + 16 * t + rnd.uniform(0, 6), a)
        doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x), f(y), f(2.5 + rnd.uniform(0, 1.5)), P.GOLD))
    return doc


def _confetti(doc, rnd, cx, cy, count, dist_lo, dist_hi, size, opacity):
    out = []
    for i in range(count):
        a = rnd.uniform(0, 360)
        d = rnd.uniform(dist_lo, dist_hi)
        x, y = polar(cx, cy, d, a)
        col = P.CONFETTI[i % len(P.CONFETTI)]
        kind = i % 3
        s = size * rnd.uniform(0.7, 1.2)
        rot = rnd.uniform(0, 180)
        if kind == 0:
            out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="1.5" opacity="%s"/>'
                       % (f(x), f(y), f(s * 0.6), col, shade(col, -0.45), f(opacity)))
        elif kind == 1:
            out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="1.5" '
                       'opacity="%s" transform="rotate(%s %s %s)"/>'
                       % (f(x - s * 0.7), f(y - s * 0.35), f(s * 1.4), f(s * 0.7), f(s * 0.25), col,
                          shade(col, -0.45), f(opacity), f(rot), f(x), f(y)))
        else:
            out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round" opacity="%s"/>'
                       % (pts(star_points(x, y, s * 0.9, s * 0.42, 5, rot=-90 + rot)), col, shade(col, -0.45),
                          f(opacity)))
    return "".join(out)


def burst_doc(k):
    """A ball popping: flash, shock ring and confetti flying out (4 frames)."""
    S = 384
    doc = Doc(S, S)
    c = S / 2
    rnd = random.Random(11)  # the same confetti in every frame, only moving out
    t = [0.15, 0.4, 0.7, 1.0][k]
    if k == 0:
        doc.add('<circle cx="%s" cy="%s" r="110" fill="%s" filter="%s"/>'
                % (f(c), f(c), doc.rad([(0, "#FFFFFF", 1), (0.5, P.GOLD, 0.7), (1, P.GOLD, 0)]), doc.blur(4)))
        doc.add('<polygon points="%s" fill="#FFFFFF"/>' % pts(star_points(c, c, 120, 30, 8, rot=-90)))
    else:
        doc.add(_ring(c, c, 60 + 120 * t, 22 * (1 - t) + 3, P.WHITE, 0.9 * (1 - 0.7 * t)))
        if k == 1:
            doc.add('<circle cx="%s" cy="%s" r="60" fill="%s"/>'
                    % (f(c), f(c), doc.rad([(0, "#FFFFFF", 0.9), (1, P.GOLD, 0)])))
    # confetti: fixed angles and speeds, spread by t
    base = []
    for i in range(16):
        base.append((rnd.uniform(0, 360), rnd.uniform(0.55, 1.0), P.CONFETTI[i % len(P.CONFETTI)], i % 3,
                     rnd.uniform(20, 30), rnd.uniform(0, 180)))
    for a, spd, col, kind, s, rot in base:
        d = 50 + 130 * spd * t
        x, y = polar(c, c, d, a)
        y += 60 * t * t  # a little gravity
        s *= (1.0 - 0.35 * t)
        op = 1.0 if k < 3 else 0.7
        rot += 90 * t
        if kind == 0:
            doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="2" opacity="%s"/>'
                    % (f(x), f(y), f(s * 0.55), col, shade(col, -0.45), f(op)))
        elif kind == 1:
            doc.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="2" '
                    'opacity="%s" transform="rotate(%s %s %s)"/>'
                    % (f(x - s * 0.7), f(y - s * 0.35), f(s * 1.4), f(s * 0.7), f(s * 0.25), col,
                       shade(col, -0.45), f(op), f(rot), f(x), f(y)))
        else:
            doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round" opacity="%s"/>'
                    % (pts(star_points(x, y, s * 0.9, s * 0.42, 5, rot=-90 + rot)), col, shade(col, -0.45), f(op)))
    return doc


def best_doc(k):
    """New best score: golden star in a ray burst with confetti (4 frames, rays turning)."""
    S = 480
    doc = Doc(S, S)
    c = S / 2
    rot = k * 7.5
    doc.add('<circle cx="%s" cy="%s" r="220" fill="%s"/>'
            % (f(c), f(c), doc.rad([(0, P.GOLD, 0.55), (0.6, P.GOLD, 0.18), (1, P.GOLD, 0)])))
    rays = []
    for i in range(16):
        a0 = rot + i * 22.5 - 5
        a1 = rot + i * 22.5 + 5
        p0 = polar(c, c, 230, a0)
        p1 = polar(c, c, 230, a1)
        rays.append("M%s,%s L%s,%s L%s,%s Z" % (f(c), f(c), f(p0[0]), f(p0[1]), f(p1[0]), f(p1[1])))
    doc.add('<path d="%s" fill="%s" opacity="0.9"/>'
            % (" ".join(rays), doc.rad([(0, "#FFFFFF", 0.9), (0.5, "#FFF3B0", 0.6), (1, "#FFF3B0", 0)],
                                       units="userSpaceOnUse", cx=c, cy=c, r=230)))
    star = star_points(c, c + 6, 112, 52, 5)
    doc.add('<polygon points="%s" fill="%s" opacity="0.3" filter="%s"/>'
            % (pts([(x, y + 8) for x, y in star]), P.INK, doc.blur(6)))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="8" stroke-linejoin="round"/>'
            % (pts(star), doc.rad([(0, "#FFF3B0"), (0.55, P.GOLD), (1, shade(P.GOLD, -0.2))], fx=0.4, fy=0.3),
               shade(P.GOLD, -0.5)))
    doc.add('<polygon points="%s" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round" opacity="0.6"/>'
            % pts(star_points(c, c + 6, 94, 44, 5)))
    doc.add('<ellipse cx="%s" cy="%s" rx="26" ry="14" fill="#FFFFFF" opacity="0.75" transform="rotate(-30 %s %s)"/>'
            % (f(c - 30), f(c - 34), f(c - 30), f(c - 34)))
    rnd = random.Random(21)
    doc.add(_confetti(doc, rnd, c, c, 18, 140, 215, 20, 1.0))
    for i in range(4):
        a = rot * 2 + i * 90 + 45
        x, y = polar(c, c, 150 + 20 * ((i + k) % 2), a)
        doc.add(_sparkle(x, y, 14 + 6 * ((i + k) % 2)))
    return doc


def flash_doc():
    """A white disc exactly the size of a ball's circle (248 of 256 px), shown over a ball that
    a bullet has just hit; drawn at the balls' ppu so it scales with the ball."""
    doc = Doc(256, 256)
    doc.add('<circle cx="128" cy="128" r="124" fill="#FFFFFF"/>')
    return doc


def pop_doc():
    """A ball popping, drawn white so the game tints it in the ball's colour: a shock ring and
    a ring of droplets that the game grows and fades."""
    S = 256
    doc = Doc(S, S)
    c = S / 2
    doc.add(_ring(c, c, 82, 14, "#FFFFFF", 1.0))
    doc.add(_ring(c, c, 64, 4, "#FFFFFF", 0.6))
    for i in range(12):
        a = i * 30 + (8 if i % 2 else 0)
        d = 110 if i % 2 else 98
        x, y = polar(c, c, d, a)
        r = 9 if i % 2 else 12
        doc.add('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF"/>' % (f(x), f(y), f(r)))
    return doc


# ------------------------------------------------------------ jobs

COIN_DESC = ["gold coin with a round boss, value 1", "gold coin with a diamond, value 2",
             "gold coin with a star, value 4", "gold coin with a gem, value 8"]
FX_DESC = {
    "bounce": "dust ring where a ball hits the ground or a wall (pool 1)",
    "hit": "spark where a bullet hits a ball (pool 10)",
    "burst": "a ball popping: flash, ring and confetti (pool 2)",
    "best": "new best score: golden star in turning rays (pool 12)",
}


def jobs():
    out = []
    for k in range(4):
        out.append(dict(name="coin/%d" % k, file="coins/coin_%d.png" % k, doc=coin_doc(k), ppu=PPU,
                        desc="%s (spriteCoin[%d])" % (COIN_DESC[k], k)))
    frames = [("bounce", bounce_doc, 4, 1), ("hit", hit_doc, 3, 1), ("burst", burst_doc, 4, 1),
              ("best", best_doc, 4, 0)]
    for name, fn, n, main in frames:
        docs = [fn(k) for k in range(n)]
        for k, d in enumerate(docs):
            out.append(dict(name="fx/%s/%d" % (name, k), file="fx/%s_%d.png" % (name, k), doc=d, ppu=PPU,
                            desc="%s, frame %d of %d" % (FX_DESC[name], k, n)))
        # the plain name is the most telling single frame
        out.append(dict(name="fx/%s" % name, file="fx/%s_%d.png" % (name, main), doc=docs[main], ppu=PPU,
                        desc="%s, single-sprite version (same file as frame %d)" % (FX_DESC[name], main)))
    out.append(dict(name="fx/flash", file="fx/flash.png", doc=flash_doc(), ppu=256,
                    desc="white disc the size of a ball (ppu 256 like the balls): the hit flash"))
    out.append(dict(name="fx/pop", file="fx/pop.png", doc=pop_doc(), ppu=PPU,
                    desc="white shock ring and droplets of a burst, tinted in the ball's colour (pool 2)"))
    return out
