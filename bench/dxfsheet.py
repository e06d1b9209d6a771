"""Writes a rippled sheet of triangles for the DXF mesh benches: NAME.dxf, one DXF polygon mesh
(a POLYLINE with flag 16) of SIDE x SIDE vertices over the square x in [-4, 4], z in [6, 14],
and NAME.inc, the same sheet as one POV-Ray mesh2 whose triangles split each mesh quad from its
first corner, as the renderer fans it, with the surface's normals at the vertices (both sides
shade smoothly). The make_SCENE.py scripts beside it call write_sheet with their own sizes."""

import math
import os
import sys


def height(x, z):
    return 0.2 * math.sin(2 * x) * math.cos(1.5 * z) - 0.5


def normal(x, z):
    dx = 0.4 * math.cos(2 * x) * math.cos(1.5 * z)
    dz = -0.3 * math.sin(2 * x) * math.sin(1.5 * z)
    length = math.sqrt(dx * dx + 1 + dz * dz)
    return -dx / length, 1 / length, -dz / length


def write_sheet(folder, name, side, pigment, finish):
    """Writes NAME.dxf and NAME.inc into folder: side x side vertices, 2 (side - 1)² triangles;
    pigment and finish are the POV-Ray colour and finish blocks of the mesh2."""
    step = 8 / (side - 1)
    # The same printed numbers go to both files, so both programs meet the same corners.
    grid = []
    for i in range(side):
        x = -4 + step * i
        for j in range(side):
            z = 6 + step * j
            grid.append((f"{x:.6f}", f"{height(x, z):.6f}", f"{z:.6f}", normal(x, z)))

    with open(os.path.join(folder, name + ".dxf"), "w", encoding="ascii") as f:
        f.write(f"  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n16\n 71\n{side}\n 72\n{side}\n")
        f.writelines(f"  0\nVERTEX\n  8\n0\n 10\n{x}\n 20\n{y}\n 30\n{z}\n 70\n64\n" for x, y, z, _ in grid)
        f.write("  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n")

    with open(os.path.join(folder, name + ".inc"), "w", encoding="ascii") as f:
        f.write(f"mesh2 {{\n  vertex_vectors {{ {len(grid)},\n")
        f.writelines(f"    <{x}, {y}, {z}>,\n" for x, y, z, _ in grid)
        f.write(f"  }}\n  normal_vectors {{ {len(grid)},\n")
        f.writelines(f"    <{n[0]:.6f}, {n[1]:.6f}, {n[2]:.6f}>,\n" for *_, n in grid)
        quads = (side - 1) * (side - 1)
        f.write(f"  }}\n  face_indices {{ {2 * quads},\n")
        for i in range(side - 1):
            for j in range(side - 1):
                a, b = i * side + j, i * side + j + 1
                c, d = b + side, a + side
                f.write(f"    <{a}, {b}, {c}>, <{a}, {c}, {d}>,\n")
        f.write("  }\n")
        f.write(f"  pigment {{ {pigment} }}\n  finish {{ {finish} }}\n}}\n")


def main(name, side, pigment, finish, usage):
    """The command line of a make_SCENE.py: its one argument is the folder to write into."""
    if len(sys.argv) != 2:
        sys.exit(usage)
    write_sheet(sys.argv[1], name, side, pigment, finish)
