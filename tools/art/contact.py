"""A contact sheet of everything the generator makes, for a person to look at."""
from PIL import Image, ImageDraw


def sheet(named_images, columns=10, cell=210, label=14):
    rows = (len(named_images) + columns - 1) // columns
    out = Image.new("RGB", (columns * cell, rows * (cell + label)), (255, 255, 255))
    draw = ImageDraw.Draw(out)
    for i, (name, image) in enumerate(named_images):
        x, y = (i % columns) * cell, (i // columns) * (cell + label)
        shown = image
        if max(image.size) < 64:
            factor = 96 // max(image.size)
            shown = image.resize((image.width * factor, image.height * factor),
                                 Image.Resampling.NEAREST)
        elif max(image.size) > cell - 4:
            side = cell - 4
            shown = image.resize((side, side * image.height // image.width),
                                 Image.Resampling.LANCZOS)
        if shown.mode == "RGBA":
            checker = Image.new("RGB", shown.size, (255, 0, 255))
            checker.paste(shown, (0, 0), shown)
            shown = checker
        out.paste(shown.convert("RGB"), (x + (cell - shown.width) // 2, y + 2))
        draw.text((x + 4, y + cell), name, fill=(0, 0, 0))
    return out
