#!/usr/bin/env python3
"""Draws assets/pellmoran.ico: a blue rounded square with a white prompt chevron, at 16, 32
and 48 pixels, 32-bit BMP entries. Run once; the icon is committed."""
import os
import struct

def pixel(size, x, y):
    r = size * 0.2
    cx = min(max(x + 0.5, r), size - r)
    cy = min(max(y + 0.5, r), size - r)
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # chevron ">" from (0.28,0.28) to (0.55,0.5) to (0.28,0.72), and an underscore
    def near(ax, ay, bx, by, w):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 < w * w
    w = 0.075
    if near(0.28, 0.3, 0.52, 0.5, w) or near(0.52, 0.5, 0.28, 0.7, w) or near(0.56, 0.72, 0.76, 0.72, w):
        return (255, 255, 255, 255)
    return (40, 96, 200, 255)

def entry(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a)
                             for (r, g, b, a) in (pixel(size, x, y) for x in range(size))))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask

sizes = [16, 32, 48]
images = [entry(s) for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, img in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
    offset += len(img)
out += b"".join(images)
path = os.path.join(os.path.dirname(__file__), "..", "assets", "pellmoran.ico")
with open(path, "wb") as f:
    f.write(out)
