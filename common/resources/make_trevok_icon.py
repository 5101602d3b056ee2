"""Draws trevok.ico, the icon of the launcher and the setup program: a dark
blue rounded square with an orange road bend. Run it to regenerate the file."""
import struct
from pathlib import Path


def pixel(x, y, size):
    """(b, g, r, a) of one pixel; coordinates scaled to a 32-unit square."""
    u, v = (x + 0.5) * 32 / size, (y + 0.5) * 32 / size
    corner = 6
    cx, cy = min(max(u, corner), 32 - corner), min(max(v, corner), 32 - corner)
    if (u - cx) ** 2 + (v - cy) ** 2 > corner ** 2:
        return (0, 0, 0, 0)
    # A quarter ring of road from the bottom left to the top right.
    r = ((u - 32) ** 2 + (v - 32) ** 2) ** 0.5
    if 14 <= r <= 22:
        if 17.5 <= r <= 18.5 and int((u + v) / 3) % 2 == 0:
            return (255, 255, 255, 255)
        return (40, 140, 250, 255)
    shade = int(120 - 2 * v)
    return (shade + 60, shade // 2 + 20, 20, 255)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up, as in a BMP
        rows.append(b"".join(struct.pack("BBBB", *pixel(x, y, size)) for x in range(size)))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def main():
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    Path(__file__).with_name("trevok.ico").write_bytes(out)


main()
