"""The 24-bit BMP writer the map scripts of this folder share."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(name, width, height, pixel):
    """Writes NAME into this folder; pixel(x, y) -> (r, g, b) in 0..1, y = 0 the top row."""
    row_size = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):  # BMP rows are stored bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = (max(0, min(255, int(round(c * 255)))) for c in pixel(x, y))
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + data)
