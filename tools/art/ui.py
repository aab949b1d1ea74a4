"""UI sprites in canvas units of the 720-wide reference canvas, authored at 1.5x.

Every UI sprite has ppu 1.5: one canvas unit is 1.5 pixels, so a 240 x 104
unit button is a 360 x 156 px PNG and stays crisp on a 1080-wide screen.
All sizes below are in pixels of the PNG (= 1.5 x canvas units).
Nine-slice borders ("slice") are in pixels: [left, top, right, bottom].
"""

import math

import balls
import palette as P
from svgkit import Doc, f, mix, polar, pts, rrect_path, shade, star_points

PPU = 1.5

BUTTON_COLOURS = [("green", P.GREEN), ("blue", P.BLUE), ("orange", P.ORANGE), ("red", P.RED),
                  ("violet", P.VIOLET), ("grey", mix(P.SILVER, P.STEEL, 0.45))]


def _soft_shadow(doc, d, dy=8, std=5, op=0.28):
    return '<path d="%s" fill="%s" opacity="%s" filter="%s" transform="translate(0,%s)"/>' % (
        d, P.INK, f(op), doc.blur(std), f(dy))


# ------------------------------------------------------------ buttons

def _edges(col):
    """(outline, lip) colours of a surface; cream gets neutral greys, not orange."""
    if col == P.CREAM:
        return P.CREAM_EDGE, P.CREAM_LIP
    return shade(col, -0.5), shade(col, -0.32)


BW, BH = 360, 156
B_R = 54
B_LIP = 12


def button_doc(col, pressed):
    doc = Doc(BW, BH)
    x, y, w, h = 6, 6, BW - 12, BH - 12 - B_LIP - 6
    push = 8 if pressed else 0
    lip = B_LIP - push
    dark, side = _edges(col)
    doc.add(_soft_shadow(doc, rrect_path(x, y + B_LIP + 2, w, h, B_R), dy=4 if pressed else 6, std=4))
    # lip (the button's side, seen below its face)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (rrect_path(x, y + push + lip, w, h, B_R), side, dark))
    face = rrect_path(x, y + push, w, h, B_R)
    top = shade(col, 0.3) if not pressed else shade(col, 0.1)
    bot = col if not pressed else shade(col, -0.1)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (face, doc.lin([(0, top), (1, bot)]), dark))
    # gloss on the upper half and a light inner edge
    doc.add('<path d="%s" fill="#FFFFFF" opacity="%s"/>'
            % (rrect_path(x + 14, y + push + 8, w - 28, h * 0.42, h * 0.21), "0.28" if not pressed else "0.16"))
    doc.add('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.35"/>'
            % rrect_path(x + 5, y + push + 5, w - 10, h - 10, B_R - 5))
    doc.add('<ellipse cx="%s" cy="%s" rx="9" ry="6" fill="#FFFFFF" opacity="0.8" transform="rotate(-25 %s %s)"/>'
            % (f(x + 32), f(y + push + 22), f(x + 32), f(y + push + 22)))
    return doc


RW = 180
R_R = 76


def round_button_doc(col, pressed):
    doc = Doc(RW, RW)
    c = RW / 2
    cy = c - 8
    push = 7 if pressed else 0
    lip = 10 - push
    dark, side = _edges(col)
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.28" filter="%s"/>'
            % (f(c), f(cy + 14), R_R, P.INK, doc.blur(4)))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(c), f(cy + push + lip), R_R, side, dark))
    top = shade(col, 0.3) if not pressed else shade(col, 0.1)
    bot = col if not pressed else shade(col, -0.1)
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(c), f(cy + push), R_R, doc.lin([(0, top), (1, bot)]), dark))
    doc.add('<ellipse cx="%s" cy="%s" rx="52" ry="30" fill="#FFFFFF" opacity="%s"/>'
            % (f(c), f(cy + push - 34), "0.25" if not pressed else "0.14"))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.35"/>'
            % (f(c), f(cy + push), R_R - 6))
    return doc


# ------------------------------------------------------------ panels

def panel_doc():
    """Cream panel in a blue frame. 9-slice: corners hold the frame."""
    S = 360
    doc = Doc(S, S)
    m = 10
    outer = rrect_path(m, m, S - 2 * m, S - 2 * m - 10, 50)
    doc.add(_soft_shadow(doc, outer, dy=10, std=6, op=0.3))
    doc.add('<path d="%s" fill="%s" transform="translate(0,10)"/>' % (outer, shade(P.BLUE, -0.35)))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (outer, doc.lin([(0, shade(P.BLUE, 0.25)), (1, P.BLUE)]), shade(P.BLUE, -0.5)))
    doc.add('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="3" opacity="0.35"/>'
            % rrect_path(m + 5, m + 5, S - 2 * m - 10, S - 2 * m - 20, 45))
    inner = rrect_path(m + 18, m + 18, S - 2 * m - 36, S - 2 * m - 46, 34)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (inner, doc.lin([(0, shade(P.CREAM, -0.04)), (0.15, P.CREAM), (1, P.CREAM)]), shade(P.BLUE, -0.4)))
    return doc, [72, 72, 72, 82]


