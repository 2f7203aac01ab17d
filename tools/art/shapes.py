"""The "Formen" faces: ten flat shapes with a thin dark outline on a light grey card."""
import math

import imaging

GROUND = (204, 204, 204)
OUTLINE = 2.2        # visible outline width in pixels


def _star():
    pts = []
    for i in range(10):
        r = 76 if i % 2 == 0 else 31
        a = math.radians(-90 + 36 * i)
        pts.append(f"{100 + r * math.cos(a):.2f},{107 + r * math.sin(a):.2f}")
    return f'<polygon points="{" ".join(pts)}"/>'


def _clover():
    leaves = []
    for deg in (-90, 30, 150):
        a = math.radians(deg)
        cx, cy = 100 + 31 * math.cos(a), 98 + 31 * math.sin(a)
        leaves.append(f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="31"/>')
    stem = '<path d="M100 112 Q104 150 126 170 L132 165 Q112 146 108 112 Z"/>'
    return stem + "".join(leaves)


def _flower():
    petals = "".join(f'<ellipse cx="100" cy="62" rx="17" ry="31" '
                     f'transform="rotate({45 * i} 100 100)"/>' for i in range(8))
    return petals + '<circle cx="100" cy="100" r="28"/>'


def _flower_hole(outline):
    g = "#%02x%02x%02x" % GROUND
    return (f'<circle cx="100" cy="100" r="11" fill="{g}" stroke="{outline}" '
            f'stroke-width="{OUTLINE}"/>')


# Face order: name, what a player calls it in German (read out for the card), colour, SVG of
# the filled outline-less shape in a 200 x 200 box.
SHAPES = [
    ("five-pointed star", "gelber Stern", (228, 196, 0), _star()),
    ("square", "blaues Quadrat", (82, 128, 164),
     '<rect x="42" y="42" width="116" height="116" rx="3"/>'),
    ("circle", "orangefarbener Kreis", (212, 136, 0), '<circle cx="100" cy="100" r="62"/>'),
    ("diamond", "türkisfarbene Raute", (0, 172, 172),
     '<polygon points="100,28 172,100 100,172 28,100"/>'),
    ("heraldic shield", "lila Wappenschild", (196, 82, 196),
     '<path d="M40 32 H160 V92 C160 134 134 158 100 172 C66 158 40 134 40 92 Z"/>'),
    ("triangle", "hellblaues Dreieck", (0, 164, 228),
     '<polygon points="100,34 172,160 28,160"/>'),
    ("heart", "rotes Herz", (212, 76, 0),
     '<path d="M100 166 C60 136 30 112 30 80 C30 56 48 40 68 40 C84 40 95 50 100 62 '
     'C105 50 116 40 132 40 C152 40 170 56 170 80 C170 112 140 136 100 166 Z"/>'),
    ("three-leafed clover", "grünes Kleeblatt", (0, 172, 48), _clover()),
    ("flower of eight petals", "violette Blume", (140, 104, 208), _flower()),
    ("arrow", "grauer Pfeil", (128, 128, 128),
     '<polygon points="28,80 104,80 104,44 174,100 104,156 104,120 28,120"/>'),
]


def svg_of(colour, shape, extra=""):
    fill = "#%02x%02x%02x" % colour
    dark = "#%02x%02x%02x" % tuple(int(c * 0.42) for c in colour)
    ground = "#%02x%02x%02x" % GROUND
    # The outline is the shape stroked at twice the width beneath the fill, so overlapping
    # parts (clover leaves, petals) share one outer outline.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" '
            'viewBox="0 0 200 200">'
            f'<rect width="200" height="200" fill="{ground}"/>'
            f'<g fill="{dark}" stroke="{dark}" stroke-width="{2 * OUTLINE}" '
            f'stroke-linejoin="round">{shape}</g>'
            f'<g fill="{fill}">{shape}</g>{extra}</svg>'), dark


def face(name, colour, shape, scale=1):
    svg, dark = svg_of(colour, shape)
    if name.startswith("flower"):
        svg, _ = svg_of(colour, shape, _flower_hole(dark))
    size = imaging.CARD * scale
    return imaging.card_tile(imaging.render_svg(svg, size, size), scale, rim=0.10)


def faces(sources=None, scale=1):
    return [face(name, colour, shape, scale) for name, _, colour, shape in SHAPES]
