"""The emblem: a 2 x 2 grid of cards, two covered and two showing a small landscape.

The small sizes are drawn pixel by pixel in the emblem's few flat colours (the 48 x 48 one
becomes the 8-bit palette BMP, whose white ring is its transparent colour); the larger
application icons are rendered from the same drawing in SVG.
"""
import io

from PIL import Image, ImageDraw

import imaging

WHITE = (255, 255, 255)
BORDER = (56, 56, 56)
COVER = (120, 120, 120)
SKY = (115, 202, 255)
MEADOW = (63, 176, 0)
SUN = (255, 117, 0)
PALETTE = [WHITE, BORDER, COVER, SKY, MEADOW, SUN]
PIXEL_SIZES = (16, 24, 32, 48)
SVG_SIZES = (64, 128, 256)


def _card_rects(n):
    """Outer rectangles (x0, y0, x1, y1), inclusive, of the four cards at size n."""
    card = (n - 3) // 2
    gap = n - 2 - 2 * card
    starts = (1, 1 + card + gap)
    return [(x, y, x + card - 1, y + card - 1) for y in starts for x in starts]


def _landscape(draw, x0, y0, x1, y1, scale):
    """Sky, a gently rising meadow and the sun inside the card's inner area."""
    w, h = x1 - x0 + 1, y1 - y0 + 1
    draw.rectangle((x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1),
                   fill=SKY)
    # The sun's centre sits on a pixel corner so that its few pixels come out symmetric.
    r = max(0.17 * w, 1.0)
    cx, cy = round(x0 + 0.70 * w), round(y0 + 0.30 * h)
    draw.ellipse(((cx - r) * scale, (cy - r) * scale, (cx + r) * scale, (cy + r) * scale),
                 fill=SUN)
    hill = [(x0 + w * t / 16, y0 + h * (0.62 - 0.10 * (1 - (2 * t / 16 - 1) ** 2)))
            for t in range(17)]
    poly = [(x * scale, y * scale) for x, y in hill]
    poly += [((x1 + 1) * scale, (y1 + 1) * scale), (x0 * scale, (y1 + 1) * scale)]
    draw.polygon(poly, fill=MEADOW)


def pixel_emblem(n, k=1):
    """The emblem at n x n in exactly the palette colours (no blending); k > 1 draws the
    n x n layout at k times its size, with borders and corner cuts k times as wide."""
    scale = 8
    m = n * k
    big = Image.new("RGB", (m * scale, m * scale), WHITE)
    draw = ImageDraw.Draw(big)
    border = (1 if n < 40 else 2) * k

    def box(x0, y0, x1, y1):
        return (x0 * k * scale, y0 * k * scale, (x1 + 1) * k * scale - 1,
                (y1 + 1) * k * scale - 1)

    for i, (x0, y0, x1, y1) in enumerate(_card_rects(n)):
        draw.rectangle(box(x0, y0, x1, y1), fill=BORDER)
        outer = box(x0, y0, x1, y1)
        inner = [(outer[0] // scale) + border, (outer[1] // scale) + border,
                 (outer[2] + 1) // scale - 1 - border, (outer[3] + 1) // scale - 1 - border]
        if i in (0, 3):
            draw.rectangle((inner[0] * scale, inner[1] * scale, (inner[2] + 1) * scale - 1,
                            (inner[3] + 1) * scale - 1), fill=COVER)
        else:
            _landscape(draw, *inner, scale)
    # Each output pixel takes the colour that covers most of it.
    small = _majority(big.quantize(palette=_palette_image(), dither=Image.Dither.NONE), m, scale)
    # Round the cards' outer corners: one pixel, or a small step at larger sizes.
    cut = [(0, 0)] if k == 1 else [(0, 0), (1, 0), (0, 1)]
    for x0, y0, x1, y1 in _card_rects(n):
        X0, Y0, X1, Y1 = x0 * k, y0 * k, (x1 + 1) * k - 1, (y1 + 1) * k - 1
        for dx, dy in cut:
            for x, y in ((X0 + dx, Y0 + dy), (X1 - dx, Y0 + dy), (X0 + dx, Y1 - dy),
                         (X1 - dx, Y1 - dy)):
                small.putpixel((x, y), 0)
    return small


def _palette_image():
    pal = Image.new("P", (1, 1))
    flat = [c for rgb in PALETTE for c in rgb]
    pal.putpalette(flat + [0] * (768 - len(flat)))
    return pal


def _majority(indexed, n, scale):
    out = Image.new("P", (n, n))
    out.putpalette(_palette_image().getpalette())
    data = indexed.load()
    for y in range(n):
        for x in range(n):
            counts = [0] * len(PALETTE)
            for yy in range(y * scale, (y + 1) * scale):
                for xx in range(x * scale, (x + 1) * scale):
                    counts[data[xx, yy]] += 1
            out.putpixel((x, y), max(range(len(PALETTE)), key=lambda k: (counts[k], -k)))
    return out


def bmp_bytes(indexed):
    """8-bit BMP with a full 256-entry palette; the bottom-left pixel is the white ring."""
    assert indexed.getpixel((0, indexed.height - 1)) == 0
    buf = io.BytesIO()
    indexed.save(buf, "BMP")
    return buf.getvalue()


def transparent(indexed):
    """The emblem as RGBA, its white ring and gaps made fully transparent."""
    rgba = indexed.convert("RGBA")
    alpha = Image.new("L", indexed.size, 0)
    alpha.putdata([0 if i == 0 else 255 for i in indexed.getdata()])
    rgba.putalpha(alpha)
    return rgba


def svg():
    """A scalable drawing of the emblem on a 48-unit grid, transparent around the cards."""
    hex_ = lambda c: "#%02x%02x%02x" % c  # noqa: E731
    parts = []
    for i, (x0, y0, x1, y1) in enumerate(_card_rects(48)):
        w = x1 - x0 + 1
        parts.append(f'<rect x="{x0}" y="{y0}" width="{w}" height="{w}" rx="1.5" '
                     f'fill="{hex_(BORDER)}"/>')
        ix, iy, iw = x0 + 2, y0 + 2, w - 4
        if i in (0, 3):
            parts.append(f'<rect x="{ix}" y="{iy}" width="{iw}" height="{iw}" '
                         f'fill="{hex_(COVER)}"/>')
            continue
        hill = " ".join(f"{ix + iw * t / 16:.3f},{iy + iw * (0.62 - 0.10 * (1 - (2 * t / 16 - 1) ** 2)):.3f}"
                        for t in range(17))
        parts.append(f'<rect x="{ix}" y="{iy}" width="{iw}" height="{iw}" fill="{hex_(SKY)}"/>'
                     f'<circle cx="{ix + 0.70 * iw:.3f}" cy="{iy + 0.30 * iw:.3f}" '
                     f'r="{0.17 * iw:.3f}" fill="{hex_(SUN)}"/>'
                     f'<polygon points="{hill} {ix + iw},{iy + iw} {ix},{iy + iw}" '
                     f'fill="{hex_(MEADOW)}"/>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" '
            'viewBox="0 0 48 48">\n  ' + "\n  ".join(parts) + "\n</svg>\n")


def app_icons():
    """Size -> RGBA application icon."""
    icons = {n: transparent(pixel_emblem(n)) for n in PIXEL_SIZES}
    drawing = svg()
    for n in SVG_SIZES:
        icons[n] = imaging.render_svg(drawing, n, n)
    return icons
