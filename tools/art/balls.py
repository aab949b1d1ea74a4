"""Ball sprites: five looks x six number bands, 256 px across (ppu 256 = 1 unit).

The centre of every ball is kept flat in the band colour so the engine's
number text stays readable; decoration lives in the outer ring.
Index 0 is the almost broken ball (hot), index 5 the full one (calm).
"""

import math

import palette as P
from svgkit import Doc, f, mix, polar, pts, shade

SIZE = 256
C = SIZE / 2
R = 124


def _sphere_shading(doc, col, clip):
    """Bottom core shadow, reflected rim light and top-left gloss."""
    out = []
    # core shadow: crescent at the bottom right
    bl = doc.blur(7)
    out.append('<g clip-path="%s"><path fill-rule="evenodd" fill="%s" opacity="0.42" filter="%s" '
               'd="M%s,%s m-%s,0 a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 -%s,0 Z '
               'M%s,%s m-%s,0 a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 -%s,0 Z"/></g>'
               % (clip, shade(col, -0.45), bl,
                  f(C), f(C), f(R + 20), f(R + 20), f(R + 20), f(2 * R + 40), f(R + 20), f(R + 20), f(2 * R + 40),
                  f(C - 10), f(C - 18), f(R + 2), f(R + 2), f(R + 2), f(2 * R + 4), f(R + 2), f(R + 2), f(2 * R + 4)))
    # reflected light along the lower right rim
    a0, a1 = 20, 110
    x0, y0 = polar(C, C, R - 9, a0)
    x1, y1 = polar(C, C, R - 9, a1)
    out.append('<path d="M%s,%s A%s,%s 0 0 1 %s,%s" fill="none" stroke="%s" stroke-width="6" '
               'stroke-linecap="round" opacity="0.45"/>'
               % (f(x0), f(y0), f(R - 9), f(R - 9), f(x1), f(y1), shade(col, 0.45)))
    # gloss: soft ellipse top-left plus a crisp specular dot
    g = doc.lin([(0, "#FFFFFF", 0.85), (1, "#FFFFFF", 0.0)], 0, 0, 0, 1)
    out.append('<ellipse cx="%s" cy="%s" rx="66" ry="34" fill="%s" transform="rotate(-28 %s %s)"/>'
               % (f(C - 30), f(C - 70), g, f(C - 30), f(C - 70)))
    out.append('<ellipse cx="%s" cy="%s" rx="11" ry="8" fill="#FFFFFF" opacity="0.9" '
               'transform="rotate(-35 %s %s)"/>' % (f(C - 74), f(C - 44), f(C - 74), f(C - 44)))
    return "".join(out)


def _outline(col):
    return ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="5"/>'
            % (f(C), f(C), f(R - 2.5), shade(col, -0.5)))


def _cracks(col, index):
    """Cracks near the rim on the two hottest bands (never over the centre)."""
    if index > 1:
        return ""
    dark = shade(col, -0.6)
    light = shade(col, 0.55)
    paths = [[(C + 60, C - 104), (C + 46, C - 84), (C + 58, C - 70), (C + 40, C - 52)]]
    if index == 0:
        paths.append([(C - 108, C + 58), (C - 88, C + 52), (C - 80, C + 68), (C - 62, C + 62)])
        paths.append([(C + 112, C + 40), (C + 94, C + 36), (C + 88, C + 50)])
    out = []
    for p in paths:
        d = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in p)
        dl = "M" + " L".join("%s,%s" % (f(x + 2), f(y + 2.5)) for x, y in p)
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" '
                   'stroke-linejoin="round" opacity="0.7"/>' % (dl, light))
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="4.5" stroke-linecap="round" '
                   'stroke-linejoin="round"/>' % (d, dark))
    return "".join(out)


def _body_fill(doc, col):
    return doc.rad([(0, shade(col, 0.22)), (0.5, col), (0.82, col), (1, shade(col, -0.22))],
                   cx=0.42, cy=0.4, r=0.62, fx=0.36, fy=0.32)


