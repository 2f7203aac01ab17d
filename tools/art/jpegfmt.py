"""The catalogue's JPEG format: JFIF 1.01, baseline Huffman DCT, 8-bit Y Cb Cr at 4:2:0.

Pillow (libjpeg-turbo) writes exactly this when asked for quality 90, 4:2:0, no
optimisation and no progressive scan; `check_markers` proves it on every file we write.
"""
import io

QUALITY = 90


def encode(image, quality=QUALITY):
    buf = io.BytesIO()
    image.convert("RGB").save(buf, "JPEG", quality=quality, subsampling=2,
                              optimize=False, progressive=False)
    data = buf.getvalue()
    check_markers(data)
    return data


def _segments(data):
    """Yields (marker, payload) up to and including SOS."""
    if data[:2] != b"\xff\xd8":
        raise ValueError("no SOI")
    pos = 2
    while pos < len(data):
        if data[pos] != 0xFF:
            raise ValueError(f"marker expected at {pos}")
        marker = data[pos + 1]
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        yield marker, data[pos + 4:pos + 2 + length]
        if marker == 0xDA:
            return
        pos += 2 + length


def check_markers(data):
    seen = []
    for marker, payload in _segments(data):
        seen.append(marker)
        if marker == 0xE0:
            if payload[:5] != b"JFIF\x00" or payload[5:7] != b"\x01\x01":
                raise ValueError("APP0 is not JFIF 1.01")
        elif 0xE1 <= marker <= 0xEF or marker == 0xFE:
            raise ValueError(f"extra segment FF{marker:02X}")
        elif marker == 0xDD:
            raise ValueError("restart interval present")
        elif 0xC1 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            raise ValueError(f"not baseline: SOF FF{marker:02X}")
        elif marker == 0xC0:
            if payload[0] != 8 or payload[5] != 3:
                raise ValueError("not 8-bit, three components")
            sampling = [payload[6 + 3 * i + 1] for i in range(3)]
            if sampling != [0x22, 0x11, 0x11]:
                raise ValueError("not 4:2:0")
    if seen[0] != 0xE0 or 0xC0 not in seen or 0xC4 not in seen or seen[-1] != 0xDA:
        raise ValueError("segments out of order or missing")
    if data[-2:] != b"\xff\xd9":
        raise ValueError("no EOI")