def panel_plain_doc():
    """Light inset box for rows and cards inside a panel."""
    S = 180
    doc = Doc(S, S)
    box = rrect_path(4, 4, S - 8, S - 12, 30)
    doc.add('<path d="%s" fill="%s" transform="translate(0,4)"/>' % (box, P.CREAM_LIP))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (box, doc.lin([(0, "#FFFFFF"), (1, P.CREAM)]), P.CREAM_EDGE))
    return doc, [40, 40, 40, 44]


def panel_dark_doc():
    """Translucent navy pill for the HUD (coins, score)."""
    W, H = 180, 84
    doc = Doc(W, H)
    p = rrect_path(3, 3, W - 6, H - 6, 39)
    doc.add('<path d="%s" fill="%s" opacity="0.55" stroke="%s" stroke-width="3" stroke-opacity="0.3"/>'
            % (p, P.NAVY, "#FFFFFF"))
    doc.add('<path d="%s" fill="#FFFFFF" opacity="0.08"/>' % rrect_path(12, 8, W - 24, 26, 13))
    return doc, [42, 41, 42, 41]


def panel_hud_doc():
    """The HUD counters' pill, opaque: what flies past behind it (bullets) stays hidden. Its navy
    is panel_dark's as it looks over the sky."""
    W, H = 180, 84
    doc = Doc(W, H)
    p = rrect_path(3, 3, W - 6, H - 6, 39)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3" stroke-opacity="0.3"/>'
            % (p, mix(P.SKY, P.NAVY, 0.55), "#FFFFFF"))
    doc.add('<path d="%s" fill="#FFFFFF" opacity="0.08"/>' % rrect_path(12, 8, W - 24, 26, 13))
    return doc, [42, 41, 42, 41]


def header_doc():
    """Ribbon banner for panel titles; ribbon ends live in the side borders."""
    W, H = 480, 150
    doc = Doc(W, H)
    col = P.ORANGE
    dark = shade(col, -0.5)
    for side in (0, 1):
        x0 = 10 if side == 0 else W - 10
        x1 = 84 if side == 0 else W - 84
        pts_tail = [(x0, 52), (x1, 52), (x1, 120), (x0, 120), (x0 + (30 if side == 0 else -30), 86)]
        doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (pts(pts_tail), shade(col, -0.25), dark))
        fold = [(x1, 120), (x1 + (26 if side == 0 else -26), 104), (x1, 104)]
        doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (pts(fold), shade(col, -0.55), dark))
    band = rrect_path(58, 14, W - 116, 92, 24)
    doc.add(_soft_shadow(doc, band, dy=6, std=4, op=0.25))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (band, doc.lin([(0, shade(col, 0.3)), (1, col)]), dark))
    doc.add('<path d="%s" fill="#FFFFFF" opacity="0.25"/>' % rrect_path(72, 22, W - 144, 32, 14))
    return doc, [110, 40, 110, 50]


def card_doc():
    """Shop card: white frame around a soft sky window where the car stands."""
    W, H = 300, 360
    doc = Doc(W, H)
    outer = rrect_path(8, 8, W - 16, H - 24, 40)
    doc.add(_soft_shadow(doc, outer, dy=10, std=6, op=0.25))
    doc.add('<path d="%s" fill="%s" transform="translate(0,8)"/>' % (outer, P.CREAM_LIP))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (outer, doc.lin([(0, "#FFFFFF"), (1, P.CREAM)]), P.CREAM_EDGE))
    win = rrect_path(26, 26, W - 52, H - 60, 26)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (win, doc.lin([(0, P.SKY), (0.75, P.SKY_LOW), (0.76, mix(P.GRASS, P.SKY_LOW, 0.4)), (1, P.GRASS)]),
               shade(P.SKY, -0.35)))
    return doc, [60, 60, 60, 70]


def dim_doc():
    doc = Doc(16, 16)
    doc.add('<rect width="16" height="16" fill="%s" opacity="0.62"/>' % P.NAVY)
    return doc, None


# ------------------------------------------------------------ glyph icons (white, for buttons)

IS = 108  # icon canvas


def _glyph(doc, draw):
    """draw(colour) -> svg; drawn as a soft shadow first, then in white."""
    return ('<g opacity="0.3" transform="translate(0,5)">%s</g>%s'
            % (draw(P.INK), draw(P.WHITE)))


def g_pause(c):
    return ('<rect x="28" y="22" width="19" height="64" rx="7" fill="%s"/>'
            '<rect x="61" y="22" width="19" height="64" rx="7" fill="%s"/>' % (c, c))


def g_close(c):
    return ('<path d="M30,30 L78,78 M78,30 L30,78" stroke="%s" stroke-width="20" stroke-linecap="round"/>' % c)


def g_arrow(right):
    def draw(c):
        if right:
            return ('<path d="M40,22 L72,54 L40,86" fill="none" stroke="%s" stroke-width="20" '
                    'stroke-linecap="round" stroke-linejoin="round"/>' % c)
        return ('<path d="M68,22 L36,54 L68,86" fill="none" stroke="%s" stroke-width="20" '
                'stroke-linecap="round" stroke-linejoin="round"/>' % c)
    return draw


