"""The net discharge through every cross-section x = const of a straight
channel along x: the surfaces and cells of a grid file written by letter H
(versions 0 to 3, with the point list) and the surface fluxes of `result`."""
import collections
import os


def read_grid(path):
    """Points (x, y, z), cell corner lists and surfaces (4 corners, 2 cells)."""
    words = iter(open(path).read().split())
    head = [int(next(words)) for _ in range(8)]
    cells, surfaces, points = head[1], head[2], head[7]
    xyz = [None] + [tuple(float(next(words)) for _ in range(3)) for _ in range(points)]
    corners = [None] + [[int(next(words)) for _ in range(20)][:8] for _ in range(cells)]
    faces = [None] + [[int(next(words)) for _ in range(6)] for _ in range(surfaces)]
    return xyz, corners, faces


def surface_fluxes(path):
    """The "F s flux" lines of a result file (kg/s, from Fcell1 to Fcell2)."""
    fluxes = {}
    for line in open(path):
        if line.startswith("F "):
            _, s, q = line.split()
            fluxes[int(s)] = float(q)
    return fluxes


def section_discharges(case):
    """{x: m3/s along +x} over the interior surfaces that lie in x = const."""
    xyz, corners, faces = read_grid(os.path.join(case, "unstruc"))
    fluxes = surface_fluxes(os.path.join(case, "result"))
    centre_x = [None] + [sum(xyz[p][0] for p in c) / 8 for c in corners[1:]]
    sections = collections.defaultdict(float)
    for s in range(1, len(faces)):
        *points, a, b = faces[s]
        if a <= 0 or b <= 0:
            continue
        xs = [xyz[p][0] for p in points]
        if max(xs) - min(xs) > 1e-6:
            continue
        sign = 1.0 if centre_x[b] > centre_x[a] else -1.0
        sections[round(xs[0], 3)] += sign * fluxes.get(s, 0.0) / 1000
    return dict(sorted(sections.items()))
