"""Car sprites, 200 px per world unit, side view facing right.

Each car is cut into parts for a two-bone rig: the body (chassis bone) and the
turret (gun bone: it may rotate about its base and recoil along the barrel),
plus one wheel sprite used for both wheels, a muzzle flash placed at the
barrel tip, a bullet, and a composed preview for the shop card.
Part placement is written to rigs.json (see rigs()).
"""

import palette as P
from svgkit import Doc, f, polar, pts, round_poly, shade

PPU = 200
BW, BH = 260, 150          # body canvas
BPX, BPY = 130, 75         # body pivot (canvas centre)
WHEELS = [(60, 120), (200, 120)]
TYRE_R = 35
ARCH_R = 42
WW = 78                    # wheel canvas
TW, TH = 72, 132           # turret canvas
TPX, TPY = 36, 104         # turret pivot: centre of its round base
MUZZLE_TIP = (36, 6)       # barrel tip in turret canvas
MW, MH = 72, 90            # muzzle flash canvas
MPY = 81                   # flash base (sits on the barrel tip)
BUW, BUH = 28, 64          # bullet canvas


# ------------------------------------------------------------ car designs

DESIGNS = [
    dict(  # 0 sprout: friendly jeep
        profile=[(14, 124, 6), (12, 80, 14), (40, 74, 8), (156, 74, 6), (168, 46, 10), (204, 46, 10),
                 (220, 74, 6), (244, 80, 12), (248, 124, 6)],
        windows=[[(174, 52, 5), (200, 52, 5), (211, 72, 3), (168, 72, 3)]],
        mount=(110, 72), rim=P.GOLD),
    dict(  # 1 ember: low sports car with a wing
        profile=[(12, 124, 6), (10, 88, 10), (50, 80, 14), (104, 76, 16), (150, 64, 18), (186, 66, 14),
                 (214, 84, 12), (248, 94, 12), (252, 124, 6)],
        windows=[[(154, 71, 6), (182, 72, 6), (202, 87, 3), (146, 87, 3)]],
        mount=(104, 76), rim=P.ORANGE),
    dict(  # 2 frost: armoured rover
        profile=[(14, 124, 6), (14, 70, 10), (34, 56, 8), (196, 56, 8), (232, 66, 10), (248, 80, 10),
                 (248, 124, 6)],
        windows=[[(200, 64, 4), (226, 69, 4), (234, 82, 3), (200, 82, 3)]],
        mount=(112, 56), rim=P.SILVER),
    dict(  # 3 royal: tall limousine truck
        profile=[(14, 124, 8), (12, 74, 16), (54, 66, 10), (84, 66, 6), (98, 40, 14), (196, 40, 14),
                 (210, 66, 6), (238, 70, 14), (250, 124, 8)],
        windows=[[(106, 47, 6), (122, 47, 3), (122, 64, 3), (100, 64, 3)],
                 [(174, 47, 3), (188, 47, 6), (200, 64, 3), (174, 64, 3)]],
        mount=(148, 40), rim=P.GOLD),
]


def _metal(doc, base=P.STEEL):
    return doc.lin([(0, shade(base, -0.25)), (0.28, shade(base, 0.55)), (0.55, base), (1, shade(base, -0.4))],
                   0, 0, 1, 0)


def _glass(doc):
    return doc.lin([(0, "#F2FCFF"), (0.5, "#A9E3F7"), (1, "#6FB8E8")])


# ------------------------------------------------------------ body

