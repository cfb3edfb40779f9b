#!/usr/bin/env python3
"""Suspended sand carried by a rising or falling wave keeps its mass.

usage: wave_sand.py SOURCE_DIR ENGINE WORK_DIR [MPIEXEC]

A flat channel 100 m x 10 m, 1 m deep, 20 x 4 columns of 5 layers, carries
10 m3/s under a fixed surface; then 10 steps of 2 s of the sediment loop
(F 37 2, sand of 0.4 and 0.2 mm over an erodible bed, 0.0003 of each in
the inflow) with the surface moved at every step by the column volume
balance (F 105 1, and the rising wave again with the default F 105 10: an
update every 10 steps, the water of the steps between stored), the inflow
raised to 15 m3/s or lowered to 5 over the first 2 s and the outflow held
at 10. The grid must hold the water the groups brought less what they
took, plus what the eroded bed gave up, within 1e-4 of the net inflow;
each size's suspended sand, counted from the
written files (con2res.new on unstruc), must be the log's, and its Defect
(inflow less outflow, suspension change and bed change) within 0.01 % of
the balance's terms. Before, the sand of the water the surface stored in a
step was left out when the grid was rebuilt at the moved levels: +0.45 %
and +0.66 % of the terms under the rising wave, -0.59 % and -0.92 % under
the falling one; then the outflow cells' books let out the sand of the
water their rising surface kept: -0.016 % and -0.028 %, growing with each
step (now below 1e-9 %). Under F 105 10 each step's flow solution emptied
the columns' stores: the grid kept 12.8 of the 102.8 m3.

With MPIEXEC the channel is a chain of two blocks (F 308, one process
each, sharing the column from 45 to 50 m) that share the timei file: the
second block has no inflow faces, and the C records' concentrations are
those of the first block's inflow (they refused the file, -8). The chain's
own balance (each column once) then holds the water and each size's
Defect within the same limits.

The run's own water account (the levels, with the volume the bed rose by,
against the groups' discharges) must agree within 1e-4 of the net inflow
at the end; the sediment loop had none.

In one block the sand must also go where the water goes: the same rising
wave over a bed held in place (F 41 0, and sand that neither settles nor is
picked up), the water starting at the inflow's concentration (a con2res
file read by letter O), must keep every cell at that concentration within
1e-6. Before, the rebuilt grid left the sand where it was while the surface
update moved water between columns (cells 4.8 % apart under F 105 1), and
under F 105 10 the sand of the water stored between updates was spread
over the whole reach (10.6 %).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "surface"))
from window_wave import read_grid  # noqa: E402

STEPS, STEP = 10, 2.0
SAND = ["G 1 23 7 7 2", "N 0 1 0.5", "N 0 2 0.5", "S 1 0.0004 0.05", "S 2 0.0002 0.025", "F 37 2", "F 4 0 100 0",
        "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E"]
FAILED = []
MPIEXEC = None
# The grid files of the blocks and the x from which each counts its cells:
# the second block of a chain leaves the column it shares to the first.
BLOCKS = {False: [("", -1.0)], True: [(".mpi1", -1.0), (".mpi2", 50.0)]}


def check(ok, text):
    print(("ok    " if ok else "FAIL  ") + text)
    if not ok:
        FAILED.append(text)


def run(engine, case):
    command = [MPIEXEC, "-n", "2", engine] if MPIEXEC else [engine]
    return subprocess.run(command, cwd=case, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, OMP_NUM_THREADS="1")).returncode


def cell_volumes(path, start=-1.0):
    """The volumes of the cells whose centre lies beyond x = start."""
    xyz, corners = read_grid(path)
    volumes = []
    for c in corners:
        p = [xyz[n] for n in c]
        if sum(q[0] for q in p[:4]) / 4 < start:
            continue
        area = 0.5 * abs((p[0][0] - p[2][0]) * (p[1][1] - p[3][1]) - (p[1][0] - p[3][0]) * (p[0][1] - p[2][1]))
        volumes.append(area * sum(p[m + 4][2] - p[m][2] for m in range(4)) / 4)
    return volumes


def chain_checks(case, name, net):
    """The chain's water and sand, each column once, from the first log."""
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    water = sum(sum(cell_volumes(os.path.join(case, "unstruc" + suffix), start))
                for suffix, start in BLOCKS[True]) - 1000
    bed = float(re.findall(r"^Bed balance of the chain \(each column once\): grid (\S+) m3", log, re.M)[-1])
    check(abs(water - (net - bed)) <= 1e-4 * abs(net),
          f"{name}: the chain's grid gained {water:.4f} m3 of {net - bed:.4f} (net inflow {net:g}, bed {-bed:.4f})")
    table = log[log.rindex("Continuity of the chain"):].splitlines()[2:2 + 2]
    check(len(table) == 2 and all(re.match(r"\s+\d+ ", row) for row in table),
          f"{name}: the chain's table gives both sizes")
    for size, row in enumerate(table, 1):
        v = [float(x) for x in row.split()]
        inflow_kg, outflow_kg, bedlayer, defect, percent = v[1], v[2], v[5], v[6], v[7]
        check(inflow_kg > 0 and abs(percent) < 0.01, f"{name}: size {size}: in {inflow_kg:g} kg, out {outflow_kg:g} "
              f"kg, bed layers {bedlayer:g} kg: Defect {defect:.6f} kg ({percent:.6f} % of the terms, below 0.01 %)")
    check("the sand is not conserved" not in log, f"{name}: no warning of lost sand")


