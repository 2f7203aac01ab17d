"""The two card backs, drawn in code: a crinkled khaki leather and an ochre-to-olive gradient."""
import numpy as np
from PIL import Image

import imaging

LEATHER = np.array([152, 134, 100], dtype=np.float64)
OCHRE = np.array([171, 149, 86], dtype=np.float64)
OLIVE = np.array([107, 120, 55], dtype=np.float64)
SCALE = 2            # the leather is drawn at twice the size and scaled down


def _rng(seed):
    return np.random.Generator(np.random.PCG64(seed))


def _value_noise(rng, size, cells):
    """Smooth noise in 0..1: a random grid of cells x cells upsampled bicubically."""
    grid = rng.random((cells + 3, cells + 3)).astype(np.float32)
    step = size / cells
    big = Image.fromarray(grid, "F").resize(
        (size, size), Image.Resampling.BICUBIC,
        box=(1.0, 1.0, 1.0 + size / step, 1.0 + size / step))
    return np.asarray(big, dtype=np.float64)


def _grain(rng, size, cell):
    """Pebbled grain: distance from each pixel to the edge between its two nearest cells."""
    n = int(np.ceil(size / cell)) + 4
    pts = (np.stack(np.meshgrid(np.arange(n), np.arange(n), indexing="ij"), -1) +
           rng.random((n, n, 2))) * cell - 2 * cell
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float64)
    gy, gx = (yy // cell).astype(int) + 2, (xx // cell).astype(int) + 2
    f1 = np.full((size, size), 1e9)
    f2 = np.full((size, size), 1e9)
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            p = pts[np.clip(gy + dy, 0, n - 1), np.clip(gx + dx, 0, n - 1)]
            d = np.hypot(p[..., 0] - yy, p[..., 1] - xx)
            f2 = np.where(d < f1, f1, np.minimum(f2, d))
            f1 = np.minimum(f1, d)
    edge = np.clip((f2 - f1) / (0.45 * cell), 0, 1)
    return edge * edge * (3 - 2 * edge)


def _creases(rng, size):
    """Ridged multi-octave noise: thin branching lines where the noise crosses one half."""
    total = np.zeros((size, size))
    for cells, weight in ((5, 1.0), (9, 0.6), (17, 0.35)):
        n = _value_noise(rng, size, cells)
        total += weight * (1 - np.abs(2 * n - 1)) ** 6
    return total / 1.95


def leather_surface(size=imaging.CARD, seed=1701):
    """The leather at size x size; a larger size shows the same hide in finer detail (the
    grain cells grow with it and the random draws stay the same)."""
    rng = _rng(seed)
    k = size / imaging.CARD
    big = size * SCALE
    height = (0.30 * _grain(rng, big, 5.0 * SCALE * k) - 1.4 * _creases(rng, big) +
              0.10 * _value_noise(rng, big, 70))
    gy, gx = np.gradient(height * 4.0 * k)
    normal_z = 1.0 / np.sqrt(gx * gx + gy * gy + 1.0)
    light = np.array([-0.55, -0.55, 0.63])
    shade = (-gx * light[0] - gy * light[1] + light[2]) * normal_z
    yy, xx = np.mgrid[0:big, 0:big] / (big - 1)
    sheen = 1.0 + 0.06 * (1 - (xx + yy)) - 0.10 * ((xx - 0.5) ** 2 + (yy - 0.5) ** 2)
    mottle = 1.0 + 0.05 * (_value_noise(rng, big, 7) - 0.5)
    tone = (0.55 + 0.62 * shade) * sheen * mottle
    tone = 1.0 + 0.75 * (tone / tone.mean() - 1.0)
    rgb = LEATHER[None, None, :] * tone[..., None]
    image = Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8), "RGB")
    return image.resize((size, size), Image.Resampling.LANCZOS)


def gradient_surface(size=imaging.CARD):
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float64)
    t = (xx + yy) / (2 * (size - 1))
    rgb = OCHRE[None, None, :] * (1 - t[..., None]) + OLIVE[None, None, :] * t[..., None]
    return Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8), "RGB")


def backs(scale=1):
    size = imaging.CARD * scale
    return [imaging.card_tile(leather_surface(size), scale),
            imaging.card_tile(gradient_surface(size), scale)]


def swatches():
    """50 x 50 square cuts: the leather at its own scale, the whole gradient run."""
    leather = leather_surface().crop((75, 75, 125, 125))
    return [leather, gradient_surface(50)]
