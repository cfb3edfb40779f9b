#!/usr/bin/env python3
"""Seiches and still lakes in a closed basin over a matrix of free-surface
methods, layers, depths and directions.

A basin 40 m long in the direction of the swing and 20 m in the other, 2 x 20
columns of 2 m x 10 m (the same grid as the seiche tests, tests/surface/
seiche_main.cpp), W 1 40 (bed roughness (26/40)^6 = 0.075 m), k-epsilon, its
surface tilted 2 cm along the swing, is run under F 36 = 5, 6, 13 (with
F 175 1) and 14 on 1, 3 and 12 layers, 0.25, 1 and 4 m deep, the swing
across the channel (2 x 20 columns) and along it (20 x 2), for 2.2 periods
at STEPS time steps a period, each step given INNER inner iterations.
tests/seiche_run measures the basin's fundamental mode after every surface
update; this script prints one row a case:

- the period from the zero crossings against the period of the first mode
  in water of finite depth, T = 2 L / sqrt(g tanh(k h) / k), k = pi / L
  (one layer against the long wave's 2 L / sqrt(g h): a column of one cell
  has no vertical acceleration, hence no dispersion);
- the amplitude lost a period against what the bed friction takes:
  the quadratic law tau / rho = Cf |u| u with the Manning-Strickler
  coefficient M of W 1, Cf = g / (M^2 h^(1/3)), linearised by equal work
  over a period and over the basin (Lorentz's linearisation: for
  u = U sin(k x) cos(w t) the mean of |u|^3 is (4 / (3 pi))^2 U^3 against
  U^2 / 4 for u^2), which gives the linear friction r = 64 Cf U / (9 pi^2 h)
  with U = a sqrt(g / h) the long wave's velocity at the node for a mode of
  amplitude a; the energy then decays as exp(-r t) and the amplitude as
  exp(-r t / 2), so a period takes 1 - exp(-r T / 2). That is the steady
  friction of a boundary layer that fills the depth. A seiche's period is
  far shorter than h / u* (400 s at 1 m), so its bed layer is that of an
  oscillating flow, whose friction factor is far higher where the near-bed
  excursion A is a few roughness heights: Swart's fw (see
  wave_friction_loss_per_period) in Cf = fw / 2 gives the second figure.
  The damping is judged within a factor two of that range: above half the
  steady friction's and below twice the oscillating one's;
- whether the run warned of unconverged steps (such a row is listed, not
  judged), or was refused, with its reason.

With --lake the same basins start level and run one period: the row gives
the largest spread of the surface levels at any update (a lake at rest
keeps it within 0.1 mm).

usage: bench/seiche-matrix.py [--lake] [--jobs=N] [--steps=N] [--inner=N]
                              [--methods=5,6,13,14] [--layers=1,3,12]
                              [--depths=0.25,1,4] [--directions=across,along]
                              [--extra="LINE;LINE"]
--extra adds control lines to every case (later lines win).
Runs go to build/seiche-matrix/ (SEICHE_RUN= another measuring program than
build/release/tests/seiche_run).
"""
import concurrent.futures
import math
import os
import re
import subprocess
import sys

G = 9.81
LENGTH, BREADTH = 40.0, 20.0
STRICKLER = 40.0
TILT = 0.02


def dispersive_period(length, depth):
    """The period of a closed basin's first seiche in water of finite depth."""
    k = math.pi / length
    return 2 * length / math.sqrt(G * math.tanh(k * depth) / k)


def friction_loss_per_period(amplitude, depth, period, strickler=STRICKLER):
    """The share of a seiche's amplitude the linearised quadratic bed friction
    takes in one period (see the module's description)."""
    cf = G / (strickler**2 * depth ** (1 / 3))
    u = amplitude * math.sqrt(G / depth)
    r = 64 * cf * u / (9 * math.pi**2 * depth)
    return 1 - math.exp(-r * period / 2)