def g_play(c):
    return ('<path d="M38,22 Q34,20 34,26 L34,82 Q34,88 39,85 L84,58 Q89,54 84,50 Z" fill="%s" '
            'stroke="%s" stroke-width="8" stroke-linejoin="round"/>' % (c, c))


def g_music(c):
    return ('<path d="M42,26 L86,16 L86,70" fill="none" stroke="%s" stroke-width="9" stroke-linejoin="round"/>'
            '<path d="M42,26 L42,80" stroke="%s" stroke-width="9"/>'
            '<path d="M42,26 L86,16 L86,30 L42,40 Z" fill="%s"/>'
            '<ellipse cx="32" cy="82" rx="15" ry="12" fill="%s" transform="rotate(-20 32 82)"/>'
            '<ellipse cx="76" cy="72" rx="15" ry="12" fill="%s" transform="rotate(-20 76 72)"/>' % (c, c, c, c, c))


def g_speaker(c):
    return ('<path d="M18,42 L36,42 L58,22 L58,86 L36,66 L18,66 Z" fill="%s" stroke="%s" stroke-width="6" '
            'stroke-linejoin="round"/>'
            '<path d="M70,40 Q78,54 70,68" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"/>'
            '<path d="M80,28 Q96,54 80,80" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % (c, c, c, c))


def g_speaker_base(c):
    return ('<path d="M18,42 L36,42 L58,22 L58,86 L36,66 L18,66 Z" fill="%s" stroke="%s" stroke-width="6" '
            'stroke-linejoin="round"/>' % (c, c))


def g_speaker_off(c):
    return (g_speaker_base(c) +
            '<path d="M70,40 L94,66 M94,40 L70,66" stroke="%s" stroke-width="9" stroke-linecap="round"/>' % c)


def g_gear(c):
    n = 8
    pts_ = []
    for i in range(n):
        a = i * 360 / n
        pts_ += [polar(54, 54, 34, a - 22.5 + 4), polar(54, 54, 46, a - 11), polar(54, 54, 46, a + 11),
                 polar(54, 54, 34, a + 22.5 - 4)]
    d = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts_) + " Z"
    d += " M54,40 a14,14 0 1,0 0.01,0 Z"
    return '<path d="%s" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (d, c, c)


def g_share(c):
    return ('<path d="M34,54 L74,30 M34,54 L74,78" stroke="%s" stroke-width="9"/>'
            '<circle cx="32" cy="54" r="14" fill="%s"/><circle cx="76" cy="28" r="14" fill="%s"/>'
            '<circle cx="76" cy="80" r="14" fill="%s"/>' % (c, c, c, c))


def g_home(c):
    return ('<path d="M16,54 L54,20 L92,54" fill="none" stroke="%s" stroke-width="11" stroke-linecap="round" '
            'stroke-linejoin="round"/>'
            '<path d="M28,52 L28,86 Q28,90 32,90 L46,90 L46,68 L62,68 L62,90 L76,90 Q80,90 80,86 L80,52 L54,30 Z" '
            'fill="%s"/>' % (c, c))


def g_replay(c):
    cx, cy, r = 54, 56, 30
    a0, a1 = -100, -30
    p0 = polar(cx, cy, r, a0)
    p1 = polar(cx, cy, r, a1)
    t = math.radians(a1)
    tan = (math.sin(t), -math.cos(t))   # direction of travel at the arc's end
    nor = (math.cos(t), math.sin(t))
    tip = (p1[0] + tan[0] * 20, p1[1] + tan[1] * 20)
    b0 = (p1[0] + nor[0] * 17 - tan[0] * 2, p1[1] + nor[1] * 17 - tan[1] * 2)
    b1 = (p1[0] - nor[0] * 17 - tan[0] * 2, p1[1] - nor[1] * 17 - tan[1] * 2)
    return ('<path d="M%s,%s A%s,%s 0 1 0 %s,%s" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round"/>'
            '<polygon points="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
            % (f(p0[0]), f(p0[1]), r, r, f(p1[0]), f(p1[1]), c, pts([tip, b0, b1]), c, c))


