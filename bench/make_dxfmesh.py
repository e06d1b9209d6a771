#!/usr/bin/env python3
"""Writes the million-triangle sheet of the dxfmesh bench into a folder: dxfmesh.dxf, one DXF
polygon mesh (a POLYLINE with flag 16) of 708 x 708 vertices, and dxfmesh.inc, the same sheet as
one POV-Ray mesh2 whose triangles split each mesh quad from its first corner, as the renderer fans
it, with the surface's normals at the vertices (both sides shade smoothly).
Usage: make_dxfmesh.py FOLDER"""

import math
import os
import sys

SIDE = 708  # vertices along each side: 707 x 707 quads, 999 698 triangles


def height(x, z):
    return 0.2 * math.sin(2 * x) * math.cos(1.5 * z) - 0.5


def normal(x, z):
    dx = 0.4 * math.cos(2 * x) * math.cos(1.5 * z)
    dz = -0.3 * math.sin(2 * x) * math.sin(1.5 * z)
    length = math.sqrt(dx * dx + 1 + dz * dz)
    return -dx / length, 1 / length, -dz / length


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[-1])
    folder = sys.argv[1]
    step = 8 / (SIDE - 1)
    # The same printed numbers go to both files, so both programs meet the same corners.
    grid = []
    for i in range(SIDE):
        x = -4 + step * i
        for j in range(SIDE):
            z = 6 + step * j
            grid.append((f"{x:.6f}", f"{height(x, z):.6f}", f"{z:.6f}", normal(x, z)))

    with open(os.path.join(folder, "dxfmesh.dxf"), "w", encoding="ascii") as f:
        f.write(f"  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n16\n 71\n{SIDE}\n 72\n{SIDE}\n")
        f.writelines(f"  0\nVERTEX\n  8\n0\n 10\n{x}\n 20\n{y}\n 30\n{z}\n 70\n64\n" for x, y, z, _ in grid)
        f.write("  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n")

    with open(os.path.join(folder, "dxfmesh.inc"), "w", encoding="ascii") as f:
        f.write(f"mesh2 {{\n  vertex_vectors {{ {len(grid)},\n")
        f.writelines(f"    <{x}, {y}, {z}>,\n" for x, y, z, _ in grid)
        f.write(f"  }}\n  normal_vectors {{ {len(grid)},\n")
        f.writelines(f"    <{n[0]:.6f}, {n[1]:.6f}, {n[2]:.6f}>,\n" for *_, n in grid)
        quads = (SIDE - 1) * (SIDE - 1)
        f.write(f"  }}\n  face_indices {{ {2 * quads},\n")
        for i in range(SIDE - 1):
            for j in range(SIDE - 1):
                a, b = i * SIDE + j, i * SIDE + j + 1
                c, d = b + SIDE, a + SIDE
                f.write(f"    <{a}, {b}, {c}>, <{a}, {c}, {d}>,\n")
        f.write("  }\n")
        f.write("  pigment { color rgb <0.7, 0.5, 0.8> }\n  finish { specular 0.8 reflection 0.5 }\n}\n")


if __name__ == "__main__":
    main()
