#!/usr/bin/env python3
"""A block 4 m x 4 m and 10 m high of 1 m cells, computed by letter N with
F 248 1 (the stiffness form) under its own weight, written by letter M:
held by the bed and kept from moving sideways by its own breadth, it must
carry the weight above each point, gamma x depth, with a horizontal stress
nu times it (ParaView3U.vtk's field of letter T), a yield ratio
(1 - nu) / (1 + nu) (letter G) and a settlement at its top of
gamma z (H - z / 2) (1 - nu^2) / E at the top cells' centres z (result);
every value finite, at the Poisson ratio's bound of 0.5 too. Under Lame's
law (F 259 4) the same block carries the same weight, with the horizontal
stress, yield ratio and settlement of a body held from moving sideways.

usage: elastic_block.py ROOT ENGINE WORKDIR"""
import math
import os
import shutil
import subprocess
import sys

GAMMA, HEIGHT, E = 9810.0, 10.0, 6.5e7


def fields(path):
    lines = open(path).read().split("\n")
    start = next(n for n, line in enumerate(lines) if line.startswith("POINTS"))
    count = int(lines[start].split()[1])
    values, n = [], start + 1
    while len(values) < 3 * count:
        values += [float(x) for x in lines[n].split()]
        n += 1
    points = [values[3 * j:3 * j + 3] for j in range(count)]
    out = {}
    for n, line in enumerate(lines):
        if line.startswith("SCALARS"):
            v, m = [], n + 2
            while len(v) < count:
                v += [float(x) for x in lines[m].split()]
                m += 1
            out[line.split()[1]] = v
    return points, out


def check(root, engine, work, nu, form=9):
    """Form 9 (stiffness): horizontal stress nu times the vertical one, the
    settlement of E / (1 - nu^2). Form 4 (Lame's law): the body held from
    moving sideways, horizontal stress nu / (1 - nu) times the vertical one,
    yield ratio 1 - 2 nu, the settlement of the confined modulus
    E (1 - nu) / ((1 + nu) (1 - 2 nu)): together the vertical stress
    gamma (H - z), the weight above."""
    directory = os.path.join(work, f"nu-{nu:g}-form-{form}")
    shutil.rmtree(directory, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(root, "scripts", "make-channel.py"), "--flat", directory, "4", "4",
                    str(HEIGHT), "4", "4", "10", "1", "F 2 UNM", "F 248 1", "K 1 200", f"F 247 {E:g} {nu:g}",
                    "F 329 1 1 0 0 1 1 1", "G 24 2 T 0 0 G 0 0", f"F 259 {form}"], check=True, stdout=subprocess.DEVNULL)
    status = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    fails = []
    if status != 1:
        return [f"nu {nu}: status {status}"]
    points, f = fields(os.path.join(directory, "ParaView3U.vtk"))
    horizontal, ratio = f["Horizontal_normal_stress_(Pa)"], f["Yield_ratio"]
    if not all(math.isfinite(x) for v in f.values() for x in v):
        fails.append(f"nu {nu}: a field of ParaView3U.vtk is not finite")
    for j, (x, y, z) in enumerate(points):
        # The points of the middle line between its bottom and top cells,
        # whose gradients are one-sided.
        if abs(x - 2) > 1e-6 or abs(y - 2) > 1e-6 or not 0.5 < z < HEIGHT - 1.5:
            continue
        due = -nu / (1 - nu if form == 4 else 1) * GAMMA * (HEIGHT - z)
        if abs(horizontal[j] - due) > 1e-3 * GAMMA * (HEIGHT - z) + 1e-6:
            fails.append(f"nu {nu}: horizontal stress {horizontal[j]:.1f} Pa at z = {z:g} m, {due:.1f} Pa due")
        due_ratio = 1 - 2 * nu if form == 4 else (1 - nu) / (1 + nu)
        if abs(ratio[j] - due_ratio) > 1e-4:
            fails.append(f"nu {nu}: yield ratio {ratio[j]:.4f} at z = {z:g} m, {due_ratio:.4f} due")
    w = [float(line.split()[4]) for line in open(os.path.join(directory, "result")) if line.startswith("C ")]
    if not all(math.isfinite(x) for x in w):
        fails.append(f"nu {nu}: a displacement of result is not finite")
    z = HEIGHT - 0.5
    modulus = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu)) if form == 4 else E / (1 - nu * nu)
    settlement = GAMMA * z * (HEIGHT - z / 2) / modulus
    if abs(-min(w) - settlement) > 0.01 * settlement:
        fails.append(f"nu {nu}: top settlement {-min(w):.4e} m, {settlement:.4e} m due")
    print(f"nu {nu}, form {form}: top settlement {-min(w):.5e} m of {settlement:.5e} m")
    return fails


def main():
    root, engine, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    fails = [m for nu in (0.4, 0.5) for m in check(root, engine, os.path.abspath(work), nu)]
    fails += check(root, engine, os.path.abspath(work), 0.25, 4)
    for m in fails:
        print(m)
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
