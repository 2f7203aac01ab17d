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


def preview(faces, seed):
    order = _deal(len(faces), random.Random(seed))
    board = Image.new("RGB", (COLS * CELL, ROWS * CELL), BACKGROUND)
    side = CELL - 2 * GAP
    small = [f.resize((side, side), Image.Resampling.LANCZOS)
             .filter(ImageFilter.UnsharpMask(radius=0.6, percent=40, threshold=1)) for f in faces]
    for i, face in enumerate(order):
        board.paste(small[face], ((i % COLS) * CELL + GAP, (i // COLS) * CELL + GAP))
    return board
