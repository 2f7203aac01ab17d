"""The six tool-bar icons: 24 x 24, opaque shapes on a fully transparent background."""
from PIL import Image

import imaging

SIZE = 24


def _svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" '
            f'viewBox="0 0 24 24">{body}</svg>')


def _plus():
    arm = '<rect x="{}" y="{}" width="{}" height="{}" rx="1.6"/>'
    return (f'<g fill="#238a5f">{arm.format(2, 8.5, 20, 7)}{arm.format(8.5, 2, 7, 20)}</g>'
            f'<g fill="#33ae7b">{arm.format(3, 9.5, 18, 5)}{arm.format(9.5, 3, 5, 18)}</g>')


def _cog():
    teeth = "".join(f'<rect x="10" y="0.8" width="4" height="6" rx="0.8" '
                    f'transform="rotate({45 * i} 12 12)"/>' for i in range(8))
    return ('<defs><mask id="hole"><rect width="24" height="24" fill="#fff"/>'
            '<circle cx="12" cy="12" r="3.4" fill="#000"/></mask></defs>'
            f'<g fill="#4d4d4d" mask="url(#hole)">{teeth}'
            '<circle cx="12" cy="12" r="8"/></g>')


def _bars():
    return ('<g fill="#0055ae">'
            '<rect x="2.5" y="9" width="5" height="12"/>'
            '<rect x="9.5" y="14" width="5" height="7"/>'
            '<rect x="16.5" y="3" width="5" height="18"/>'
            '<rect x="1" y="21" width="22" height="2"/></g>')


def _info():
    return ('<circle cx="12" cy="12" r="11.2" fill="#1163b7"/>'
            '<g fill="#ffffff"><circle cx="12.3" cy="6.6" r="1.9"/>'
            '<path d="M9.3 10 H13.7 V16.6 H15 V18.6 H9.3 V16.6 H10.6 V12 H9.3 Z"/></g>')


def _help():
    return ('<circle cx="12" cy="12" r="11.2" fill="#0054ae"/>'
            '<path d="M8.2 9.2 A3.9 3.7 0 1 1 13.6 12.6 Q12.1 13.3 12.1 15.2" fill="none" '
            'stroke="#ffffff" stroke-width="2.7" stroke-linecap="round"/>'
            '<circle cx="12.1" cy="18.6" r="1.65" fill="#ffffff"/>')


def _close():
    return ('<rect x="1.5" y="1.5" width="21" height="21" rx="4.5" fill="#da2501"/>'
            '<path d="M7.4 7.4 L16.6 16.6 M16.6 7.4 L7.4 16.6" stroke="#ffffff" '
            'stroke-width="3" stroke-linecap="round"/>')


# Index order of the tool bar: Neu, Setup, Statistik, Info, Hilfe, Ende.
ICONS = [_plus, _cog, _bars, _info, _help, _close]


def binary_alpha(image):
    """Keeps every pixel at least half covered, fully opaque; drops the rest."""
    alpha = image.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    rgb = image.convert("RGB")
    out = Image.new("RGBA", image.size, (0, 0, 0, 0))
    out.paste(rgb, (0, 0), alpha)
    return out


def icons(scale=1):
    """The icons at scale times their size, drawn from the same 24-unit drawings."""
    return [binary_alpha(imaging.render_svg(_svg(f()), SIZE * scale, SIZE * scale))
            for f in ICONS]
