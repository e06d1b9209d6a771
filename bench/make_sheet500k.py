#!/usr/bin/env python3
"""Writes the 500 000-triangle sheet of the sheet500k bench into a folder: sheet500k.dxf, one DXF
polygon mesh of 501 x 501 vertices, and sheet500k.inc, the same sheet as one POV-Ray mesh2
(dxfsheet.py says how).
Usage: make_sheet500k.py FOLDER"""

from dxfsheet import main

SIDE = 501  # vertices along each side: 500 x 500 quads, 500 000 triangles

if __name__ == "__main__":
    main("sheet500k", SIDE, "color rgb <0.5, 0.75, 0.6>", "specular 0.8 reflection 0.5", __doc__.splitlines()[-1])
