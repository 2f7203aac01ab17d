"""Set previews: a miniature dealt board of 5 x 4 face-up cards, every face twice."""
import random

from PIL import Image, ImageFilter

import imaging

COLS, ROWS, CELL, GAP = 5, 4, 30, 1
BACKGROUND = (240, 240, 240)


def preview(faces, seed):
    order = list(range(len(faces))) * 2
    random.Random(seed).shuffle(order)
    board = Image.new("RGB", (COLS * CELL, ROWS * CELL), BACKGROUND)
    side = CELL - 2 * GAP
    small = [f.resize((side, side), Image.Resampling.LANCZOS)
             .filter(ImageFilter.UnsharpMask(radius=0.6, percent=40, threshold=1)) for f in faces]
    for i, face in enumerate(order):
        board.paste(small[face], ((i % COLS) * CELL + GAP, (i // COLS) * CELL + GAP))
    return board
