"""The "Animation" faces: 3-D rendered figures, each in a scene of its own drawn in SVG."""
import random

from PIL import Image, ImageDraw, ImageFilter

import imaging

PACKAGE = "@lobehub/fluent-emoji-3d"
ASSETS = "package/assets/"

# Face order: figure file, its name, what a player calls the face in German (read out for the
# card), the scene behind it, the figure's box and the y of its lowest pixel on the card.
FIGURES = [
    ("1f467-1f3fd.webp", "girl", "Mädchen vor einem Regenbogen", "rainbow", 142, 186),
    ("1f466-1f3fe.webp", "boy", "Junge auf einer Wiese", "meadow", 142, 186),
    ("1f98a.webp", "fox", "Fuchs im Herbst", "autumn", 140, 184),
    ("1f43c.webp", "panda", "Panda im Bambuswald", "bamboo", 140, 184),
    ("1f427.webp", "penguin", "Pinguin im Eis", "ice", 150, 184),
    ("1f989.webp", "owl", "Eule bei Nacht", "night", 138, 176),
    ("1f419.webp", "octopus", "Krake im Meer", "sea", 146, 184),
    ("1f984.webp", "unicorn", "Einhorn im Abendrot", "sunset", 156, 204),
    ("1f409.webp", "dragon", "Drache vor einem Vulkan", "volcano", 154, 188),
    ("1f916.webp", "robot", "Roboter im Weltall", "space", 140, 180),
]


def _svg(body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" '
            f'viewBox="0 0 200 200"><defs>{defs}</defs>{body}</svg>')


def _vgrad(name, *stops):
    parts = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">{parts}</linearGradient>'


def _blur(name, sd):
    return (f'<filter id="{name}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{sd}"/></filter>')


def _cloud(x, y, s, fill="#ffffff", opacity=0.95):
    return (f'<g fill="{fill}" opacity="{opacity}">'
            f'<ellipse cx="{x}" cy="{y}" rx="{22*s}" ry="{10*s}"/>'
            f'<circle cx="{x-8*s}" cy="{y-6*s}" r="{10*s}"/>'
            f'<circle cx="{x+7*s}" cy="{y-9*s}" r="{12*s}"/></g>')


def _stars(rng, count, y_max, colour="#ffffff"):
    out = []
    for _ in range(count):
        x, y = rng.uniform(3, 197), rng.uniform(3, y_max)
        r = rng.choice([0.6, 0.8, 1.0, 1.3, 1.8])
        out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="{colour}" '
                   f'opacity="{rng.uniform(0.55, 1.0):.2f}"/>')
    return "".join(out)


def scene_rainbow(rng):
    defs = _vgrad("sky", (0, "#7cc8f7"), (1, "#e6f6ff"))
    colours = ["#ef4b4b", "#f89a3a", "#f7d64a", "#5cc25a", "#3f8fe0", "#8a5cd0"]
    arcs = "".join(
        f'<circle cx="100" cy="178" r="{128 - 8 * i}" fill="none" stroke="{c}" '
        f'stroke-width="8.5" opacity="0.9"/>' for i, c in enumerate(colours))
    body = ('<rect width="200" height="200" fill="url(#sky)"/>' + arcs +
            _cloud(36, 150, 1.5) + _cloud(168, 146, 1.4) + _cloud(150, 34, 0.9, opacity=0.8) +
            '<path d="M0 160 Q50 146 100 158 T200 152 V200 H0 Z" fill="#78c95a"/>'
            '<path d="M0 180 Q70 166 130 178 T200 176 V200 H0 Z" fill="#5cb043"/>')
    return _svg(body, defs)


def scene_meadow(rng):
    defs = _vgrad("sky", (0, "#3d9be9"), (1, "#b9e2ff")) + _blur("glow", 6)
    flowers = []
    for _ in range(26):
        x, y = rng.uniform(4, 196), rng.uniform(150, 196)
        c = rng.choice(["#ffffff", "#ffe14d", "#ff7eb6", "#ffffff"])
        flowers.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rng.uniform(1.6, 2.8):.1f}" '
                       f'fill="{c}"/>')
    body = ('<rect width="200" height="200" fill="url(#sky)"/>'
            '<circle cx="160" cy="40" r="26" fill="#fff3a0" filter="url(#glow)"/>'
            '<circle cx="160" cy="40" r="17" fill="#ffd93b"/>' +
            _cloud(44, 44, 1.1) + _cloud(108, 70, 0.7, opacity=0.85) +
            '<path d="M0 128 Q50 104 110 124 T200 116 V200 H0 Z" fill="#8fd46a"/>'
            '<path d="M0 150 Q80 130 140 146 T200 144 V200 H0 Z" fill="#5fb845"/>' +
            "".join(flowers))
    return _svg(body, defs)


