"""The "Cartoons" faces: OpenMoji figures alone on a plain pale green card."""
import json

from PIL import Image

import imaging

GROUND = (194, 205, 155)
PACKAGE = "openmoji"
SVG_DIR = "package/color/svg/"
FIGURE = 164          # the figure's longer side on the card, in pixels

# OpenMoji hex codes of the ten figures in face order, each with what a player calls it in
# German (read out for the card).
FIGURES = [
    ("1F42E", "Kuh"),                         # cow face
    ("1F418", "Elefant"),
    ("1F992", "Giraffe"),
    ("1F427", "Pinguin"),
    ("1F99C", "Papagei"),
    ("1F437", "Schwein"),                     # pig face
    ("1F385", "Weihnachtsmann"),
    ("1F9D1-200D-1F373", "Koch"),
    ("1F478", "Prinzessin"),
    ("1F9D9", "Zauberer"),                    # mage
]
# Half-length portraits stand on the card's lower edge, like a bust in a frame.
BUSTS = {"1F385", "1F9D1-200D-1F373", "1F478", "1F9D9"}
BUST = 176


def metadata(sources):
    """hexcode -> (annotation, author) from the package's own catalogue."""
    with open(sources.path(PACKAGE, "package/data/openmoji.json"), encoding="utf-8") as f:
        table = json.load(f)
    return {e["hexcode"]: (e["annotation"], e["openmoji_author"]) for e in table}


def face(sources, hexcode, scale=1):
    with open(sources.path(PACKAGE, SVG_DIR + hexcode + ".svg"), encoding="utf-8") as f:
        svg = f.read()
    bust = hexcode in BUSTS
    size = imaging.CARD * scale
    art = imaging.fit_rgba(imaging.render_svg(svg, 1200, 1200),
                           (BUST if bust else FIGURE) * scale)
    card = Image.new("RGB", (size, size), GROUND)
    y = size - art.height if bust else (size - art.height) // 2
    card.paste(art, ((size - art.width) // 2, y), art)
    return imaging.card_tile(card, scale, rim=0.12)


def faces(sources, scale=1):
    return [face(sources, h, scale) for h, _ in FIGURES]
