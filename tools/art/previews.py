"""Set previews: a miniature dealt board of 5 x 4 face-up cards, every face twice."""
import random

from PIL import Image, ImageFilter

import imaging

COLS, ROWS, CELL, GAP = 5, 4, 30, 1
BACKGROUND = (240, 240, 240)


def _neighbours_match(order):
    for i, face in enumerate(order):
        if (i % COLS < COLS - 1 and order[i + 1] == face) or \
                (i + COLS < len(order) and order[i + COLS] == face):
            return True
    return False


def _deal(count, rng):
    """Every face twice, shuffled until no two copies touch, so the board looks well mixed."""
    order = list(range(count)) * 2
    rng.shuffle(order)
    while _neighbours_match(order):
        rng.shuffle(order)
    return order


def preview(faces, seed, scale=1):
    """The board at scale times the preview size, made from faces of any size."""
    order = _deal(len(faces), random.Random(seed))
    cell, gap = CELL * scale, GAP * scale
    board = Image.new("RGB", (COLS * cell, ROWS * cell), BACKGROUND)
    side = cell - 2 * gap
    small = [f.resize((side, side), Image.Resampling.LANCZOS)
             .filter(ImageFilter.UnsharpMask(radius=0.6 * scale, percent=40, threshold=1))
             for f in faces]
    for i, face in enumerate(order):
        board.paste(small[face], ((i % COLS) * cell + gap, (i // COLS) * cell + gap))
    return board