def look_glossy(doc, col, clip):
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(C), f(C), f(R), _body_fill(doc, col))]
    # a faint inner ring frames the number area
    out.append('<circle cx="%s" cy="%s" r="86" fill="none" stroke="%s" stroke-width="3" opacity="0.35"/>'
               % (f(C), f(C), shade(col, 0.5)))
    out.append(_sphere_shading(doc, col, clip))
    return "".join(out)


def look_ringed(doc, col, clip):
    ring = shade(col, -0.2)
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
           % (f(C), f(C), f(R), doc.lin([(0, shade(ring, 0.25)), (1, shade(ring, -0.15))]))]
    for i in range(10):
        x, y = polar(C, C, 109, -90 + i * 36)
        out.append('<circle cx="%s" cy="%s" r="5.5" fill="%s"/><circle cx="%s" cy="%s" r="2.5" fill="#FFFFFF" opacity="0.7"/>'
                   % (f(x), f(y), shade(col, 0.45), f(x - 1.5), f(y - 1.5)))
    out.append('<circle cx="%s" cy="%s" r="94" fill="%s"/>' % (f(C), f(C), shade(col, -0.5)))
    out.append('<circle cx="%s" cy="%s" r="90" fill="%s"/>'
               % (f(C), f(C), doc.rad([(0, col), (0.75, col), (1, shade(col, 0.18))], fx=0.5, fy=0.3)))
    out.append(_sphere_shading(doc, col, clip))
    return "".join(out)


def look_bubble(doc, col, clip):
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
           % (f(C), f(C), f(R), doc.rad([(0, col), (0.62, col), (0.9, shade(col, 0.2)), (1, shade(col, 0.42))]))]
    # inner glow and a wide crescent reflection
    out.append('<path d="M%s,%s A96,96 0 0 1 %s,%s A84,84 0 0 0 %s,%s Z" fill="#FFFFFF" opacity="0.42"/>'
               % (f(C - 96), f(C + 6), f(C + 20), f(C - 94), f(C - 96), f(C + 6)))
    for (dx, dy, r, o) in ((70, 58, 10, 0.55), (86, 34, 6, 0.45), (54, 84, 5, 0.4), (-62, 80, 7, 0.35)):
        out.append('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="%s"/>'
                   '<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" opacity="%s"/>'
                   % (f(C + dx), f(C + dy), f(r), f(o), f(C + dx - r * 0.35), f(C + dy - r * 0.35), f(r * 0.3), f(o + 0.2)))
    out.append('<ellipse cx="%s" cy="%s" rx="16" ry="9" fill="#FFFFFF" opacity="0.9" transform="rotate(-40 %s %s)"/>'
               % (f(C - 66), f(C - 62), f(C - 66), f(C - 62)))
    return "".join(out)


def look_gem(doc, col, clip):
    n = 8
    inner = 80
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(C), f(C), f(R), col)]
    for i in range(n):
        a0 = -90 - 180 / n + i * 360 / n
        a1 = a0 + 360 / n
        mid = math.radians((a0 + a1) / 2)
        light = math.cos(mid - math.radians(225))  # light from the top left
        fc = shade(col, 0.3 * light) if light > 0 else shade(col, 0.32 * light)
        i0 = polar(C, C, inner, a0)
        i1 = polar(C, C, inner, a1)
        o0 = polar(C, C, R, a0)
        o1 = polar(C, C, R, a1)
        out.append('<path d="M%s,%s L%s,%s A%s,%s 0 0 1 %s,%s L%s,%s Z" fill="%s"/>'
                   % (f(i0[0]), f(i0[1]), f(o0[0]), f(o0[1]), f(R), f(R), f(o1[0]), f(o1[1]),
                      f(i1[0]), f(i1[1]), fc))
        # split each facet with a ridge for a cut look
        m_in = polar(C, C, inner, (a0 + a1) / 2)
        m_out = polar(C, C, R, (a0 + a1) / 2)
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.5" opacity="0.35"/>'
                   % (f(m_in[0]), f(m_in[1]), f(m_out[0]), f(m_out[1]), shade(col, 0.6)))
    octo = [polar(C, C, inner, -90 - 180 / n + i * 360 / n) for i in range(n)]
    out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
               % (pts(octo), doc.lin([(0, shade(col, 0.1)), (1, shade(col, -0.06))]), shade(col, 0.5)))
    for i in range(n):
        o = polar(C, C, R, -90 - 180 / n + i * 360 / n)
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="2" opacity="0.5"/>'
                   % (f(octo[i][0]), f(octo[i][1]), f(o[0]), f(o[1]), shade(col, 0.55)))
    # sparkle on the upper left facet
    sx, sy = C - 72, C - 66
    out.append('<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="#FFFFFF" opacity="0.95"/>'
               % (f(sx), f(sy - 16), f(sx + 2), f(sy - 2), f(sx + 16), f(sy), f(sx + 2), f(sy + 2),
                  f(sx), f(sy + 16), f(sx - 2), f(sy + 2), f(sx - 16), f(sy), f(sx - 2), f(sy - 2), f(sx), f(sy - 16)))
    g = doc.lin([(0, "#FFFFFF", 0.45), (1, "#FFFFFF", 0.0)])
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" clip-path="%s"/>' % (f(C), f(C - 40), f(R), g, clip))
    return "".join(out)


