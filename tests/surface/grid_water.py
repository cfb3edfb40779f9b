"""The water a grid holds, from the grid points of a koordina.t file."""


def read_levels(path):
    """{(i, j): (x, y, bed, water)} of every grid point of a koordina.t."""
    levels = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) >= 6:
                levels[(int(w[0]), int(w[1]))] = (float(w[2]), float(w[3]), float(w[4]), float(w[5]))
    return levels


def water(levels):
    """Plan area times mean corner depth over the columns (the file holds one
    line more each way than the grid has)."""
    ni = max(i for i, _ in levels) - 1
    nj = max(j for _, j in levels) - 1
    total = 0.0
    for i in range(1, ni):
        for j in range(1, nj):
            c = [levels[(i, j)], levels[(i + 1, j)], levels[(i + 1, j + 1)], levels[(i, j + 1)]]
            area = 0.5 * abs(sum(c[k][0] * c[(k + 1) % 4][1] - c[(k + 1) % 4][0] * c[k][1] for k in range(4)))
            total += area * sum(p[3] - p[2] for p in c) / 4
    return total