def body_doc(i):
    name, col, acc, _, _ = P.CARS[i]
    d = DESIGNS[i]
    doc = Doc(BW, BH)
    path = round_poly(d["profile"])
    dark = shade(col, -0.5)
    # wheel wells are cut out of the body; the wheels sit in them
    holes = "".join('<circle cx="%s" cy="%s" r="%s" fill="#000"/>' % (f(x), f(y), ARCH_R) for x, y in WHEELS)
    mask = doc.mask('<rect width="%d" height="%d" fill="#fff"/>%s' % (BW, BH, holes))
    clip = doc.clip('<path d="%s"/>' % path)

    # soft contact shadow under the chassis (between the wheels)
    doc.add('<ellipse cx="130" cy="132" rx="70" ry="7" fill="%s" opacity="0.25" filter="%s"/>'
            % (P.INK, doc.blur(4)))
    # dark wheel-well interiors
    for x, y in WHEELS:
        doc.add('<path d="M%s,124 A%s,%s 0 0 1 %s,124 Z" fill="%s"/>'
                % (f(x - ARCH_R + 1), ARCH_R - 1, ARCH_R - 1, f(x + ARCH_R - 1), shade(P.INK, 0.1)))

    g = ['<g mask="%s">' % mask]
    # bevel: light rim along the top edges, main gradient shifted down
    g.append('<path d="%s" fill="%s"/>' % (path, shade(col, 0.45)))
    g.append('<g clip-path="%s"><path d="%s" transform="translate(0,5)" fill="%s"/>'
             % (clip, path, doc.lin([(0, shade(col, 0.12)), (0.5, col), (1, shade(col, -0.22))])))
    # lower panel
    g.append('<rect x="0" y="108" width="%d" height="30" fill="%s" opacity="0.3"/>' % (BW, shade(col, -0.6)))
    g.append(_body_decor(doc, i, col, acc))
    g.append('</g>')
    g.append('<path d="%s" fill="none" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (path, dark))
    g.append('</g>')
    doc.add("".join(g))

    for w in d["windows"]:
        wp = round_poly(w)
        wc = doc.clip('<path d="%s"/>' % wp)
        doc.add('<path d="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (wp, _glass(doc), dark))
        xs = [p[0] for p in w]
        x0 = min(xs)
        doc.add('<g clip-path="%s"><path d="M%s,90 L%s,40 L%s,40 L%s,90 Z" fill="#FFFFFF" opacity="0.65"/>'
                '<path d="M%s,90 L%s,40 L%s,40 L%s,90 Z" fill="#FFFFFF" opacity="0.45"/></g>'
                % (wc, f(x0 + 2), f(x0 + 16), f(x0 + 24), f(x0 + 10),
                   f(x0 + 16), f(x0 + 30), f(x0 + 34), f(x0 + 20)))

    # fender lips over the wheel wells
    for x, y in WHEELS:
        a0, a1 = 185, 355
        p0 = polar(x, y, ARCH_R, a0)
        p1 = polar(x, y, ARCH_R, a1)
        doc.add('<path d="M%s,%s A%s,%s 0 0 1 %s,%s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
                % (f(p0[0]), f(p0[1]), ARCH_R, ARCH_R, f(p1[0]), f(p1[1]), dark))
        doc.add('<path d="M%s,%s A%s,%s 0 0 1 %s,%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.8"/>'
                % (f(p0[0] + 2), f(p0[1] - 2), ARCH_R + 2, ARCH_R + 2, f(p1[0] - 2), f(p1[1] - 2), shade(col, 0.35)))

    # lights and bumpers
    front = max(p[0] for p in d["profile"])
    rear = min(p[0] for p in d["profile"])
    doc.add('<rect x="%s" y="104" width="18" height="14" rx="5" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(front - 10), _metal(doc, P.SILVER), shade(P.STEEL, -0.5)))
    doc.add('<rect x="%s" y="104" width="18" height="14" rx="5" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(rear - 8), _metal(doc, P.SILVER), shade(P.STEEL, -0.5)))
    hy = {0: 86, 1: 100, 2: 88, 3: 80}[i]
    doc.add('<rect x="%s" y="%s" width="9" height="11" rx="3.5" fill="#FFF3B0" stroke="%s" stroke-width="2.5"/>'
            '<rect x="%s" y="%s" width="4" height="4" rx="2" fill="#FFFFFF"/>'
            % (f(front - 9), hy, dark, f(front - 6), hy + 2))
    doc.add('<rect x="%s" y="%s" width="7" height="12" rx="3" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (f(rear + 1), hy, shade(P.RED, 0.1), dark))
    return doc


def _body_decor(doc, i, col, acc):
    out = []
    if i == 0:  # sprout: side stripe and door line
        out.append('<rect x="10" y="90" width="242" height="8" fill="%s"/>' % acc)
        out.append('<rect x="10" y="98" width="242" height="3" fill="%s" opacity="0.6"/>' % shade(acc, -0.35))
        out.append('<path d="M150,78 L150,118" stroke="%s" stroke-width="2.5" opacity="0.45"/>' % shade(col, -0.5))
        out.append('<rect x="126" y="104" width="14" height="4" rx="2" fill="%s" opacity="0.6"/>' % shade(col, -0.5))
    elif i == 1:  # ember: flame decal
        fl = ('M250,104 C220,100 200,96 176,98 C190,92 196,88 206,86 C186,86 170,90 150,96 '
              'C160,88 166,84 174,80 C150,84 136,92 120,104 C140,104 160,106 176,110 C200,112 230,110 250,108 Z')
        out.append('<path d="%s" fill="%s"/>' % (fl, acc))
        out.append('<path d="%s" fill="%s" transform="translate(18,6) scale(0.9)" opacity="0.9"/>' % (fl, P.GOLD))
        out.append('<path d="M30,96 L74,92" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.5"/>'
                   % shade(col, -0.55))
    elif i == 2:  # frost: armour seams, rivets, glowing strip
        for x in (76, 150):
            out.append('<path d="M%d,58 L%d,122" stroke="%s" stroke-width="2.5" opacity="0.5"/>'
                       % (x, x, shade(col, -0.55)))
        for x in range(26, 240, 18):
            out.append('<circle cx="%d" cy="66" r="2.6" fill="%s"/><circle cx="%d" cy="65.2" r="1.1" fill="#FFFFFF" opacity="0.7"/>'
                       % (x, shade(col, 0.5), x - 0.6))
        out.append('<rect x="18" y="92" width="226" height="7" rx="3.5" fill="%s"/>' % acc)
        out.append('<rect x="18" y="92" width="226" height="3" rx="1.5" fill="#FFFFFF" opacity="0.6"/>')
    elif i == 3:  # royal: gold trim, crown emblem
        out.append('<rect x="10" y="78" width="244" height="5" fill="%s"/>' % acc)
        out.append('<rect x="10" y="83" width="244" height="2" fill="%s" opacity="0.6"/>' % shade(acc, -0.4))
        cx, cy = 148, 98
        crown = [(cx - 12, cy + 7), (cx - 12, cy - 5), (cx - 6, cy + 1), (cx, cy - 9), (cx + 6, cy + 1),
                 (cx + 12, cy - 5), (cx + 12, cy + 7)]
        out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
                   % (pts(crown), acc, shade(acc, -0.5)))
        out.append('<path d="M150,68 L150,120" stroke="%s" stroke-width="2.5" opacity="0.45"/>' % shade(col, -0.5))
    return "".join(out)


# ------------------------------------------------------------ turret (gun bone)

def _base(doc, col, acc):
    x, y = TPX, TPY
    return ('<circle cx="%s" cy="%s" r="25" fill="%s" stroke="%s" stroke-width="4"/>'
            '<path d="M%s,%s A19,19 0 0 1 %s,%s" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.8"/>'
            '<circle cx="%s" cy="%s" r="8" fill="%s" stroke="%s" stroke-width="2.5"/>'
            '<circle cx="%s" cy="%s" r="2.5" fill="#FFFFFF" opacity="0.8"/>'
            % (f(x), f(y), doc.rad([(0, shade(col, 0.35)), (0.7, col), (1, shade(col, -0.3))], fx=0.35, fy=0.3),
               shade(col, -0.5),
               f(x - 17), f(y - 6), f(x + 6), f(y - 18), shade(col, 0.55),
               f(x), f(y), acc, shade(acc, -0.5), f(x - 2.5), f(y - 2.5)))


def _barrel(doc, x, y0, y1, w, base=P.STEEL):
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="3"/>'
            % (f(x - w / 2), f(y0), f(w), f(y1 - y0), f(min(4, w / 3)), _metal(doc, base), shade(base, -0.55)))


def _band(doc, x, y, w, h, col):
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="2.5" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (f(x - w / 2), f(y), f(w), f(h),
               doc.lin([(0, shade(col, -0.2)), (0.3, shade(col, 0.45)), (1, shade(col, -0.3))], 0, 0, 1, 0),
               shade(col, -0.55)))


def turret_doc(i):
    _, col, acc, core, glow = P.CARS[i]
    doc = Doc(TW, TH)
    out = []
    if i == 0:
        out.append(_barrel(doc, TPX, 18, 96, 18))
        out.append(_band(doc, TPX, 52, 22, 9, col))
        out.append(_band(doc, TPX, 6, 26, 16, P.STEEL))
    elif i == 1:
        for x in (TPX - 10, TPX + 10):
            out.append(_barrel(doc, x, 14, 96, 12))
            out.append(_band(doc, x, 8, 16, 10, acc))
        out.append(_band(doc, TPX, 60, 40, 9, col))
    elif i == 2:
        out.append(_barrel(doc, TPX, 16, 96, 14, P.SILVER))
        for y in (34, 50, 66):
            out.append('<rect x="%s" y="%s" width="24" height="7" rx="3.5" fill="%s" stroke="%s" stroke-width="2"/>'
                       % (f(TPX - 12), y, acc, shade(acc, -0.5)))
            out.append('<rect x="%s" y="%s" width="20" height="2" rx="1" fill="#FFFFFF" opacity="0.7"/>'
                       % (f(TPX - 10), y + 1.5))
        out.append('<circle cx="%s" cy="14" r="13" fill="%s" opacity="0.45" filter="%s"/>' % (f(TPX), glow, doc.blur(3)))
        out.append('<circle cx="%s" cy="14" r="9" fill="%s" stroke="%s" stroke-width="2.5"/>'
                   % (f(TPX), doc.rad([(0, "#FFFFFF"), (0.5, core), (1, glow)]), shade(glow, -0.5)))
    elif i == 3:
        out.append(_barrel(doc, TPX, 22, 98, 24))
        out.append(_band(doc, TPX, 44, 28, 8, acc))
        out.append(_band(doc, TPX, 70, 28, 8, acc))
        bell = [(TPX - 13, 26), (TPX - 17, 6), (TPX + 17, 6), (TPX + 13, 26)]
        out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                   % (pts(bell), _metal(doc, acc), shade(acc, -0.55)))
    out.append(_base(doc, col, acc))
    doc.add("".join(out))
    return doc


# ------------------------------------------------------------ wheel

def wheel_doc(i):
    rim = DESIGNS[i]["rim"]
    doc = Doc(WW, WW)
    c = WW / 2
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
           % (f(c), f(c), TYRE_R, doc.rad([(0, shade(P.INK, 0.25)), (0.8, P.INK), (1, shade(P.INK, -0.3))]))]
    for k in range(14):  # tread blocks
        a = k * 360 / 14
        p0 = polar(c, c, TYRE_R - 1, a - 6)
        p1 = polar(c, c, TYRE_R - 1, a + 6)
        p2 = polar(c, c, TYRE_R - 7, a + 4)
        p3 = polar(c, c, TYRE_R - 7, a - 4)
        out.append('<polygon points="%s" fill="%s"/>' % (pts([p0, p1, p2, p3]), shade(P.INK, 0.28)))
    out.append('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="2.5"/>'
               % (f(c), f(c), TYRE_R - 1.5, shade(P.INK, -0.4)))
    out.append('<circle cx="%s" cy="%s" r="21" fill="%s" stroke="%s" stroke-width="3"/>'
               % (f(c), f(c), doc.rad([(0, shade(rim, 0.5)), (0.7, rim), (1, shade(rim, -0.25))], fx=0.35, fy=0.3),
                  shade(rim, -0.55)))
    for k in range(5):  # spokes show the wheel turning
        a = -90 + k * 72
        p0 = polar(c, c, 9, a - 16)
        p1 = polar(c, c, 18, a - 11)
        p2 = polar(c, c, 18, a + 11)
        p3 = polar(c, c, 9, a + 16)
        out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
                   % (pts([p0, p1, p2, p3]), shade(rim, -0.35), shade(rim, -0.55)))
    out.append('<circle cx="%s" cy="%s" r="8" fill="%s" stroke="%s" stroke-width="2"/>'
               % (f(c), f(c), shade(rim, 0.3), shade(rim, -0.55)))
    out.append('<circle cx="%s" cy="%s" r="2.6" fill="%s"/>' % (f(c), f(c), shade(rim, -0.5)))
    out.append('<path d="M%s,%s A27,27 0 0 1 %s,%s" fill="none" stroke="#FFFFFF" stroke-width="3" '
               'stroke-linecap="round" opacity="0.25"/>' % (f(c - 26), f(c - 7), f(c - 7), f(c - 26)))
    doc.add("".join(out))
    return doc


