"""Shared drawing helpers: SVG rendering, rounded card tiles, deterministic file writes."""
import io
import os
import subprocess

from PIL import Image, ImageDraw

import jpegfmt

CARD = 200            # card pictures are CARD x CARD pixels
RADIUS = 26           # corner radius of a card tile
CORNER = (240, 240, 240)
SUPER = 4             # supersampling factor for anti-aliased masks


def render_svg(svg, width, height):
    """Renders SVG text with rsvg-convert into an RGBA image of the given size."""
    out = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png"],
                         input=svg.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    image = Image.open(io.BytesIO(out))
    image.load()
    return image.convert("RGBA")


def rounded_mask(width, height, radius):
    big = Image.new("L", (width * SUPER, height * SUPER), 0)
    ImageDraw.Draw(big).rounded_rectangle(
        (0, 0, width * SUPER - 1, height * SUPER - 1), radius * SUPER, fill=255)
    return big.resize((width, height), Image.Resampling.BOX)


def card_tile(content, scale=1, rim=0.0):
    """A card tile at scale times the catalogue size: radius and rim grow with it."""
    return tile(content, round(RADIUS * scale), rim, max(1, round(scale)))


def tile(content, radius=RADIUS, rim=0.0, band_width=1):
    """Puts a square picture on a rounded tile whose outer corners are the light corner grey.

    rim darkens a band of band_width pixels along the tile's edge by that fraction, which
    keeps pale tiles from melting into a light window background."""
    size = content.size
    content = content.convert("RGB")
    if rim:
        b = band_width
        inner = rounded_mask(size[0] - 2 * b, size[1] - 2 * b, radius - b)
        band = Image.new("L", size, 255)
        band.paste(Image.eval(inner, lambda v: 255 - v), (b, b))
        dark = Image.eval(content, lambda v: int(v * (1.0 - rim)))
        content = Image.composite(dark, content, band)
    base = Image.new("RGB", size, CORNER)
    base.paste(content, (0, 0), rounded_mask(size[0], size[1], radius))
    return base


def fit_rgba(image, box):
    """Scales an RGBA figure, cropped to its visible pixels, to fit into box x box."""
    bbox = image.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    figure = image.crop(bbox)
    scale = min(box / figure.width, box / figure.height)
    size = (max(1, round(figure.width * scale)), max(1, round(figure.height * scale)))
    return figure.resize(size, Image.Resampling.LANCZOS)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_jpeg(path, image):
    write_bytes(path, jpegfmt.encode(image))


def write_png(path, image):
    buf = io.BytesIO()
    image.save(buf, "PNG", optimize=False, compress_level=9)
    write_bytes(path, buf.getvalue())