def wave_friction_loss_per_period(amplitude, depth, period, strickler=STRICKLER):
    """The same with the friction factor of an oscillating flow over a rough
    bed: Swart's (1974) fw = exp(5.213 (ks / A)^0.194 - 5.977), at most 0.3,
    with A = U T / (2 pi) the near-bed excursion and ks = (26 / M)^6 the
    run's bed roughness; Cf = fw / 2. It holds while the bed's boundary
    layer cannot grow through the depth in a period (T below h / u*)."""
    ks = (26 / strickler) ** 6
    u = amplitude * math.sqrt(G / depth)
    excursion = u * period / (2 * math.pi)
    fw = min(0.3, math.exp(5.213 * (ks / excursion) ** 0.194 - 5.977))
    r = 64 * (fw / 2) * u / (9 * math.pi**2 * depth)
    return 1 - math.exp(-r * period / 2)


# Hand values: 40 m, 1 m deep: k h = 0.0785, c^2 = 9.81 x 0.99795, T = 25.568 s;
# a 1 cm swing at 1 m: Cf = 0.00613, U = 0.0313 m/s, r = 1.38e-4 /s, 0.18 %.
assert abs(dispersive_period(40, 1) - 25.568) < 5e-3
assert abs(friction_loss_per_period(0.01, 1, 25.568) - 0.00176) < 2e-5
# The same swing: ks = 0.0754 m, A = 0.1275 m, fw = 0.281, r = 3.17e-3 /s, 3.97 %;
# 0.25 m deep, a 1 cm swing: A = 0.509 m, fw = 0.0927, r = 8.37e-3 /s, 19.25 %.
assert abs(wave_friction_loss_per_period(0.01, 1, 25.568) - 0.0397) < 2e-4
assert abs(wave_friction_loss_per_period(0.01, 0.25, 51.087) - 0.1925) < 1e-3


def options():
    o = {"lake": False, "jobs": 2, "steps": 100, "inner": 60, "methods": "5,6,13,14", "layers": "1,3,12",
         "depths": "0.25,1,4", "directions": "across,along", "extra": ""}
    for a in sys.argv[1:]:
        key, _, value = a[2:].partition("=")
        if key not in o or not a.startswith("--"):
            sys.exit(__doc__)
        o[key] = True if key == "lake" else value
    return o


