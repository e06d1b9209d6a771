#!/usr/bin/env python3
"""Writes the small R12 drawings the DXF reader's tests read, with ezdxf (python3-ezdxf).

    python3 tests/data/models/make_dxf.py [FOLDER]

ezdxf_faces.dxf: two layers with colours, a 3DFACE on each and one on the default layer.
ezdxf_mesh.dxf: a 3 x 4 polygon mesh (POLYLINE flags 16), and a polyface mesh of a unit cube
whose faces lie on the layer "Cube".
"""
import os
import sys

import ezdxf

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

doc = ezdxf.new("R12")
doc.layers.add("Red", color=1)
doc.layers.add("Grey", color=252)
msp = doc.modelspace()
msp.add_3dface([(0, 0, 5), (1, 0, 5), (1, 1, 5), (0, 1, 5)], dxfattribs={"layer": "Red"})
msp.add_3dface([(0, 0, 6), (2, 0, 6), (2, 2, 6), (2, 2, 6)], dxfattribs={"layer": "Grey"})
msp.add_3dface([(-1, -1, 7), (1, -1, 7), (0, 1, 7), (-1, 1, 7)])
doc.saveas(os.path.join(folder, "ezdxf_faces.dxf"))

doc = ezdxf.new("R12")
doc.layers.add("Cube", color=3)
msp = doc.modelspace()
mesh = msp.add_polymesh(size=(3, 4))
for i in range(3):
    for j in range(4):
        mesh.set_mesh_vertex((i, j), (float(j), float(i), 10.0 + i * j))
cube = msp.add_polyface(dxfattribs={"layer": "Cube"})
corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
for face in [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]:
    cube.append_face([corners[k] for k in face])
doc.saveas(os.path.join(folder, "ezdxf_mesh.dxf"))
