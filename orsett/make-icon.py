#!/usr/bin/env python3
"""Draws Orsett's icon (32 x 32, 24 bits) with the shared icon writer: two sheets, the back one
struck through in red. Writes orsett/orsett.ico."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "res"))
from icon_writer import write_icon  # noqa: E402


def pixel(x, y):
    front = 12 <= x <= 27 and 10 <= y <= 29
    back = 4 <= x <= 19 and 2 <= y <= 21
    if front:
        if x in (12, 27) or y in (10, 29):
            return (0x20, 0x30, 0x58)
        if y in (15, 19, 23) and 15 <= x <= 24:
            return (0x70, 0x80, 0xA0)
        return (0xFF, 0xFF, 0xFF)
    if back:
        if abs((x - 4) - (y - 2)) <= 1:
            return (0xD0, 0x30, 0x30)
        if x in (4, 19) or y in (2, 21):
            return (0x60, 0x60, 0x70)
        return (0xD8, 0xD8, 0xE0)
    return (0xF0, 0xF0, 0xF0)


if __name__ == "__main__":
    write_icon(os.path.join(here, "orsett.ico"), pixel)
