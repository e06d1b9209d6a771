#!/usr/bin/python3
"""Writes the three model files examples/models.ray loads, one of each format:

    /usr/bin/python3 examples/models/make_models.py [FOLDER]

gem.mode   a cut gem: an eight-sided crown and pavilion of flat facets, in the renderer's own
           polygon format
vase.dxf   a vase turned about the y axis, one polyface mesh of 23 x 32 quads sharing their
           vertices, its faces on the layer "Glaze" of colour 5 (blue); written by ezdxf (Debian
           python3-ezdxf) as R12
ball.vni   a ball of 8 x 16 quads split into triangles, with its normals and a colour at each
           vertex running from red at the bottom to yellow at the top
"""
import math
import os
import sys

import ezdxf

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def gem(path):
    sides = 8
    table, girdle, culet = 0.35, 0.5, -0.45
    top = [(0.3 * math.cos(2 * math.pi * k / sides), table, 0.3 * math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    mid = [(0.5 * math.cos(2 * math.pi * (k + 0.5) / sides), 0.0, 0.5 * math.sin(2 * math.pi * (k + 0.5) / sides))
           for k in range(sides)]
    corner = lambda p: "(%.5f, %.5f, %.5f)" % p
    lines = ["# a cut gem: the table, the crown's facets and the pavilion down to its point"]
    lines.append("p " + ", ".join(corner(p) for p in reversed(top)) + ";")
    for k in range(sides):
        a, b, m = top[k], top[(k + 1) % sides], mid[k]
        lines.append("p %s, %s, %s;" % (corner(a), corner(b), corner(m)))
        lines.append("p %s, %s, %s;" % (corner(m), corner(b), corner(mid[(k + 1) % sides])))
        lines.append("p %s, %s, %s;" % (corner(mid[(k + 1) % sides]), corner(m), corner((0, culet, 0))))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def vase(path):
    rows, columns = 24, 32
    doc = ezdxf.new("R12")
    doc.layers.add("Glaze", color=5)
    ring = []
    for i in range(rows):
        h = i / (rows - 1)
        r = 0.25 + 0.2 * math.sin(math.pi * (0.15 + 1.2 * h)) + 0.08 * h * h
        ring.append([(r * math.cos(2 * math.pi * j / columns), 1.4 * h, r * math.sin(2 * math.pi * j / columns))
                     for j in range(columns)])
    faces = [[ring[i][j], ring[i][(j + 1) % columns], ring[i + 1][(j + 1) % columns], ring[i + 1][j]]
             for i in range(rows - 1) for j in range(columns)]
    mesh = doc.modelspace().add_polyface(dxfattribs={"layer": "Glaze"})
    mesh.append_faces(faces, dxfattribs={"layer": "Glaze"})
    mesh.optimize()  # one vertex for each place, shared by the faces around it
    doc.saveas(path)


def ball(path):
    rings, segments = 8, 16
    vertices, normals, colours = [], [], []
    for i in range(rings + 1):
        polar = math.pi * i / rings
        for j in range(segments):
            a = 2 * math.pi * j / segments
            n = (math.sin(polar) * math.cos(a), -math.cos(polar), math.sin(polar) * math.sin(a))
            vertices.append(tuple(0.45 * c for c in n))
            normals.append(n)
            t = i / rings
            colours.append((0.9, 0.2 + 0.7 * t, 0.15))
    triangles = []
    for i in range(rings):
        for j in range(segments):
            a, b = i * segments + j, i * segments + (j + 1) % segments
            c, d = a + segments, b + segments
            triangles += [(a, c, b), (b, c, d)]
    table = lambda name, rows: "%s {\n number %d\n%s\n}" % (
        name, len(rows), "\n".join(" %.5f %.5f %.5f" % r for r in rows))
    shell = "\n".join("  { vertex %d %d %d normal %d %d %d rgb %d %d %d }" % (t + t + t) for t in triangles)
    with open(path, "w") as f:
        f.write("{\n# a ball with a colour at each vertex\n%s\n%s\n%s\nshell ball {\n number %d\n%s\n}\n}\n" % (
            table("vertex", vertices), table("normal", normals), table("rgb", colours), len(triangles), shell))


gem(os.path.join(folder, "gem.mode"))
vase(os.path.join(folder, "vase.dxf"))
ball(os.path.join(folder, "ball.vni"))