def run_case(root, measure, lake, extra, method, layers, depth, direction, steps_per_period, inner):
    along = direction == "along"
    period = dispersive_period(LENGTH, depth)
    dt = period / steps_per_period
    # A column of one cell carries no vertical acceleration, hence no
    # dispersion: its reference is the long wave's period.
    expected = period if layers > 1 else 2 * LENGTH / math.sqrt(G * depth)
    steps = int(math.ceil((1.0 if lake else 2.2) * steps_per_period))
    name = f"{'lake' if lake else 'seiche'}-{method}-{layers}-{depth:g}-{direction}-{steps_per_period}-{inner}"
    name += "-" + re.sub(r"[^A-Za-z0-9.]+", "-", extra) if extra else ""
    work = os.path.join(root, "build", "seiche-matrix")
    os.makedirs(work, exist_ok=True)
    tilt = [] if lake else [f"--tilt-along={TILT}" if along else f"--tilt={TILT}"]
    shape = ["40", "20", f"{depth:g}", "20", "2"] if along else ["20", "40", f"{depth:g}", "2", "20"]
    lines = [f"W 1 {STRICKLER:g} 1 1", "F 24 0", "F 94 0.001 0.01", f"F 36 {method}", "F 175 1",
             f"F 33 {dt:.6g} {inner}", "F 105 1", f"K 1 {steps} 50000", "K 4 1 1 1 50 1 1", "F 168 3",
             "K 5 0 0 0 10 0 0", "F 206 1", "F 200 2 1 1 100 100", "F 2 UW"] + [
                 line for line in extra.split(";") if line]
    subprocess.run(["rm", "-rf", os.path.join(work, name)], check=True)
    subprocess.run([sys.executable, os.path.join(root, "scripts", "make-channel.py"), "--flat", *tilt, name,
                    *shape, str(layers), "1e-20", *lines], cwd=work, check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    out = subprocess.run([measure, "measure", name] + (["along"] if along else []), cwd=work, env=env,
                         capture_output=True, text=True).stdout
    log = open(os.path.join(work, name, "rezizo.mpi1"), errors="replace").read()
    row = {"method": method, "layers": layers, "depth": depth, "direction": direction, "dt": dt, "steps": steps,
           "expected": expected}
    error = re.search(r"^Error[^\n]*", log, re.M)
    unconverged = re.search(r"Warning: (\d+) of the (\d+) time steps did not converge", log)
    m = re.search(r"period ([-\d.]+) s .* amplitude lost ([-\d.]+) % a period, first amplitude ([-\d.eE+]+) m"
                  r".*largest spread ([-\d.eE+]+) m", out)
    row["error"] = error.group(0)[:58] + " ..." if error else ""
    row["unconverged"] = f"{unconverged.group(1)}/{unconverged.group(2)}" if unconverged else ""
    if m:
        row["period"], row["loss"] = float(m.group(1)), float(m.group(2)) / 100
        row["amplitude"], row["spread"] = abs(float(m.group(3))), float(m.group(4))
    return row


def verdict(row, lake):
    if row["error"]:
        return "refused: " + row["error"]
    if "period" not in row:
        return "no result"
    if lake:
        return ("level" if row["spread"] <= 1e-4 else "NOT LEVEL") + (
            f"; unconverged steps {row['unconverged']}" if row["unconverged"] else "")
    if row["unconverged"]:
        return f"unconverged steps {row['unconverged']}, not judged"
    period_ok = row["period"] > 0 and abs(row["period"] / row["expected"] - 1) <= 0.01
    damping_ok = row["friction"] / 2 <= row["loss"] <= 2 * row["wave_friction"]
    return ("period ok" if period_ok else "PERIOD OFF") + ", " + (
        "damping ok" if damping_ok else "DAMPING OFF")


def main():
    o = options()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    measure = os.environ.get("SEICHE_RUN", os.path.join(root, "build", "release", "tests", "seiche_run"))
    cases = [(int(m), int(k), float(h), d) for m in o["methods"].split(",") for k in o["layers"].split(",")
             for h in o["depths"].split(",") for d in o["directions"].split(",")]
    with concurrent.futures.ThreadPoolExecutor(int(o["jobs"])) as pool:
        rows = list(pool.map(lambda c: run_case(root, measure, o["lake"], o["extra"], *c, int(o["steps"]), int(o["inner"])),
                             cases))
    if o["lake"]:
        print("| F 36 | layers | depth | direction | dt | largest level spread | verdict |")
        print("|---|---|---|---|---|---|---|")
    else:
        print("| F 36 | layers | depth | direction | dt | period (against T) | lost a period | friction's, steady "
              "/ oscillating | verdict |")
        print("|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        head = f"| {r['method']} | {r['layers']} | {r['depth']:g} m | {r['direction']} | {r['dt']:.3g} s |"
        if o["lake"]:
            spread = f"{1000 * r['spread']:.2e} mm" if "spread" in r else "-"
            print(f"{head} {spread} | {verdict(r, True)} |")
            continue
        if "period" in r and r["period"] > 0:
            r["friction"] = friction_loss_per_period(r["amplitude"], r["depth"], r["expected"])
            r["wave_friction"] = wave_friction_loss_per_period(r["amplitude"], r["depth"], r["expected"])
            print(f"{head} {r['period']:.3f} s ({100 * (r['period'] / r['expected'] - 1):+.2f} % of "
                  f"{r['expected']:.3f}) | {100 * r['loss']:.2f} % | {100 * r['friction']:.2f} / "
                  f"{100 * r['wave_friction']:.2f} % | "
                  f"{verdict(r, False)} |")
        else:
            print(f"{head} - | - | - | {verdict(r, False)} |")


if __name__ == "__main__":
    main()
