"""The "Cartoons" faces: OpenMoji figures alone on a plain pale green card."""
import json

from PIL import Image

import imaging

GROUND = (194, 205, 155)
PACKAGE = "openmoji"
SVG_DIR = "package/color/svg/"
FIGURE = 164          # the figure's longer side on the card, in pixels

# OpenMoji hex codes of the ten figures, in face order.
FIGURES = [
    "1F42E",              # cow face
    "1F418",              # elephant
    "1F992",              # giraffe
    "1F427",              # penguin
    "1F99C",              # parrot
    "1F437",              # pig face
    "1F385",              # Santa Claus
    "1F9D1-200D-1F373",   # cook
    "1F478",              # princess
    "1F9D9",              # mage
]
# Half-length portraits stand on the card's lower edge, like a bust in a frame.
BUSTS = {"1F385", "1F9D1-200D-1F373", "1F478", "1F9D9"}
BUST = 176


def metadata(sources):
    """hexcode -> (annotation, author) from the package's own catalogue."""
    with open(sources.path(PACKAGE, "package/data/openmoji.json"), encoding="utf-8") as f:
        table = json.load(f)
    return {e["hexcode"]: (e["annotation"], e["openmoji_author"]) for e in table}


def face(sources, hexcode):
    with open(sources.path(PACKAGE, SVG_DIR + hexcode + ".svg"), encoding="utf-8") as f:
        svg = f.read()
    bust = hexcode in BUSTS
    art = imaging.fit_rgba(imaging.render_svg(svg, 1200, 1200), BUST if bust else FIGURE)
    card = Image.new("RGB", (imaging.CARD, imaging.CARD), GROUND)
    y = imaging.CARD - art.height if bust else (imaging.CARD - art.height) // 2
    card.paste(art, ((imaging.CARD - art.width) // 2, y), art)
    return imaging.tile(card, rim=0.12)


def faces(sources):
    return [face(sources, h) for h in FIGURES]