def g_check(c):
    return ('<path d="M24,56 L46,78 L86,32" fill="none" stroke="%s" stroke-width="18" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % c)


def g_lock(c):
    body = ('<path d="M36,48 L36,36 A18,18 0 0 1 72,36 L72,48" fill="none" stroke="%s" stroke-width="11"/>'
            '<rect x="22" y="46" width="64" height="48" rx="12" fill="%s"/>' % (c, c))
    hole = ('<circle cx="54" cy="66" r="7" fill="%s"/><rect x="51" y="68" width="6" height="14" rx="3" fill="%s"/>'
            % (P.NAVY, P.NAVY)) if c == P.WHITE else ""
    return body + hole


def g_cart(c):
    return ('<path d="M12,24 L26,24 L38,70 L80,70" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" '
            'stroke-linejoin="round"/>'
            '<path d="M30,34 L92,34 L84,60 L37,60 Z" fill="%s" stroke="%s" stroke-width="6" stroke-linejoin="round"/>'
            '<circle cx="44" cy="86" r="9" fill="%s"/><circle cx="76" cy="86" r="9" fill="%s"/>' % (c, c, c, c, c))


def g_podium(c):
    return ('<rect x="12" y="56" width="28" height="36" rx="5" fill="%s"/>'
            '<rect x="40" y="34" width="28" height="58" rx="5" fill="%s"/>'
            '<rect x="68" y="66" width="28" height="26" rx="5" fill="%s"/>'
            '<polygon points="%s" fill="%s"/>' % (c, c, c, pts(star_points(54, 18, 12, 5.5, 5)), c))


GLYPHS = [("pause", g_pause), ("close", g_close), ("arrow_left", g_arrow(False)), ("arrow_right", g_arrow(True)),
          ("play", g_play), ("music", g_music), ("speaker", g_speaker), ("speaker_off", g_speaker_off),
          ("settings", g_gear), ("share", g_share), ("home", g_home), ("replay", g_replay), ("check", g_check),
          ("lock", g_lock), ("shop", g_cart), ("leaderboard", g_podium)]


def glyph_doc(draw):
    doc = Doc(IS, IS)
    doc.add(_glyph(doc, draw))
    return doc


def music_off_doc():
    """The note with a slash; the slash cuts a gap through the note."""
    doc = Doc(IS, IS)
    m = doc.mask('<rect width="%d" height="%d" fill="#fff"/><path d="M20,18 L90,94" stroke="#000" '
                 'stroke-width="26" stroke-linecap="round"/>' % (IS, IS))

    def draw(c):
        return ('<g mask="%s">%s</g><path d="M20,18 L90,94" stroke="%s" stroke-width="11" stroke-linecap="round"/>'
                % (m, g_music(c), c))
    doc.add(_glyph(doc, draw))
    return doc


# ------------------------------------------------------------ coloured icons

def _outline(col):
    return shade(col, -0.5)


def icon_coin():
    doc = Doc(IS, IS)
    c = IS / 2
    base = P.GOLD
    doc.add('<circle cx="%s" cy="%s" r="44" fill="%s" opacity="0.3" filter="%s"/>' % (f(c), f(c + 5), P.INK, doc.blur(3)))
    doc.add('<circle cx="%s" cy="%s" r="44" fill="%s"/>' % (f(c), f(c + 4), shade(base, -0.45)))
    doc.add('<circle cx="%s" cy="%s" r="44" fill="%s" stroke="%s" stroke-width="3.5"/>'
            % (f(c), f(c), doc.lin([(0, shade(base, 0.35)), (1, shade(base, -0.2))]), _outline(base)))
    doc.add('<circle cx="%s" cy="%s" r="34" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(c), f(c), doc.rad([(0, shade(base, 0.5)), (0.6, base), (1, shade(base, -0.12))], fx=0.35, fy=0.3),
               shade(base, -0.4)))
    st = star_points(c, c + 1, 20, 9, 5)
    doc.add('<polygon points="%s" fill="%s" transform="translate(1.5,2)" opacity="0.6"/>' % (pts(st), shade(base, -0.45)))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
            % (pts(st), shade(base, 0.45), shade(base, -0.42)))
    doc.add('<path d="M%s,%s A30,30 0 0 1 %s,%s" fill="none" stroke="#FFFFFF" stroke-width="4.5" stroke-linecap="round" '
            'opacity="0.75"/>' % (f(c - 28), f(c - 6), f(c - 6), f(c - 28)))
    return doc


def icon_notice():
    S = 48
    doc = Doc(S, S)
    c = S / 2
    doc.add('<circle cx="%s" cy="%s" r="20" fill="%s" stroke="#FFFFFF" stroke-width="4"/>'
            % (f(c), f(c), doc.lin([(0, shade(P.RED, 0.2)), (1, shade(P.RED, -0.1))])))
    doc.add('<rect x="%s" y="12" width="6" height="16" rx="3" fill="#FFFFFF"/><circle cx="%s" cy="34" r="3.4" fill="#FFFFFF"/>'
            % (f(c - 3), f(c)))
    return doc


def icon_gift():
    doc = Doc(IS, IS)
    box, rib = P.RED, P.GOLD
    doc.add('<rect x="16" y="50" width="76" height="50" rx="8" fill="%s" opacity="0.3" filter="%s"/>'
            % (P.INK, doc.blur(3)))
    doc.add('<rect x="18" y="46" width="72" height="50" rx="8" fill="%s" stroke="%s" stroke-width="3.5"/>'
            % (doc.lin([(0, shade(box, 0.15)), (1, shade(box, -0.15))]), _outline(box)))
    doc.add('<rect x="12" y="34" width="84" height="20" rx="7" fill="%s" stroke="%s" stroke-width="3.5"/>'
            % (doc.lin([(0, shade(box, 0.35)), (1, box)]), _outline(box)))
    doc.add('<rect x="46" y="34" width="16" height="62" fill="%s" stroke="%s" stroke-width="3"/>'
            % (doc.lin([(0, shade(rib, 0.3)), (1, rib)], 0, 0, 1, 0), _outline(rib)))
    doc.add('<path d="M54,34 C40,12 20,18 30,32 C34,36 46,36 54,34 Z" fill="%s" stroke="%s" stroke-width="3" '
            'stroke-linejoin="round"/>' % (rib, _outline(rib)))
    doc.add('<path d="M54,34 C68,12 88,18 78,32 C74,36 62,36 54,34 Z" fill="%s" stroke="%s" stroke-width="3" '
            'stroke-linejoin="round"/>' % (rib, _outline(rib)))
    doc.add('<rect x="22" y="38" width="22" height="5" rx="2.5" fill="#FFFFFF" opacity="0.5"/>')
    return doc