# ------------------------------------------------------------ muzzle flash and bullet

def _petal(cx, cy, length, width, angle):
    tip = polar(cx, cy, length, angle)
    l = polar(cx, cy, width, angle - 90)
    r = polar(cx, cy, width, angle + 90)
    c1 = polar(l[0], l[1], length * 0.55, angle)
    c2 = polar(r[0], r[1], length * 0.55, angle)
    return ('M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z'
            % (f(l[0]), f(l[1]), f(c1[0]), f(c1[1]), f(tip[0]), f(tip[1]), f(c2[0]), f(c2[1]), f(r[0]), f(r[1])))


def muzzle_doc(i):
    _, col, acc, core, glow = P.CARS[i]
    doc = Doc(MW, MH)
    cx, cy = MW / 2, MPY
    out = ['<ellipse cx="%s" cy="%s" rx="26" ry="34" fill="%s" opacity="0.5" filter="%s"/>'
           % (f(cx), f(cy - 30), glow, doc.blur(6))]
    petals = [(-90, 74, 11), (-62, 46, 9), (-118, 46, 9), (-30, 26, 7), (-150, 26, 7)]
    outer = " ".join(_petal(cx, cy, l, w, a) for a, l, w in petals)
    inner = " ".join(_petal(cx, cy, l * 0.62, w * 0.55, a) for a, l, w in petals)
    out.append('<path d="%s" fill="%s"/>' % (outer, glow))
    out.append('<path d="%s" fill="%s"/>' % (inner, core))
    out.append('<ellipse cx="%s" cy="%s" rx="9" ry="12" fill="#FFFFFF"/>' % (f(cx), f(cy - 6)))
    doc.add("".join(out))
    return doc


