#!/usr/bin/env python3
"""Writes the height and hole maps of bumps.ray and holes.ray into this folder as 24-bit BMP
files. Pure Python 3: run it from anywhere with `python3 make_bump_maps.py`.

  bump_domes.bmp   round domes, white on black, one per quarter of the map (floor bumps)
  bump_ribs.bmp    sixteen soft ribs across the map (a ribbed ball)
  pit_spots.bmp    soft white spots on black, 8 across and 4 down (pits in a ball)
  hole_cheese.bmp  black round holes in a white map (cut out of a ball by hitmap)
  hole_stars.bmp   a white sheet with black five-pointed stars (cut out of a panel)
"""

import math
import random

from bmp import write_bmp


def grey(v):
    return (v, v, v)


def smooth(edge0, edge1, x):
    """0 below edge0, 1 above edge1, a smooth step between."""
    if edge0 == edge1:
        return 0.0 if x < edge0 else 1.0
    f = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return f * f * (3 - 2 * f)


def domes(x, y, size=128, per_side=2):
    cell = size / per_side
    cx = (x % cell) / cell - 0.5
    cy = (y % cell) / cell - 0.5
    r = math.hypot(cx, cy) / 0.4  # a dome 0.8 of its cell across
    return grey(math.sqrt(1 - r * r) if r < 1 else 0.0)


def ribs(x, y, size=256, count=16):
    return grey(0.5 + 0.5 * math.cos(2 * math.pi * count * (x + 0.5) / size))


def spots(x, y, width=256, height=128, across=8, down=4):
    cw, ch = width / across, height / down
    cx = (x % cw) / cw - 0.5
    cy = (y % ch) / ch - 0.5
    return grey(1 - smooth(0.18, 0.32, math.hypot(cx, cy)))


def cheese_holes(width, height, count=26, seed=7):
    """Random round holes that do not overlap, as (x, y, radius) in texels."""
    rng = random.Random(seed)
    holes = []
    while len(holes) < count:
        r = rng.uniform(6, 14)
        x, y = rng.uniform(0, width), rng.uniform(r + 8, height - r - 8)
        if all(math.hypot(periodic(x - hx, width), y - hy) > r + hr + 4 for hx, hy, hr in holes):
            holes.append((x, y, r))
    return holes


def periodic(dx, period):
    """The shorter way round a map that wraps in x."""
    dx = abs(dx) % period
    return min(dx, period - dx)


def star_outline(cx, cy, radius, points=5, inner=0.45):
    """The corners of a star of `points` points around (cx, cy), its first tip upwards."""
    corners = []
    for k in range(2 * points):
        r = radius if k % 2 == 0 else radius * inner
        a = math.pi * k / points
        corners.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return corners


def inside_polygon(px, py, corners):
    """Even-odd rule: whether (px, py) lies inside the polygon."""
    inside = False
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def main():
    write_bmp("bump_domes.bmp", 128, 128, domes)
    write_bmp("bump_ribs.bmp", 256, 16, ribs)
    write_bmp("pit_spots.bmp", 256, 128, spots)

    holes = cheese_holes(256, 128)

    def cheese(x, y):
        for hx, hy, hr in holes:
            if math.hypot(periodic(x + 0.5 - hx, 256), y + 0.5 - hy) < hr:
                return (0.0, 0.0, 0.0)
        return (1.0, 0.95, 0.6)

    write_bmp("hole_cheese.bmp", 256, 128, cheese)

    def stars(x, y, size=128, per_side=4):
        cell = size / per_side
        inside = inside_polygon((x % cell) + 0.5, (y % cell) + 0.5, star)
        return (0.0, 0.0, 0.0) if inside else (1.0, 1.0, 1.0)

    star = star_outline(16, 17, 14)

    write_bmp("hole_stars.bmp", 128, 128, stars)


if __name__ == "__main__":
    main()