def icon_video():
    doc = Doc(IS, IS)
    col = P.VIOLET
    doc.add('<rect x="10" y="22" width="88" height="66" rx="16" fill="%s" opacity="0.3" filter="%s"/>'
            % (P.INK, doc.blur(3)))
    doc.add('<rect x="10" y="18" width="88" height="66" rx="16" fill="%s" stroke="%s" stroke-width="3.5"/>'
            % (doc.lin([(0, shade(col, 0.3)), (1, shade(col, -0.1))]), _outline(col)))
    doc.add('<rect x="20" y="27" width="68" height="48" rx="10" fill="%s"/>'
            % doc.lin([(0, shade(P.BLUE, 0.2)), (1, shade(P.BLUE, -0.15))]))
    doc.add('<path d="M46,37 L46,65 L68,51 Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="5" stroke-linejoin="round"/>')
    doc.add('<rect x="38" y="86" width="32" height="8" rx="4" fill="%s" stroke="%s" stroke-width="3"/>'
            % (shade(col, -0.1), _outline(col)))
    doc.add('<rect x="24" y="30" width="26" height="6" rx="3" fill="#FFFFFF" opacity="0.35"/>')
    return doc


def icon_star():
    doc = Doc(IS, IS)
    c = IS / 2
    st = star_points(c, c + 4, 48, 22, 5)
    doc.add('<polygon points="%s" fill="%s" opacity="0.3" filter="%s"/>'
            % (pts([(x, y + 5) for x, y in st]), P.INK, doc.blur(3)))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
            % (pts(st), doc.rad([(0, "#FFF3B0"), (0.6, P.GOLD), (1, shade(P.GOLD, -0.15))], fx=0.4, fy=0.3),
               _outline(P.GOLD)))
    doc.add('<ellipse cx="%s" cy="%s" rx="10" ry="6" fill="#FFFFFF" opacity="0.8" transform="rotate(-30 %s %s)"/>'
            % (f(c - 12), f(c - 8), f(c - 12), f(c - 8)))
    return doc


def icon_trophy():
    doc = Doc(IS, IS)
    g = P.GOLD
    cup = "M28,16 L80,16 L78,44 C76,62 64,70 54,70 C44,70 32,62 30,44 Z"
    doc.add('<path d="%s" fill="%s" opacity="0.3" filter="%s" transform="translate(0,5)"/>' % (cup, P.INK, doc.blur(3)))
    for d in ("M30,24 C12,24 12,50 34,52", "M78,24 C96,24 96,50 74,52"):
        doc.add('<path d="%s" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round"/>' % (d, _outline(g)))
        doc.add('<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (d, g))
    doc.add('<rect x="47" y="66" width="14" height="18" fill="%s" stroke="%s" stroke-width="3"/>' % (shade(g, -0.15), _outline(g)))
    doc.add('<path d="M30,96 L78,96 L74,82 L34,82 Z" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            % (doc.lin([(0, shade(P.VIOLET, 0.2)), (1, shade(P.VIOLET, -0.1))]), _outline(P.VIOLET)))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            % (cup, doc.lin([(0, shade(g, -0.15)), (0.35, shade(g, 0.45)), (1, shade(g, -0.2))], 0, 0, 1, 0), _outline(g)))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
            % (pts(star_points(54, 38, 13, 6, 5)), "#FFF3B0", shade(g, -0.35)))
    doc.add('<rect x="34" y="20" width="7" height="26" rx="3.5" fill="#FFFFFF" opacity="0.55"/>')
    return doc


def icon_firerate():
    """Three bullets side by side: the fire-rate upgrade."""
    doc = Doc(IS, IS)
    for i, x in enumerate((28, 54, 80)):
        y = 26 if i == 1 else 34
        shell = "M%s,%s C%s,%s %s,%s %s,%s L%s,92 L%s,92 L%s,%s C%s,%s %s,%s %s,%s Z" % tuple(map(f, (
            x, y - 14, x + 10, y - 6, x + 11, y, x + 11, y + 10, x + 11, x - 11, x - 11, y + 10, x - 11, y,
            x - 10, y - 6, x, y - 14)))
        doc.add('<path d="%s" fill="%s" opacity="0.3" filter="%s" transform="translate(0,4)"/>' % (shell, P.INK, doc.blur(2.5)))
        doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (shell, doc.lin([(0, shade(P.GOLD, -0.15)), (0.35, shade(P.GOLD, 0.5)), (1, shade(P.ORANGE, -0.1))],
                                  0, 0, 1, 0), _outline(P.ORANGE)))
        doc.add('<rect x="%s" y="74" width="22" height="8" fill="%s" stroke="%s" stroke-width="2.5"/>'
                % (f(x - 11), shade(P.ORANGE, -0.1), _outline(P.ORANGE)))
        doc.add('<rect x="%s" y="%s" width="4" height="24" rx="2" fill="#FFFFFF" opacity="0.7"/>' % (f(x - 6), f(y)))
    return doc