def scene_autumn(rng):
    defs = _vgrad("sky", (0, "#5aa9e6"), (1, "#cfe8f7"))
    trees = []
    for x, y, r, c in [(22, 98, 30, "#c8461b"), (70, 84, 26, "#e07b24"),
                       (128, 90, 30, "#d95a1e"), (180, 80, 32, "#eea12d")]:
        trees.append(f'<rect x="{x-4}" y="{y}" width="8" height="{150-y}" fill="#6b3a1e"/>'
                     f'<circle cx="{x}" cy="{y}" r="{r}" fill="{c}"/>'
                     f'<circle cx="{x-r*0.35:.1f}" cy="{y-r*0.3:.1f}" r="{r*0.45:.1f}" '
                     f'fill="#ffffff" opacity="0.12"/>')
    leaves = []
    for _ in range(34):
        x, y = rng.uniform(4, 196), rng.uniform(146, 196)
        c = rng.choice(["#b83a14", "#e0801f", "#f2b233", "#8f2f12"])
        leaves.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="3.6" ry="1.8" fill="{c}" '
                      f'transform="rotate({rng.uniform(0, 180):.0f} {x:.1f} {y:.1f})"/>')
    for _ in range(8):
        x, y = rng.uniform(10, 190), rng.uniform(20, 120)
        leaves.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="3.2" ry="1.6" fill="#d2601c" '
                      f'transform="rotate({rng.uniform(0, 180):.0f} {x:.1f} {y:.1f})"/>')
    body = ('<rect width="200" height="200" fill="url(#sky)"/>'
            '<path d="M0 120 Q60 96 120 116 T200 104 V200 H0 Z" fill="#9c8a5a" opacity="0.6"/>'
            + "".join(trees) +
            '<path d="M0 146 Q100 134 200 148 V200 H0 Z" fill="#c77a34"/>' + "".join(leaves))
    return _svg(body, defs)


def scene_bamboo(rng):
    defs = _vgrad("bg", (0, "#e4f5cf"), (1, "#a9d98c"))
    stalks = []
    for x, w, c, o in [(14, 9, "#9ccc7a", 0.7), (52, 7, "#a8d485", 0.7), (150, 8, "#9ccc7a", 0.7),
                       (186, 9, "#a8d485", 0.7), (30, 12, "#4f9a36", 1), (170, 12, "#4f9a36", 1),
                       (98, 10, "#67ae45", 0.9)]:
        stalks.append(f'<rect x="{x-w/2}" y="0" width="{w}" height="200" rx="{w/2}" '
                      f'fill="{c}" opacity="{o}"/>')
        for y in range(18 + (x * 7) % 25, 200, 38):
            stalks.append(f'<rect x="{x-w/2-1}" y="{y}" width="{w+2}" height="3" rx="1.5" '
                          f'fill="#3c7a28" opacity="{o}"/>')
    leaves = []
    for x, y, a in [(36, 40, -30), (36, 48, 20), (164, 60, 210), (164, 70, 160), (104, 26, -40),
                    (104, 30, 200), (18, 110, 30), (182, 120, 150), (58, 18, 15), (146, 24, 190)]:
        leaves.append(f'<ellipse cx="{x+13}" cy="{y}" rx="14" ry="3.6" fill="#3f8a2b" '
                      f'transform="rotate({a} {x} {y})"/>')
    body = ('<rect width="200" height="200" fill="url(#bg)"/>' + "".join(stalks) +
            "".join(leaves) +
            '<path d="M0 168 Q100 156 200 168 V200 H0 Z" fill="#7fbf5c"/>')
    return _svg(body, defs)


