#!/usr/bin/env python3
"""Writes the million-triangle sheet of the dxfmesh bench into a folder: dxfmesh.dxf, one DXF
polygon mesh of 708 x 708 vertices, and dxfmesh.inc, the same sheet as one POV-Ray mesh2
(dxfsheet.py says how).
Usage: make_dxfmesh.py FOLDER"""

from dxfsheet import main

SIDE = 708  # vertices along each side: 707 x 707 quads, 999 698 triangles

if __name__ == "__main__":
    main("dxfmesh", SIDE, "color rgb <0.7, 0.5, 0.8>", "specular 0.8 reflection 0.5", __doc__.splitlines()[-1])