def icon_damage():
    """A bursting star: the damage upgrade."""
    doc = Doc(IS, IS)
    c = IS / 2
    outer = star_points(c, c, 50, 30, 9, rot=-90)
    doc.add('<polygon points="%s" fill="%s" opacity="0.3" filter="%s"/>'
            % (pts([(x, y + 5) for x, y in outer]), P.INK, doc.blur(3)))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
            % (pts(outer), doc.rad([(0, P.ORANGE), (1, P.RED)]), _outline(P.RED)))
    inner = star_points(c, c, 32, 18, 9, rot=-70)
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
            % (pts(inner), doc.rad([(0, "#FFF3B0"), (1, P.GOLD)]), shade(P.ORANGE, -0.3)))
    doc.add('<circle cx="%s" cy="%s" r="8" fill="#FFFFFF"/>' % (f(c - 4), f(c - 4)))
    return doc


# ------------------------------------------------------------ ring, bar, knob, hand, logo

RING = 390
RING_R = 160
RING_W = 36


def ring_bg_doc():
    doc = Doc(RING, RING)
    c = RING / 2
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s" opacity="0.45"/>'
            % (f(c), f(c), RING_R, P.NAVY, RING_W + 10))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#FFFFFF" stroke-width="%s" opacity="0.25"/>'
            % (f(c), f(c), RING_R, RING_W))
    return doc


def ring_fill_doc():
    """Uniform around the circle, so a radial fill cuts it cleanly at any angle."""
    doc = Doc(RING, RING)
    c = RING / 2
    g = doc.rad([(0, P.GOLD), ((RING_R - RING_W / 2) / (RING / 2), P.GOLD), ((RING_R) / (RING / 2), shade(P.GOLD, 0.35)),
                 ((RING_R + RING_W / 2) / (RING / 2), P.ORANGE), (1, P.ORANGE)],
                units="userSpaceOnUse", cx=c, cy=c, r=RING / 2)
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>'
            % (f(c), f(c), RING_R, g, RING_W))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="3"/>'
            % (f(c), f(c), RING_R + RING_W / 2, shade(P.ORANGE, -0.45)))
    doc.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="3"/>'
            % (f(c), f(c), RING_R - RING_W / 2, shade(P.ORANGE, -0.45)))
    return doc


def ring_center_doc():
    S = 270
    doc = Doc(S, S)
    c = S / 2
    doc.add('<circle cx="%s" cy="%s" r="124" fill="%s" opacity="0.3" filter="%s"/>' % (f(c), f(c + 6), P.INK, doc.blur(5)))
    doc.add('<circle cx="%s" cy="%s" r="124" fill="%s" stroke="%s" stroke-width="4"/>'
            % (f(c), f(c), doc.lin([(0, shade(P.BLUE, 0.25)), (1, shade(P.BLUE, -0.15))]), shade(P.BLUE, -0.5)))
    doc.add('<ellipse cx="%s" cy="%s" rx="80" ry="40" fill="#FFFFFF" opacity="0.2"/>' % (f(c), f(c - 62)))
    return doc


BARW, BARH = 630, 66


def bar_bg_doc():
    doc = Doc(BARW, BARH)
    p = rrect_path(2, 2, BARW - 4, BARH - 4, (BARH - 4) / 2)
    doc.add('<path d="%s" fill="%s" opacity="0.6" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="3"/>' % (p, P.NAVY))
    doc.add('<path d="%s" fill="%s" opacity="0.35"/>' % (rrect_path(8, 7, BARW - 16, 14, 7), P.INK))
    return doc, [36, 32, 36, 32]


def bar_fill_doc():
    doc = Doc(BARW, BARH)
    p = rrect_path(8, 8, BARW - 16, BARH - 16, (BARH - 16) / 2)
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (p, doc.lin([(0, shade(P.GREEN, 0.35)), (0.55, P.GREEN), (1, shade(P.GREEN, -0.2))]), shade(P.GREEN, -0.5)))
    doc.add('<path d="%s" fill="#FFFFFF" opacity="0.35"/>' % rrect_path(20, 13, BARW - 40, 12, 6))
    return doc, [36, 32, 36, 32]