def bullet_doc(i):
    _, col, acc, core, glow = P.CARS[i]
    doc = Doc(BUW, BUH)
    cx = BUW / 2
    out = []
    bl = doc.blur(3)
    if i == 0:  # energy capsule
        out.append('<rect x="3" y="3" width="22" height="58" rx="11" fill="%s" opacity="0.55" filter="%s"/>' % (glow, bl))
        out.append('<rect x="7" y="6" width="14" height="52" rx="7" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (doc.lin([(0, glow), (0.5, core), (1, glow)], 0, 0, 1, 0), shade(glow, -0.45)))
        out.append('<rect x="11.5" y="11" width="5" height="30" rx="2.5" fill="#FFFFFF" opacity="0.9"/>')
    elif i == 1:  # fireball with a tail
        out.append('<path d="M14,4 C24,6 25,20 21,28 L14,60 L7,28 C3,20 4,6 14,4 Z" fill="%s" opacity="0.55" filter="%s"/>'
                   % (glow, bl))
        out.append('<path d="M14,6 C22,8 23,20 19,27 L14,56 L9,27 C5,20 6,8 14,6 Z" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (doc.lin([(0, core), (0.45, glow), (1, shade(glow, -0.1))]), shade(glow, -0.45)))
        out.append('<circle cx="14" cy="16" r="5.5" fill="#FFFFFF" opacity="0.95"/>')
    elif i == 2:  # laser bolt
        out.append('<rect x="3" y="2" width="22" height="60" rx="11" fill="%s" opacity="0.7" filter="%s"/>' % (glow, bl))
        out.append('<rect x="7.5" y="4" width="13" height="56" rx="6.5" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (doc.lin([(0, glow), (0.5, core), (1, glow)], 0, 0, 1, 0), shade(glow, -0.45)))
        out.append('<rect x="12" y="9" width="4" height="46" rx="2" fill="#FFFFFF"/>')
    elif i == 3:  # golden shell
        out.append('<path d="M14,3 C22,12 23,20 23,28 L23,58 L5,58 L5,28 C5,20 6,12 14,3 Z" fill="%s" opacity="0.5" filter="%s"/>'
                   % (glow, bl))
        out.append('<path d="M14,6 C20,13 21,20 21,27 L21,56 L7,56 L7,27 C7,20 8,13 14,6 Z" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (doc.lin([(0, shade(glow, -0.2)), (0.35, core), (1, shade(glow, -0.3))], 0, 0, 1, 0),
                      shade(glow, -0.55)))
        out.append('<rect x="6.5" y="38" width="15" height="5" fill="%s" opacity="0.9"/>' % shade(P.VIOLET, 0.1))
        out.append('<rect x="11" y="12" width="3" height="22" rx="1.5" fill="#FFFFFF" opacity="0.85"/>')
    doc.add("".join(out))
    return doc


# The bullet as it flies: a dark rim so it reads against a pale sky, and a short tail of the
# car's glow colour fading out below it. The bullet itself sits at the top of the canvas.
BTW, BTH = 36, 124
BT_X, BT_Y = 4, 4


def bullet_flying_doc(i):
    _, col, acc, core, glow = P.CARS[i]
    doc = Doc(BTW, BTH)
    cx = BTW / 2
    tail = doc.lin([(0, glow, 0.85), (0.35, glow, 0.45), (1, glow, 0)])
    doc.add('<path d="M%s,%s L%s,%s L%s,%s Z" fill="%s"/>'
            % (f(cx - 8), f(BT_Y + 40), f(cx + 8), f(BT_Y + 40), f(cx), f(BTH), tail))
    doc.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" opacity="0.9"/>'
            % (f(BT_X + 3), f(BT_Y + 1), f(BUW - 6), f(BUH - 2), f((BUW - 6) / 2), P.INK))
    doc.add(bullet_doc(i).nested(BT_X, BT_Y))
    doc.add('<rect x="%s" y="%s" width="6" height="%s" rx="3" fill="#FFFFFF" opacity="0.9"/>'
            % (f(cx - 3), f(BT_Y + 10), f(BUH * 0.45)))
    return doc


# ------------------------------------------------------------ composed preview

PREV_W, PREV_H = 300, 270


def preview_doc(i):
    doc = Doc(PREV_W, PREV_H)
    d = DESIGNS[i]
    bx, by = (PREV_W - BW) / 2, PREV_H - 8 - (WHEELS[0][1] + TYRE_R)
    doc.add('<ellipse cx="%s" cy="%s" rx="120" ry="8" fill="%s" opacity="0.22" filter="%s"/>'
            % (f(PREV_W / 2), f(PREV_H - 9), P.INK, doc.blur(3)))
    doc.add(body_doc(i).nested(bx, by))
    mx, my = d["mount"]
    doc.add(turret_doc(i).nested(bx + mx - TPX, by + my - TPY))
    for x, y in WHEELS:
        doc.add(wheel_doc(i).nested(bx + x - WW / 2, by + y - WW / 2))
    return doc


# ------------------------------------------------------------ jobs and rig

def rigs():
    """Where each part goes, in world units relative to the body pivot (y up)."""
    cars_out = []
    for i, d in enumerate(DESIGNS):
        mx, my = d["mount"]
        cars_out.append({
            "id": i,
            "name": P.CARS[i][0],
            "order": ["body", "turret", "wheelBack", "wheelFront"],
            "wheelBack": [round((WHEELS[0][0] - BPX) / PPU, 4), round((BPY - WHEELS[0][1]) / PPU, 4)],
            "wheelFront": [round((WHEELS[1][0] - BPX) / PPU, 4), round((BPY - WHEELS[1][1]) / PPU, 4)],
            "wheelRadius": round(TYRE_R / PPU, 4),
            "turret": [round((mx - BPX) / PPU, 4), round((BPY - my) / PPU, 4)],
            "muzzle": [round((MUZZLE_TIP[0] - TPX) / PPU, 4), round((TPY - MUZZLE_TIP[1]) / PPU, 4)],
            "bodyAboveGround": round((WHEELS[0][1] + TYRE_R - BPY) / PPU, 4),
            "width": round((max(p[0] for p in d["profile"]) - min(p[0] for p in d["profile"]) + 12) / PPU, 4),
        })
    import backgrounds
    return {
        "units": "world units, y up; turret is relative to the body pivot, muzzle to the turret pivot",
        "groundTop": backgrounds.GROUND_TOP_UNITS,
        "cars": cars_out,
    }


def jobs():
    out = []
    for i in range(len(P.CARS)):
        pre = "car/%d/" % i
        fil = "cars/car_%d_" % i
        nm = P.CARS[i][0]
        parts = [
            ("body", body_doc(i), [0.5, 0.5],
             "car %d (%s) chassis bone: body without wheels, facing right, wheel wells cut out" % (i, nm)),
            ("turret", turret_doc(i), [0.5, round((TH - TPY) / TH, 4)],
             "car %d gun bone: round base (pivot at its centre) and barrel pointing up; rotate/recoil it" % i),
            ("wheel", wheel_doc(i), [0.5, 0.5], "car %d wheel, used for both wheels; spokes show it turning" % i),
            ("muzzle", muzzle_doc(i), [0.5, round((MH - MPY) / MH, 4)],
             "car %d muzzle flash, pivot at its base: place it on the barrel tip" % i),
            ("bullet", bullet_flying_doc(i), [0.5, round((BTH - BT_Y - BUH / 2) / BTH, 4)],
             "car %d bullet (spriteBullet), flies up: dark rim, glow tail below; pivot at its centre" % i),
            ("preview", preview_doc(i), [0.5, 0.5], "car %d assembled (shop card / menu picture)" % i),
        ]
        for part, doc, pivot, desc in parts:
            out.append(dict(name=pre + part, file=fil + part + ".png", doc=doc, ppu=PPU, pivot=pivot, desc=desc))
    return out
