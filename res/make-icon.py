#!/usr/bin/env python3
"""Draws Norvane's icon (32 x 32, 24 bits): a film frame with a check mark. Writes res/norvane.ico."""
import os

from icon_writer import write_icon


def pixel(x, y):
    # Film frame: dark slate with sprocket holes along the top and bottom edges.
    if x < 2 or x > 29 or y < 3 or y > 28:
        return (0xF0, 0xF0, 0xF0)
    if (y in (4, 5) or y in (26, 27)) and x % 4 in (1, 2) and 3 < x < 28:
        return (0xF0, 0xF0, 0xF0)
    # Check mark: two thick strokes in green.
    if 9 <= x <= 14 and abs((y - 16) - (x - 9)) <= 2 and 14 <= y <= 22:
        return (0x30, 0xC0, 0x40)
    if 13 <= x <= 24 and abs((y - 20) + (x - 13) * 0.9) <= 2.2 and 9 <= y <= 22:
        return (0x30, 0xC0, 0x40)
    return (0x20, 0x30, 0x58)


if __name__ == "__main__":
    write_icon(os.path.join(os.path.dirname(os.path.abspath(__file__)), "norvane.ico"), pixel)
