#!/usr/bin/env python3
"""Writes the colour maps of textures.ray into this folder as 24-bit BMP files. Pure Python 3:
run it from anywhere with `python3 make_texture_maps.py`.

  tex_picture.bmp  a rainbow across the map, light at the top and dark at the bottom, with a
                   white grid of 8 x 4 cells and a dark ring in the middle: it shows which
                   way a texture runs and how far it is stretched
  tex_sky.bmp      a latitude-longitude surrounding for the environment texture: blue sky
                   above the horizon with a sun, brown ground below (world y is up)
"""

import colorsys
import math

from bmp import write_bmp


def picture(x, y, width=256, height=128):
    s, t = (x + 0.5) / width, (y + 0.5) / height
    if (x % (width // 8)) < 2 or (y % (height // 4)) < 2:
        return (1.0, 1.0, 1.0)
    ring = math.hypot((s - 0.5) * 2, (t - 0.5)) * 4  # a round ring on a 2:1 map
    if 0.8 < ring < 1.1:
        return (0.1, 0.1, 0.1)
    return colorsys.hsv_to_rgb(s, 0.8, 1.0 - 0.6 * t)


def sky(x, y, width=256, height=128):
    # the direction of the texel, as the map library reads a latitude-longitude map:
    # v = acos(-z) / pi down the map, u = atan2(y, x) / 2 pi across it
    u, v = (x + 0.5) / width, (y + 0.5) / height
    phi, turn = v * math.pi, u * 2 * math.pi
    d = (math.sin(phi) * math.cos(turn), math.sin(phi) * math.sin(turn), -math.cos(phi))
    up = d[1]
    if up < 0:
        f = min(1.0, -up * 3)
        return (0.45 - 0.2 * f, 0.33 - 0.15 * f, 0.2 - 0.1 * f)
    sun = (-0.5, 0.6, -0.62)
    glow = max(0.0, sum(a * b for a, b in zip(d, sun)) / math.sqrt(sum(a * a for a in sun)))
    if glow > 0.985:
        return (1.0, 0.95, 0.8)
    f = min(1.0, up * 1.5)
    return (0.75 - 0.5 * f + 0.3 * glow ** 8, 0.85 - 0.4 * f + 0.2 * glow ** 8, 1.0)


def main():
    write_bmp("tex_picture.bmp", 256, 128, picture)
    write_bmp("tex_sky.bmp", 256, 128, sky)


if __name__ == "__main__":
    main()