def look_beach(doc, col, clip):
    tint = mix(shade(col, 0.3), "#FFF7E8", 0.15)
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(C), f(C), f(R), col)]
    g = ['<g clip-path="%s">' % clip]
    for i in range(3):
        a = -90 + i * 120
        p0 = polar(C, C, 10, a)
        p1 = polar(C, C, R + 20, a + 8)
        p2 = polar(C, C, R + 20, a + 62)
        c0 = polar(C, C, 90, a + 14)
        c1 = polar(C, C, 84, a + 50)
        g.append('<path d="M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" fill="%s"/>'
                 % (f(p0[0]), f(p0[1]), f(c0[0]), f(c0[1]), f(p1[0]), f(p1[1]),
                    f(p2[0]), f(p2[1]), f(c1[0]), f(c1[1]), f(p0[0]), f(p0[1]), tint))
    g.append('</g>')
    out.extend(g)
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.55"/>'
               % (f(C), f(C), f(R), doc.rad([(0, col, 0), (0.75, col, 0), (1, shade(col, -0.25), 1)])))
    out.append('<circle cx="%s" cy="%s" r="76" fill="%s" stroke="%s" stroke-width="5"/>'
               % (f(C), f(C), col, mix(col, "#FFFFFF", 0.7)))
    out.append('<circle cx="%s" cy="%s" r="70" fill="none" stroke="%s" stroke-width="2" opacity="0.5"/>'
               % (f(C), f(C), shade(col, -0.4)))
    out.append(_sphere_shading(doc, col, clip))
    return "".join(out)


BAND_DESC = [
    "1 or less left / the last share (hottest, two cracks)",
    "2-3 left / next share (one crack)",
    "4-6 left",
    "7-10 left",
    "11-15 left",
    "16 or more left / the top share (calm, full number)",
]

LOOKS = [look_glossy, look_ringed, look_bubble, look_gem, look_beach]


def ball_svg(look, index):
    col = P.BALL_RAMPS[look][index]
    doc = Doc(SIZE, SIZE)
    clip = doc.clip('<circle cx="%s" cy="%s" r="%s"/>' % (f(C), f(C), f(R)))
    doc.add(LOOKS[look](doc, col, clip))
    doc.add(_cracks(col, index))
    doc.add(_outline(col))
    return doc


def jobs():
    out = []
    for look in range(5):
        for index in range(6):
            out.append(dict(name="ball/%d/%d" % (look, index),
                            file="balls/ball_%d_%d.png" % (look, index),
                            doc=ball_svg(look, index), ppu=256, pivot=[0.5, 0.5],
                            desc="ball look %d (%s), band %d: %s" % (look, P.BALL_LOOK_NAMES[look], index,
                                                                      BAND_DESC[index])))
    return out


def centre_colours():
    """(name, centre colour) of every ball, for the readability check."""
    return [("ball/%d/%d" % (l, i), P.BALL_RAMPS[l][i]) for l in range(5) for i in range(6)]
