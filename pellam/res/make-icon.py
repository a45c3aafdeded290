#!/usr/bin/env python3
"""Draws Pellam's icon (32 x 32, 24 bits): a film strip cut in two by a red line. Writes pellam.ico."""
import os
import struct

SIZE = 32


def pixel(x, y):
    background = (0xF0, 0xF0, 0xF0)
    if x < 2 or x > 29 or y < 3 or y > 28:
        return background
    # The cut: a slanted gap with a red edge between the two halves of the strip.
    slant = x - 16 + (y - 16) // 3
    if abs(slant) <= 1:
        return background
    if abs(slant) == 2:
        return (0xD0, 0x30, 0x30)
    # Sprocket holes along the top and bottom edges.
    if (y in (4, 5) or y in (26, 27)) and x % 4 in (1, 2):
        return background
    # Two picture frames in amber on the dark strip.
    if 8 <= y <= 23 and (4 <= x <= 12 or 19 <= x <= 27):
        return (0xE8, 0xA8, 0x30)
    return (0x28, 0x28, 0x30)


def icon_bytes():
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up, BGR
        rows.append(b"".join(bytes((b, g, r)) for (r, g, b) in (pixel(x, y) for x in range(SIZE))))
    xor = b"".join(rows)
    mask = b"\x00" * (4 * SIZE)  # 32 bits a row, all opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 22)
    return directory + image


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pellam.ico")
    with open(out, "wb") as f:
        f.write(icon_bytes())
