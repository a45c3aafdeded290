#!/usr/bin/env python3
"""Draws Pellam's icon (32 x 32, 24 bits): a film strip cut in two by a red line. Writes pellam.ico."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res"))
from icon_writer import write_icon  # noqa: E402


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


if __name__ == "__main__":
    write_icon(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pellam.ico"), pixel)