def scene_ice(rng):
    defs = _vgrad("sky", (0, "#a8dcff"), (1, "#eef9ff")) + _vgrad("sea", (0, "#3f9fd8"),
                                                                    (1, "#2a78b8"))
    flakes = "".join(
        f'<circle cx="{rng.uniform(3, 197):.1f}" cy="{rng.uniform(3, 120):.1f}" '
        f'r="{rng.uniform(1.0, 2.2):.1f}" fill="#ffffff" opacity="0.9"/>' for _ in range(22))
    body = ('<rect width="200" height="200" fill="url(#sky)"/>'
            '<path d="M0 124 L18 92 L34 104 L52 70 L76 124 Z" fill="#ffffff"/>'
            '<path d="M52 70 L76 124 L60 124 Z" fill="#cfe9f8"/>'
            '<path d="M120 124 L146 84 L160 96 L176 64 L200 100 L200 124 Z" fill="#ffffff"/>'
            '<path d="M176 64 L200 100 L200 124 L184 124 Z" fill="#cfe9f8"/>'
            '<rect y="122" width="200" height="40" fill="url(#sea)"/>'
            '<path d="M0 134 H200 M0 146 H200" stroke="#7fc3ec" stroke-width="1.2" '
            'stroke-dasharray="14 10" opacity="0.7"/>'
            '<path d="M-10 200 L-10 166 Q100 150 210 166 L210 200 Z" fill="#f4fbff"/>'
            '<path d="M-10 170 Q100 154 210 170" stroke="#bfe2f5" stroke-width="3" '
            'fill="none"/>' + flakes)
    return _svg(body, defs)


def scene_night(rng):
    defs = _vgrad("sky", (0, "#0a1238"), (1, "#2a3580")) + _blur("glow", 7)
    body = ('<rect width="200" height="200" fill="url(#sky)"/>' + _stars(rng, 48, 150) +
            '<circle cx="34" cy="36" r="24" fill="#fff6c4" opacity="0.35" filter="url(#glow)"/>'
            '<path d="M34 16 A20 20 0 1 0 50 50 A16 16 0 1 1 34 16 Z" fill="#fff1a8"/>'
            '<path d="M0 182 Q60 170 120 178 T210 168 L210 200 L0 200 Z" fill="#141d4a"/>'
            '<path d="M-6 176 Q70 164 150 172 Q185 175 206 160" stroke="#5a3a22" '
            'stroke-width="9" fill="none" stroke-linecap="round"/>'
            '<ellipse cx="180" cy="158" rx="9" ry="4" fill="#2f5a2c" '
            'transform="rotate(-30 180 158)"/>'
            '<ellipse cx="20" cy="168" rx="9" ry="4" fill="#2f5a2c" '
            'transform="rotate(20 20 168)"/>')
    return _svg(body, defs)


def scene_sea(rng):
    defs = (_vgrad("water", (0, "#2bb3e6"), (1, "#0b4a8a")) +
            _vgrad("ray", (0, "#ffffff"), (1, "#ffffff00")))
    rays = "".join(f'<path d="M{x} 0 L{x+18} 0 L{x+48} 170 L{x+26} 170 Z" fill="#ffffff" '
                   f'opacity="0.10"/>' for x in (10, 70, 130))
    bubbles = "".join(
        f'<circle cx="{rng.uniform(8, 192):.1f}" cy="{rng.uniform(10, 150):.1f}" '
        f'r="{rng.uniform(1.5, 4.5):.1f}" fill="#ffffff" fill-opacity="0.25" stroke="#ffffff" '
        f'stroke-opacity="0.7" stroke-width="0.8"/>' for _ in range(16))
    weeds = "".join(
        f'<path d="M{x} 200 Q{x-10} {170} {x} {150} T{x} {110}" stroke="{c}" stroke-width="5" '
        'fill="none" stroke-linecap="round"/>'
        for x, c in [(16, "#2f9a5a"), (28, "#3fb36a"), (178, "#2f9a5a"), (190, "#45b870")])
    body = ('<rect width="200" height="200" fill="url(#water)"/>' + rays + bubbles + weeds +
            '<path d="M0 180 Q50 168 100 178 T200 174 V200 H0 Z" fill="#e6cf8e"/>'
            '<circle cx="150" cy="186" r="5" fill="#f29b9b"/>'
            '<circle cx="44" cy="190" r="4" fill="#f7c1a0"/>')
    return _svg(body, defs)


def scene_sunset(rng):
    defs = _vgrad("sky", (0, "#4b2f86"), (0.45, "#c2508e"), (0.8, "#ff8a56"), (1, "#ffc36b"))
    body = ('<rect width="200" height="200" fill="url(#sky)"/>' + _stars(rng, 12, 50) +
            '<circle cx="100" cy="150" r="40" fill="#ffd36e"/>'
            '<circle cx="100" cy="150" r="52" fill="#ffd36e" opacity="0.25"/>'
            '<path d="M14 70 H74 M120 56 H188 M30 96 H70 M140 92 H194" stroke="#ffb3c1" '
            'stroke-width="5" stroke-linecap="round" opacity="0.55"/>'
            '<path d="M0 150 Q40 136 80 148 T160 140 T200 146 V200 H0 Z" fill="#6a2f6c"/>'
            '<path d="M0 172 Q70 160 130 170 T200 166 V200 H0 Z" fill="#4a2158"/>')
    return _svg(body, defs)