def wave(engine, work, steady, method, inflow, interval):
    name = f"F36-{method}-to-{inflow:g}-every-{interval}"
    case = os.path.join(work, name)
    os.makedirs(case)
    for f in os.listdir(steady):
        if f.startswith(("control", "unstruc", "result")):
            shutil.copy(os.path.join(steady, f), case)
    path = os.path.join(case, "control")
    with open(path) as f:
        lines = [line for line in f.read().splitlines() if not line.startswith(("F 2 ", "K 1 ", "G 1 ", "N 0 "))]
    lines += ["F 2 URSFMH", f"K 1 {STEPS}", f"F 33 {STEP:g} 60", f"F 36 {method}", f"F 105 {interval}"] + SAND
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(case, "timei"), "w") as f:
        for t, q in ((0, 10), (STEP, inflow), (100000, inflow)):
            f.write(f"N {t} {STEP:g} {q:g} 10 0 0 0 0 0 0 0\nC {t} 0.0003 0.0003\n")
    status = run(engine, case)
    check(status == 1, f"{name}: status {status}")
    if status != 1:
        return
    net = (inflow - 10) * STEPS * STEP
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        account = re.findall(r"^Water account at the end.*: ([-+][0-9.]+) m3 apart", f.read(), re.M)
    check(len(account) == 1 and abs(float(account[0])) <= 1e-4 * abs(net),
          f"{name}: the run's water account at the end: {account[0] if account else 'none'} m3 apart")
    if MPIEXEC:
        chain_checks(case, name, net)
        return
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    volumes = cell_volumes(os.path.join(case, "unstruc"))

    # The water: the net inflow (each step takes the discharges of its end)
    # and the volume the eroded bed gave up.
    bed = float(re.findall(r"^Bed balance: grid (\S+) m3", log, re.M)[-1])
    water = sum(volumes) - 1000
    check(abs(water - (net - bed)) <= 1e-4 * abs(net),
          f"{name}: the grid gained {water:.4f} m3 of {net - bed:.4f} (net inflow {net:g}, bed {-bed:.4f})")

    with open(os.path.join(case, "con2res.new")) as f:
        rows = [line.split() for line in f][1:]
    # The last table's rows, the warnings between them left out.
    table = []
    for line in log[log.rindex("Size  Inflow (kg)"):].splitlines()[1:]:
        if line.startswith("Bed balance"):
            break
        if re.match(r"\s+\d+ ", line):
            table.append(line)
    check(len(table) == 2, f"{name}: the log's last table gives both sizes")
    for size, row in enumerate(table, 1):
        v = [float(x) for x in row.split()]
        inflow_kg, outflow_kg, suspension, bedlayer, defect, percent = v[1], v[2], v[4], v[5], v[7], v[9]
        counted = sum(2650 * float(r[size]) * x for r, x in zip(rows, volumes))
        check(abs(counted - suspension) <= 1e-5 * suspension,
              f"{name}: size {size}: the files hold {counted:.3f} kg, the log {suspension:.3f} kg")
        check(abs(percent) < 0.01, f"{name}: size {size}: in {inflow_kg:g} kg, out {outflow_kg:g} kg, bed layers "
              f"{bedlayer:g} kg: Defect {defect:.6f} kg ({percent:.6f} % of the terms, below 0.01 %)")
    check("the sand is not conserved" not in log, f"{name}: no warning of lost sand")