def knob_doc():
    S = 96
    doc = Doc(S, S)
    c = S / 2
    doc.add('<circle cx="%s" cy="%s" r="38" fill="%s" opacity="0.3" filter="%s"/>' % (f(c), f(c + 5), P.INK, doc.blur(3)))
    doc.add('<circle cx="%s" cy="%s" r="38" fill="%s" stroke="%s" stroke-width="3.5"/>'
            % (f(c), f(c), doc.lin([(0, "#FFFFFF"), (1, P.CREAM_LIP)]), P.CREAM_EDGE))
    doc.add('<circle cx="%s" cy="%s" r="22" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(c), f(c), doc.rad([(0, shade(P.GOLD, 0.4)), (1, P.ORANGE)], fx=0.35, fy=0.3), shade(P.ORANGE, -0.45)))
    doc.add('<circle cx="%s" cy="%s" r="6" fill="#FFFFFF" opacity="0.8"/>' % (f(c - 7), f(c - 7)))
    return doc


HAND = 192


def hand_doc():
    """White cartoon glove pointing up-left; its pivot is the fingertip."""
    doc = Doc(HAND, HAND)
    glove = ("M40,22 C40,10 58,8 60,22 L66,74 "        # index finger
             "C70,66 86,66 88,78 C92,70 108,70 110,82 C114,76 130,78 130,92 "  # knuckles
             "L132,128 C132,156 112,172 88,172 L78,172 C60,172 48,160 40,146 "
             "L20,110 C14,98 28,88 38,98 L50,114 Z")
    cuff = "M70,164 L128,164 L136,186 L66,186 Z"
    ink = P.NAVY
    doc.add('<g transform="rotate(-18 96 96)">')
    doc.add('<path d="%s" fill="%s" opacity="0.3" filter="%s" transform="translate(6,8)"/>' % (glove, P.INK, doc.blur(4)))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            % (cuff, doc.lin([(0, shade(P.BLUE, 0.25)), (1, P.BLUE)]), shade(P.BLUE, -0.5)))
    doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
            % (glove, doc.lin([(0, "#FFFFFF"), (1, mix(P.CREAM, P.CREAM_LIP, 0.5))]), ink))
    for d in ("M88,78 L90,100", "M110,82 L111,104", "M66,74 L68,96"):
        doc.add('<path d="%s" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.6"/>' % (d, ink))
    doc.add('<rect x="45" y="20" width="7" height="34" rx="3.5" fill="#FFFFFF"/>')
    doc.add('</g>')
    # fingertip after the rotation: (50, 12) rotated -18 deg about (96, 96)
    a = math.radians(-18)
    x, y = 50 - 96, 12 - 96
    tip = (96 + x * math.cos(a) - y * math.sin(a), 96 + x * math.sin(a) + y * math.cos(a))
    return doc, [round(tip[0] / HAND, 4), round(1 - tip[1] / HAND, 4)]


def glow_doc():
    """Soft white halo around a rounded card, to be tinted; 9-slice, the card sits inside it."""
    S = 240
    doc = Doc(S, S)
    doc.add('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="26" filter="%s"/>'
            % (rrect_path(40, 40, S - 80, S - 80, 54), doc.blur(12)))
    doc.add('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="8" opacity="0.9"/>'
            % rrect_path(44, 44, S - 88, S - 88, 50))
    return doc, [110, 110, 110, 110]


def sparkle_doc():
    """Four-pointed white sparkle with a soft core."""
    S = 96
    doc = Doc(S, S)
    c = S / 2
    doc.add('<circle cx="%s" cy="%s" r="20" fill="#FFFFFF" opacity="0.55" filter="%s"/>' % (f(c), f(c), doc.blur(6)))
    doc.add('<polygon points="%s" fill="#FFFFFF" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
            % (pts(star_points(c, c, 44, 9, 4)), P.GOLD))
    return doc


def drag_track_doc():
    """The path of the hold-and-drag hint: a dashed double arrow under the hand."""
    W, H = 540, 60
    doc = Doc(W, H)
    y = H / 2
    doc.add('<line x1="60" y1="%s" x2="%s" y2="%s" stroke="#FFFFFF" stroke-width="10" stroke-linecap="round" '
            'stroke-dasharray="4 26" opacity="0.95"/>' % (f(y), f(W - 60), f(y)))
    for x, d in ((14, 1), (W - 14, -1)):
        tip = [(x, y), (x + 40 * d, y - 24), (x + 40 * d, y + 24)]
        doc.add('<polygon points="%s" fill="#FFFFFF" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
                % (pts(tip), P.NAVY))
    return doc


def alert_ring_doc():
    """Red ring with a white rim: marks the ball that ended the round."""
    S = 240
    doc = Doc(S, S)
    c = S / 2
    doc.add('<circle cx="%s" cy="%s" r="100" fill="none" stroke="#FFFFFF" stroke-width="30"/>' % (f(c), f(c)))
    doc.add('<circle cx="%s" cy="%s" r="100" fill="none" stroke="%s" stroke-width="18"/>' % (f(c), f(c), P.RED))
    return doc


def logo_doc():
    """The game's title: a ball stands in for the O."""
    W, H = 900, 300
    doc = Doc(W, H)
    fill = doc.lin([(0, "#FFF3B0"), (0.45, P.GOLD), (1, P.ORANGE)])
    style = ('font-family="Dosis" font-weight="800" font-size="230" text-anchor="middle"')
    letters = [("V", 110), ("R", 400), ("M", 550), ("I", 668), ("X", 784)]
    for ch, x in letters:
        doc.add('<text x="%d" y="228" %s fill="%s" stroke="%s" stroke-width="30" stroke-linejoin="round" '
                'opacity="0.35" transform="translate(0,10)">%s</text>' % (x, style, P.INK, P.INK, ch))
        doc.add('<text x="%d" y="228" %s fill="%s" stroke="%s" stroke-width="22" stroke-linejoin="round">%s</text>'
                % (x, style, shade(P.ORANGE, -0.5), shade(P.ORANGE, -0.5), ch))
        doc.add('<text x="%d" y="228" %s fill="%s">%s</text>' % (x, style, fill, ch))
    ball = balls.ball_svg(0, 5)
    doc.add('<circle cx="252" cy="150" r="92" fill="%s" opacity="0.35" filter="%s"/>' % (P.INK, doc.blur(4)))
    doc.add(ball.nested(252 - 96, 146 - 96, 192, 192))
    return doc