def scene_volcano(rng):
    defs = _vgrad("sky", (0, "#2b0f26"), (0.6, "#8e2a2a"), (1, "#e0612c")) + _blur("glow", 5)
    sparks = "".join(
        f'<circle cx="{rng.uniform(60, 140):.1f}" cy="{rng.uniform(10, 60):.1f}" '
        f'r="{rng.uniform(0.8, 2.0):.1f}" fill="#ffb84a"/>' for _ in range(14))
    body = ('<rect width="200" height="200" fill="url(#sky)"/>'
            '<ellipse cx="84" cy="30" rx="40" ry="16" fill="#5a3a3a" opacity="0.6"/>'
            '<ellipse cx="120" cy="18" rx="30" ry="12" fill="#5a3a3a" opacity="0.5"/>'
            '<circle cx="100" cy="72" r="26" fill="#ff8a2a" opacity="0.6" filter="url(#glow)"/>'
            '<path d="M0 170 L70 74 L130 74 L200 170 Z" fill="#3b2326"/>'
            '<path d="M70 74 L130 74 L124 82 L76 82 Z" fill="#ff9a30"/>'
            '<path d="M86 80 Q80 110 62 130 Q76 118 90 96 Z M112 80 Q124 112 142 136 '
            'Q124 120 108 94 Z" fill="#ff7a1a"/>' + sparks +
            '<path d="M0 166 Q100 154 200 166 V200 H0 Z" fill="#24161a"/>')
    return _svg(body, defs)


def scene_space(rng):
    defs = ('<radialGradient id="bg" cx="0.3" cy="0.3" r="0.9"><stop offset="0" '
            'stop-color="#3a2a7a"/><stop offset="1" stop-color="#080822"/></radialGradient>' +
            _blur("neb", 12))
    body = ('<rect width="200" height="200" fill="url(#bg)"/>'
            '<ellipse cx="50" cy="150" rx="50" ry="26" fill="#d04aa0" opacity="0.35" '
            'filter="url(#neb)"/>' + _stars(rng, 60, 197) +
            '<circle cx="160" cy="44" r="22" fill="#f2a65a"/>'
            '<path d="M140 38 Q160 32 180 40" stroke="#d9823c" stroke-width="3" fill="none"/>'
            '<path d="M142 50 Q160 46 178 52" stroke="#d9823c" stroke-width="2.5" fill="none"/>'
            '<ellipse cx="160" cy="46" rx="36" ry="8" fill="none" stroke="#f7dcae" '
            'stroke-width="3" transform="rotate(-16 160 46)"/>'
            '<circle cx="34" cy="40" r="7" fill="#c9d3e8"/>'
            '<circle cx="32" cy="38" r="2" fill="#aab4cc"/>')
    return _svg(body, defs)


SCENES = {name[6:]: fn for name, fn in globals().items() if name.startswith("scene_")}


def shadow(width, height, scale=1):
    """A soft elliptic shadow as an L mask."""
    m = round(12 * scale)
    big = Image.new("L", (width + 2 * m, height + 2 * m), 0)
    ImageDraw.Draw(big).ellipse((m, m, m + width, m + height), fill=110)
    return big.filter(ImageFilter.GaussianBlur(4 * scale))


def native_scale(sources, entry, scale):
    """scale, or less when the figure's own pixels would not fill its box at that scale."""
    image = Image.open(sources.path(PACKAGE, ASSETS + entry[0]))
    bbox = image.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    longest = max(bbox[2] - bbox[0], bbox[3] - bbox[1])
    return min(scale, max(1, longest / entry[4]))


def face(sources, entry, seed, scale=1):
    """The face at scale times the catalogue size, or as large as the figure's source allows."""
    filename, _, _, scene, box, bottom = entry
    f = native_scale(sources, entry, scale)
    size = round(imaging.CARD * f)
    card = imaging.render_svg(SCENES[scene](random.Random(seed)), size, size)
    figure = imaging.fit_rgba(Image.open(sources.path(PACKAGE, ASSETS + filename)),
                              round(box * f))
    x = (size - figure.width) // 2
    y = round(bottom * f) - figure.height
    mask = shadow(int(figure.width * 0.7), round(12 * f), f)
    card.paste((0, 0, 0, 255), (size // 2 - mask.width // 2,
                                round((bottom - 6) * f) - mask.height // 2), mask)
    card.alpha_composite(figure, (x, y))
    return imaging.card_tile(card, f)


def faces(sources, scale=1):
    return [face(sources, entry, 2100 + i, scale) for i, entry in enumerate(FIGURES)]
