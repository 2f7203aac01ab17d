"""The "Fotos" faces: free-licensed photographs, cropped square and placed on card tiles."""
from PIL import Image, ImageFilter

import imaging

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
PALAPELI = "/usr/share/palapeli/collection/"
LOMIRI = "/usr/share/backgrounds/"

CC0 = ("CC0 1.0", "https://creativecommons.org/publicdomain/zero/1.0/")
PD = ("Public domain", "https://creativecommons.org/publicdomain/mark/1.0/")
BY4 = ("CC BY 4.0", "https://creativecommons.org/licenses/by/4.0/")

LOMIRI_URL = "https://gitlab.com/ubports/development/core/lomiri-wallpapers"

# Each face: subject, what a player calls it in German (read out for the card), package, path,
# crop (centre x as a fraction of the width, centre y as a fraction of the height, side as a
# fraction of the shorter edge), author, licence, and where the photograph was first published.
PHOTOS = [
    ("honey bee on an aster", "Biene auf einer Aster",
     "palapeli-data", PALAPELI + "european-honey-bee.jpg",
     (0.45, 0.50, 0.86), "John Severns", PD,
     "https://commons.wikimedia.org/wiki/File:European_honey_bee_extracts_nectar.jpg"),
    ("slices of citrus fruits against the light", "Scheiben von Zitrusfrüchten",
     "palapeli-data", PALAPELI + "citrus-fruits.jpg", (0.33, 0.50, 0.80),
     "United States Department of Agriculture", PD,
     "https://commons.wikimedia.org/wiki/File:Citrus_fruits.jpg"),
    ("half a fig in a red bowl", "Feige in einer roten Schale",
     "lomiri-wallpapers-16.04", LOMIRI + "Picture_0B_by_freespace.jpg",
     (0.52, 0.53, 0.86), "Trevor \"Freespace\"", BY4, LOMIRI_URL),
    ("tabby cat", "getigerte Katze",
     "python3-skimage", SKIMAGE + "chelsea.png", (0.53, 0.50, 1.00),
     "Stefan van der Walt", CC0, "https://scikit-image.org/docs/stable/api/skimage.data.html"),
    ("cup of espresso on a wooden table", "Tasse Espresso",
     "python3-skimage", SKIMAGE + "coffee.png", (0.50, 0.50, 1.00), "Rachel Michetti", CC0,
     "https://scikit-image.org/docs/stable/api/skimage.data.html"),
    ("dandelion clock at sunset", "Pusteblume",
     "lomiri-wallpapers-16.04", LOMIRI + "seeding_by_Clements_Engelhardt.jpg",
     (0.30, 0.375, 0.75), "Clemens Engelhardt", CC0, LOMIRI_URL),
    ("two spaniels looking out of a door", "zwei Hunde in der Tür",
     "lomiri-wallpapers-16.04", LOMIRI + "friends_by_Aitzol_Berasategi.jpg",
     (0.47, 0.425, 0.66), "Aitzol Berasategi", BY4, LOMIRI_URL),
    ("paint brushes", "bunte Pinsel",
     "lomiri-wallpapers-16.04", LOMIRI + "Picture_1A_by_freespace.jpg",
     (0.42, 0.50, 1.00), "Trevor \"Freespace\"", BY4, LOMIRI_URL),
    ("mountain path below rocky peaks", "Bergweg unter Felsgipfeln",
     "lomiri-wallpapers-16.04", LOMIRI + "picosdeeuropa_by_Aitzol_Berasategi.jpg",
     (0.62, 0.45, 1.00), "Aitzol Berasategi", BY4, LOMIRI_URL),
    ("suspension bridge at night", "Hängebrücke bei Nacht",
     "palapeli-data", PALAPELI + "cincinnati-bridge.jpg", (0.38, 0.50, 1.00), "Derek Jensen", PD,
     "https://commons.wikimedia.org/wiki/File:Cincinnati-roebling-suspension-bridge.jpg"),
]


def crop_square(image, cx, cy, side, out=imaging.CARD):
    w, h = image.size
    s = side * min(w, h)
    x0 = min(max(cx * w - s / 2, 0), w - s)
    y0 = min(max(cy * h - s / 2, 0), h - s)
    return image.resize((out, out), Image.Resampling.LANCZOS,
                        box=(x0, y0, x0 + s, y0 + s), reducing_gap=3.0)


def crop_side(image, entry):
    """The square crop's side in the photograph's own pixels."""
    return int(entry[4][2] * min(image.size))


def face(sources, entry, scale=1):
    """The face at scale times the catalogue size, or smaller when the photograph has fewer
    pixels in its crop: a photograph is never scaled up beyond its own resolution."""
    package, path, (cx, cy, side) = entry[2:5]
    image = Image.open(sources.path(package, path)).convert("RGB")
    out = min(imaging.CARD * scale, max(imaging.CARD, crop_side(image, entry)))
    f = out / imaging.CARD
    square = crop_square(image, cx, cy, side, out)
    square = square.filter(ImageFilter.UnsharpMask(radius=1.0 * f, percent=50, threshold=2))
    return imaging.card_tile(square, f)


def faces(sources, scale=1):
    return [face(sources, entry, scale) for entry in PHOTOS]