# ------------------------------------------------------------ jobs

GLYPH_DESC = {
    "pause": "pause", "close": "close X", "arrow_left": "left arrow (shop carousel)",
    "arrow_right": "right arrow (shop carousel)", "play": "play triangle", "music": "music note (music on)",
    "speaker": "speaker (sound on)", "speaker_off": "speaker with X (sound off)", "settings": "settings gear",
    "share": "share", "home": "home / back to menu", "replay": "replay / try again", "check": "tick / owned",
    "lock": "padlock (car not owned)", "shop": "shop cart (put ui/icon_notice on its corner)",
    "leaderboard": "leaderboard podium",
}


def jobs():
    out = []

    def add(name, doc, desc, slice_=None, pivot=(0.5, 0.5)):
        j = dict(name="ui/" + name, file="ui/%s.png" % name, doc=doc, ppu=PPU, pivot=list(pivot), desc=desc)
        if slice_:
            j["slice"] = slice_
        out.append(j)

    for cname, col in BUTTON_COLOURS:
        add("button_%s" % cname, button_doc(col, False),
            "%s rounded button, 9-slice (min height 156 px)%s" % (cname, " - the play button" if cname == "green" else ""),
            [66, 60, 66, 84])
        add("button_%s_pressed" % cname, button_doc(col, True), "%s button, pressed look (same size and slices)" % cname,
            [66, 60, 66, 84])
    for cname, col in BUTTON_COLOURS[:5] + [("cream", P.CREAM)]:
        add("button_round_%s" % cname, round_button_doc(col, False),
            "%s round icon button; put an icon on it (icon centre 6 px above the button centre)" % cname)
        add("button_round_%s_pressed" % cname, round_button_doc(col, True), "%s round button, pressed look" % cname)
    panels = [("panel", panel_doc, "main panel: cream face in a blue frame, 9-slice"),
              ("panel_plain", panel_plain_doc, "light inset box for rows inside a panel, 9-slice"),
              ("panel_dark", panel_dark_doc, "translucent navy pill for counters and captions, 9-slice"),
              ("panel_hud", panel_hud_doc, "opaque navy pill of the in-play coin counter (the field passes behind it), 9-slice"),
              ("header", header_doc, "orange ribbon for panel titles, 9-slice (ribbon ends in the side borders)"),
              ("card", card_doc, "shop car card: white frame around a sky window, 9-slice"),
              ("dim", dim_doc, "flat translucent navy, stretch over the screen behind panels")]
    for name, fn, desc in panels:
        d, s = fn()
        add(name, d, desc, s)
    for name, draw in GLYPHS:
        add("icon_" + name, glyph_doc(draw), "white glyph icon: " + GLYPH_DESC[name])
    add("icon_music_off", music_off_doc(), "white glyph icon: music note struck out (music off)")
    coloured = [("coin", icon_coin, "coin counter icon (target of flying coins; also the flying coin)"),
                ("notice", icon_notice, "small red notice dot with '!', on the shop button's corner"),
                ("gift", icon_gift, "timed gift box"),
                ("video", icon_video, "watch a video (rewarded video buttons)"),
                ("star", icon_star, "rate the game"),
                ("trophy", icon_trophy, "leaderboard / best score trophy"),
                ("firerate", icon_firerate, "fire-rate upgrade"),
                ("damage", icon_damage, "damage upgrade")]
    for name, fn, desc in coloured:
        add("icon_" + name, fn(), "colour icon: " + desc)
    add("ring_bg", ring_bg_doc(), "countdown ring track (continue offer)")
    add("ring_fill", ring_fill_doc(), "countdown ring, same geometry as ring_bg; uniform around, use radial fill")
    add("ring_center", ring_center_doc(), "disc inside the countdown ring for the number")
    d, s = bar_bg_doc()
    add("bar_bg", d, "progress bar track (level slider, loading bar), horizontal, 9-slice", s)
    d, s = bar_fill_doc()
    add("bar_fill", d, "progress bar fill, same size as bar_bg (inset 8 px), horizontal fill or 9-slice", s)
    add("slider_knob", knob_doc(), "slider knob / handle")
    d, piv = hand_doc()
    add("hand", d, "pointing hand hint (first-upgrade hint); pivot is the fingertip", pivot=piv)
    add("logo", logo_doc(), "game title 'VORMIX' (menu, loading image)")
    d, s = glow_doc()
    add("glow", d, "soft white halo to tint and put behind a card that asks to be opened, 9-slice", s)
    add("alert_ring", alert_ring_doc(), "red ring with a white rim around the ball that ended the round")
    add("sparkle", sparkle_doc(), "white four-pointed sparkle (NEW BEST, level clear)")
    add("drag_track", drag_track_doc(), "dashed double arrow: the path of the hold-and-drag hint")
    return out
