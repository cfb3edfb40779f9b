#!/usr/bin/env python3
"""Writes the grid engined2 ran on (DIR/unstruc, as a run rewrites it) as a
Gmsh 2.2 mesh for OpenFOAM's gmshToFoam, so that simpleFoam can run on the
very cells engined2 used.

usage: unstruc_to_gmsh.py DIR LENGTH WIDTH TOP OUT.msh

The grid is a straight channel from x = 0 to LENGTH and y = 0 to WIDTH
under a fixed surface at z = TOP. Its boundary faces (those of one cell
only) become the patches "inlet" (x = 0), "outlet" (x = LENGTH),
"surface" (z = TOP), "sides" (y = 0 or WIDTH) and "bed" (all others,
the faces of a step in the bed among them). Points that lie at the same
place are merged: the grid may number a point twice where the layer count
changes, and two numbers would leave the cells on either side unjoined.
"""
import sys

# Hexahedron corners as the grid lists them (bottom 0-3, top 4-7): the six faces.
FACES = ((0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7))
PATCHES = ("inlet", "outlet", "bed", "surface", "sides")
FLUID = len(PATCHES) + 1
TOLERANCE = 1e-6


def read_grid(path):
    with open(path) as f:
        lines = f.read().splitlines()
    header = lines[0].split()
    if len(header) < 8 or header[0] != "3":
        sys.exit(f"unstruc_to_gmsh: {path} is not a grid a run has written (first value 3)")
    cells, points = int(header[1]), int(header[7])
    if len(lines) < 1 + points + cells:
        sys.exit(f"unstruc_to_gmsh: {path} is shorter than its {points} points and {cells} cells")
    xyz = [tuple(float(v) for v in line.split()[:3]) for line in lines[1:1 + points]]
    merged, number = {}, {}
    for n, p in enumerate(xyz, start=1):
        number[n] = merged.setdefault(tuple(round(v, 9) for v in p), n)
    hexes = [[number[int(p)] for p in line.split()[:8]] for line in lines[1 + points:1 + points + cells]]
    return xyz, hexes


def boundary_faces(xyz, hexes, length, width, top):
    """(patch number, corner points) of each face that belongs to one cell."""
    seen = {}
    for cell in hexes:
        for face in FACES:
            corners = tuple(cell[i] for i in face)
            seen.setdefault(tuple(sorted(corners)), []).append(corners)
    found = []
    for shared in seen.values():
        if len(shared) != 1:
            continue
        x, y, z = (sum(xyz[p - 1][m] for p in shared[0]) / 4 for m in range(3))
        if x < TOLERANCE:
            patch = "inlet"
        elif x > length - TOLERANCE:
            patch = "outlet"
        elif z > top - TOLERANCE:
            patch = "surface"
        elif y < TOLERANCE or y > width - TOLERANCE:
            patch = "sides"
        else:
            patch = "bed"
        found.append((PATCHES.index(patch) + 1, shared[0]))
    return found


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    work, out = sys.argv[1], sys.argv[5]
    length, width, top = (float(v) for v in sys.argv[2:5])
    xyz, hexes = read_grid(f"{work}/unstruc")
    faces = boundary_faces(xyz, hexes, length, width, top)
    with open(out, "w") as f:
        f.write("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n")
        f.write(f"$PhysicalNames\n{len(PATCHES) + 1}\n")
        for n, name in enumerate(PATCHES, start=1):
            f.write(f'2 {n} "{name}"\n')
        f.write(f'3 {FLUID} "fluid"\n$EndPhysicalNames\n')
        f.write(f"$Nodes\n{len(xyz)}\n")
        for n, (x, y, z) in enumerate(xyz, start=1):
            f.write(f"{n} {x:.12g} {y:.12g} {z:.12g}\n")
        f.write(f"$EndNodes\n$Elements\n{len(faces) + len(hexes)}\n")
        element = 0
        for patch, corners in faces:
            element += 1
            f.write(f"{element} 3 2 {patch} {patch} {' '.join(map(str, corners))}\n")
        for cell in hexes:
            element += 1
            f.write(f"{element} 5 2 {FLUID} {FLUID} {' '.join(map(str, cell))}\n")
        f.write("$EndElements\n")


if __name__ == "__main__":
    main()
