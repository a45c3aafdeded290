"""Writes a 32 x 32, 24-bit icon file from a pixel function; shared by every program's icon script."""
import struct

SIZE = 32


def icon_bytes(pixel):
    """pixel(x, y) gives (r, g, b) with y counted from the top."""
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up, BGR
        rows.append(b"".join(bytes((b, g, r)) for (r, g, b) in (pixel(x, y) for x in range(SIZE))))
    xor = b"".join(rows)
    mask = b"\x00" * (4 * SIZE)  # 32 bits a row, all opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 22)
    return directory + image


def write_icon(path, pixel):
    with open(path, "wb") as f:
        f.write(icon_bytes(pixel))