def uniform(engine, work, steady, interval):
    """A uniform concentration in a rising wave over a held bed."""
    name = f"uniform-every-{interval}"
    case = os.path.join(work, name)
    os.makedirs(case)
    for f in os.listdir(steady):
        if f.startswith(("control", "unstruc", "result")):
            shutil.copy(os.path.join(steady, f), case)
    path = os.path.join(case, "control")
    with open(path) as f:
        lines = [line for line in f.read().splitlines() if not line.startswith(("F 2 ", "K 1 ", "G 1 ", "N 0 "))]
    lines += ["F 2 UROSFMH", f"K 1 {STEPS}", f"F 33 {STEP:g} 60", "F 36 5", f"F 105 {interval}", "G 1 23 7 7 1",
              "N 0 1 1", "S 1 0.0004 0", "F 41 0", "F 37 2", "F 4 0 100 0", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(case, "timei"), "w") as f:
        for t, q in ((0, 10), (STEP, 15), (100000, 15)):
            f.write(f"N {t} {STEP:g} {q:g} 10 0 0 0 0 0 0 0\nC {t} 0.0003\n")
    with open(os.path.join(case, "unstruc")) as f:
        cells = int(f.readline().split()[1])
    with open(os.path.join(case, "con2res"), "w") as f:
        f.write(f"{cells} 1\n" + "0.0003 0.0003\n" * cells)
    status = run(engine, case)
    check(status == 1, f"{name}: status {status}")
    if status != 1:
        return
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    bed = float(re.findall(r"^Bed balance: grid (\S+) m3", log, re.M)[-1])
    check(bed == 0, f"{name}: the bed held ({bed:g} m3)")
    with open(os.path.join(case, "con2res.new")) as f:
        values = [float(r.split()[1]) for r in list(f)[1:] if len(r.split()) == 2]
    apart = max(abs(v / 0.0003 - 1) for v in values) if values else 1
    check(len(values) == cells and apart <= 1e-6,
          f"{name}: {len(values)} cells between {min(values):.7g} and {max(values):.7g}: {apart:.2e} apart")


def main():
    global MPIEXEC
    source, engine, work = sys.argv[1:4]
    MPIEXEC = sys.argv[4] if len(sys.argv) > 4 else None
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    steady = os.path.join(work, "steady")
    lines = ["F 2 UWMH", "K 1 5000", "F 94 0.001 0.01", "K 4 1 1 1 50 1 1"]
    blocks = [([], "100", "20")] if not MPIEXEC else [(["--name=unstruc.mpi1"], "50", "10"),
                                                      (["--x0=45", "--name=unstruc.mpi2"], "55", "11")]
    for options, length, columns in blocks:
        extra = ["F 308 1"] if MPIEXEC else []
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat"] + options +
                       [steady, length, "10", "1", columns, "4", "5", "10"] + lines + extra,
                       check=True, stdout=subprocess.DEVNULL)
    status = run(engine, steady)
    check(status == 1, f"the steady flow: status {status}")
    if status == 1:
        for method, inflow, interval in ((5, 15, 1), (5, 5, 1), (6, 15, 1), (5, 15, 10)):
            wave(engine, work, steady, method, inflow, interval)
        if not MPIEXEC:
            for interval in (1, 10):
                uniform(engine, work, steady, interval)
    sys.exit(1 if FAILED else 0)


if __name__ == "__main__":
    main()
