"""The one palette every Vormix sprite is drawn from.

Every colour used by the art generator comes from this file, either directly or
as a lighter/darker/mixed shade of one of these entries (see svgkit.shade/mix).

Base colours (name: hex, use)
-----------------------------
INK        #2B2D42  outlines of glyphs, text shadow, tyres, darkest shade
NAVY       #3A3F78  dark UI (HUD pills, bar tracks, dim overlay)
CREAM      #FFF7E8  panel faces, light UI surfaces
CREAM_LIP  #D8D2D2  the side/lip of cream buttons, cards and boxes
CREAM_EDGE #B0ADBB  outlines of cream surfaces
WHITE      #FFFFFF  highlights, glyph icons
SKY        #BFE3FF  meadow sky top          SKY_LOW   #EEF8FF  meadow horizon
PEACH      #FFE2BF  sunset horizon          ROSE      #FFC6D3  sunset middle
LILAC      #CDBDF4  sunset top / dusk low   DUSK      #A9B3EE  dusk sky top
GRASS      #6CC46A  meadow ground           SOIL      #C48A58  meadow soil
SAND       #F1C58B  sunset ground           CLAY      #D49462  sunset soil
MOSS       #7A74C9  dusk ground             SLATE     #4F4B8F  dusk soil
GREEN      #3CC46E  play / confirm buttons, car 0
BLUE       #3D8BF2  secondary buttons, car 2
ORANGE     #FF9A2E  buy / coin buttons
RED        #F0475A  close, notice dot, car 1
VIOLET     #8C62E8  car 3, accents
GOLD       #FFC93C  gold coin, stars, trophies
BRONZE     #D98A4E  bronze coin
SILVER     #C8D3E2  silver coin, gun metal
GEM        #4FD3F0  gem coin (with VIOLET)
STEEL      #6B7591  gun barrels, metal parts

Ball ramps (five looks x six bands)
-----------------------------------
A ball's sprite index follows how much of its number is left: index 5 holds
the full number (16 or more / the top share), index 0 is the almost broken ball.
Colours therefore go calm (cool, index 5) to hot (warm, index 0). Every centre
colour has a relative luminance between 0.17 and 0.36, so a white number (with
any dark outline) and a dark INK number both stay readable; generate.py checks
this on every run.
"""

INK = "#2B2D42"
NAVY = "#3A3F78"
CREAM = "#FFF7E8"
CREAM_LIP = "#D8D2D2"
CREAM_EDGE = "#B0ADBB"
WHITE = "#FFFFFF"

SKY = "#BFE3FF"
SKY_LOW = "#EEF8FF"
PEACH = "#FFE2BF"
ROSE = "#FFC6D3"
LILAC = "#CDBDF4"
DUSK = "#A9B3EE"
GRASS = "#6CC46A"
SOIL = "#C48A58"
SAND = "#F1C58B"
CLAY = "#D49462"
MOSS = "#7A74C9"
SLATE = "#4F4B8F"

GREEN = "#3CC46E"
BLUE = "#3D8BF2"
ORANGE = "#FF9A2E"
RED = "#F0475A"
VIOLET = "#8C62E8"
GOLD = "#FFC93C"
BRONZE = "#D98A4E"
SILVER = "#C8D3E2"
GEM = "#4FD3F0"
STEEL = "#6B7591"

# Confetti / particle colours used by the effects.
CONFETTI = [GOLD, RED, BLUE, GREEN, VIOLET, ORANGE, GEM]

# BALL_RAMPS[look][index]: index 0 = almost broken (hot) ... 5 = full (calm).
# Written hot-to-calm so that list position equals the sprite index.
BALL_RAMPS = [
    # No ball is green: a green ball melts into the meadow's hills.
    # look 0 "glossy": crimson, red-orange, orange, magenta, cyan, blue
    ["#E8435F", "#F15E29", "#E8810A", "#C43FA8", "#0E96C0", "#4884ED"],
    # look 1 "ringed": red, coral red, magenta, purple, violet, indigo
    ["#E53B19", "#F04957", "#E03EA4", "#BC47D4", "#9060E5", "#5E70EB"],
    # look 2 "bubble": red, orange, amber, orchid, cerulean, azure
    ["#EC4843", "#F56614", "#D58F05", "#B04FD0", "#1A8FC0", "#4F7CF0"],
    # look 3 "gem": raspberry, orange, gold, cyan, azure, iris
    ["#E44379", "#E96B0A", "#D29405", "#1293BA", "#2681E9", "#7267E4"],
    # look 4 "beach": pink, vermilion, amber, plum, cyan, ocean blue
    ["#E03E82", "#F1522B", "#DE8706", "#BE4BA6", "#1495C2", "#3C7BE8"],
]
BALL_LOOK_NAMES = ["glossy", "ringed", "bubble", "gem", "beach"]

# Per car: (name, body colour, accent colour, bullet core, bullet glow)
CARS = [
    ("sprout", GREEN, GOLD, "#F4FF8A", "#B6F03C"),
    ("ember", RED, ORANGE, "#FFE38A", "#FF7A2E"),
    ("frost", BLUE, GEM, "#E9FDFF", "#4FD3F0"),
    ("royal", VIOLET, GOLD, "#FFF3B0", "#FFC93C"),
]
