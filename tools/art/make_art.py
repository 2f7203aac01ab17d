"""Builds every picture and sound cue of the game into resources/.

Run through tools/make-art.sh. The outputs depend only on the pinned sources and on the
fixed seeds here, so two runs write identical files.
"""
import argparse
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import animation   # noqa: E402
import backs       # noqa: E402
import cartoons    # noqa: E402
import contact     # noqa: E402
import credits     # noqa: E402
import emblem      # noqa: E402
import icons       # noqa: E402
import imaging     # noqa: E402
import photos      # noqa: E402
import previews    # noqa: E402
import shapes      # noqa: E402
import sounds      # noqa: E402
from sources import Sources  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICON_DIR = "icons/hicolor/{0}x{0}/apps/geminogame.png"


DOUBLE = "@2x"       # suffix of the double-size pictures' names


def catalogue(sources, scale=1):
    """Resource name -> picture, in catalogue order; at scale 2 the double-size pictures,
    named with the DOUBLE suffix (a face whose source has fewer pixels comes out smaller)."""
    suffix = "" if scale == 1 else DOUBLE
    pictures = {}
    for i, back in enumerate(backs.backs(scale), 1):
        pictures[f"DECK_{i}{suffix}"] = back
    sets = [photos.faces(sources, scale), cartoons.faces(sources, scale),
            animation.faces(sources, scale), shapes.faces(scale=scale)]
    for s, faces in enumerate(sets):
        for n, face in enumerate(faces, 1):
            pictures[f"PIC_{n + 10 * s}{suffix}"] = face
    for s, faces in enumerate(sets):
        pictures[f"SET_{s + 1}{suffix}"] = previews.preview(faces, seed=4000 + s, scale=scale)
    return pictures


def write_pictures(sources, out, shown):
    names = []
    for name, picture in catalogue(sources).items():
        path = os.path.join(out, "jpeg", name + ".jpg")
        imaging.write_jpeg(path, picture)
        shown.append((name, Image.open(path).convert("RGB")))
        names.append(name)
    for name, picture in catalogue(sources, scale=2).items():
        path = os.path.join(out, "jpeg", name + ".jpg")
        imaging.write_jpeg(path, picture)
        shown.append((name, Image.open(path).convert("RGB")))
        names.append(name)
        partner = Image.open(os.path.join(out, "jpeg", name[:-len(DOUBLE)] + ".jpg"))
        if picture.size != (2 * partner.width, 2 * partner.height):
            print(f"{name}: {picture.width} x {picture.height}, as many pixels as its source has")
    for i, swatch in enumerate(backs.swatches(), 1):
        path = os.path.join(out, "swatches", f"swatch_deck{i}.jpg")
        imaging.write_jpeg(path, swatch)
        shown.append((f"swatch_deck{i}", Image.open(path).convert("RGB")))
    return names


def write_fixed(out, shown):
    for i, icon in enumerate(icons.icons()):
        imaging.write_png(os.path.join(out, "icons", f"toolbar_{i}.png"), icon)
        shown.append((f"toolbar_{i}", icon))
    for i, icon in enumerate(icons.icons(scale=2)):
        imaging.write_png(os.path.join(out, "icons", f"toolbar_{i}{DOUBLE}.png"), icon)
        shown.append((f"toolbar_{i}{DOUBLE}", icon))
    small = emblem.pixel_emblem(48)
    imaging.write_bytes(os.path.join(out, "emblem.bmp"), emblem.bmp_bytes(small))
    shown.append(("emblem.bmp", small.convert("RGB")))
    double = emblem.pixel_emblem(48, k=2)
    imaging.write_bytes(os.path.join(out, f"emblem{DOUBLE}.bmp"), emblem.bmp_bytes(double))
    shown.append((f"emblem{DOUBLE}.bmp", double.convert("RGB")))
    imaging.write_bytes(os.path.join(out, "faces_de.txt"), credits.faces_text())
    for n, icon in emblem.app_icons().items():
        imaging.write_png(os.path.join(out, ICON_DIR.format(n)), icon)
        shown.append((f"appicon {n}", icon))
    imaging.write_bytes(os.path.join(out, "icons/hicolor/scalable/apps/geminogame.svg"),
                        emblem.svg().encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--resources", default=os.path.join(REPO, "resources"))
    parser.add_argument("--cache", default=os.path.join(REPO, "tools", ".art-cache"))
    parser.add_argument("--contact", help="also write a contact sheet PNG here")
    args = parser.parse_args()

    sources = Sources(args.cache)
    sources.fetch_all()
    out = args.resources
    shown = []
    names = write_pictures(sources, out, shown)
    write_fixed(out, shown)
    for name, make in sounds.CUES.items():
        imaging.write_bytes(os.path.join(out, "sounds", name), make())
    credits.write(sources, out)
    if args.contact:
        contact.sheet(shown).save(args.contact)


if __name__ == "__main__":
    main()
