#!/usr/bin/env python3
"""Writes the control and unstruc files of a straight rectangular channel
with a flat or sloping bed: ni x nj columns of nk layers, inflow through the
first and outflow through the last cross-section (F 314 end groups).

usage: make-channel.py [--x0=X] [--name=FILE] [--slope=S] [--flat] [--bump=H] [--survey=H] [--widen=F]
                       [--tilt=H] [--tilt-along=H] [--bend=R] [--sizes=N] [--step=H@X] [--compound=W,H] DIR LENGTH WIDTH DEPTH NI NJ NK DISCHARGE
                       [extra control lines...]

--x0 moves the channel to begin at x = X, --name writes the grid to FILE in
place of unstruc (unstruc.mpi1, unstruc.mpi2 ... for the processes of a
chain, each holding its part of the channel). --slope lowers the bed by S
metres per metre along x from 0 m at x = 0, the water surface parallel to
it at DEPTH above the bed, or with --flat level at DEPTH. --bump raises the
bed by up to H metres in a smooth hump over the middle third of the
length, highest across the centreline (with --flat the water stays level
over it). --survey gives the bed the shape of a surveyed river bed under a
surface that follows only the slope: a trough up to H metres deep off the
centre, a bank rising H/2 along the far side, and an irregularity of a
tenth of H from point to point (the same at a point that two blocks of a
chain share when --x0 is a whole number of columns). --widen makes the
channel F times as wide at its outlet as at its inlet, widening evenly
along its length. --tilt tilts the starting water surface across the
channel by H metres in all, rising evenly from the first grid line across
(j = 0) to the last; --tilt-along likewise along it, from the first
cross-section (i = 0) to the last. --bend
turns the channel by 90 degrees towards its j = 0 bank on a centreline
of radius R metres in the middle of its length, with straight reaches of
equal length before and after the bend; LENGTH and the slope are measured
along the centreline, and the columns along it are of equal length there.
--sizes gives the bed N sediment sizes (G 1's fourth value, default 1) of
equal fractions (N 0 lines), unless the extra control lines give the
fractions with N data sets of their own. --step drops the bed by H metres
behind the grid line at x = X: the grid lines up to X keep the bed, those
beyond it lie H lower, so the column between is the step's ramp (its
slope H over one column's length); with --flat the water stays level.
--compound gives a compound section: a main channel W metres wide at its
bed along the centre line, its banks rising 1 in 4 to floodplains H metres
above its bed on both sides.
"""
import math
import os
import sys


def bent(s, y, radius, length, width):
    """The plan position of the point at distance s along the centreline and
    y across (from the j = 0 bank) of a channel that turns 90 degrees towards
    that bank on a centreline of the given radius, its bend centred on the
    length."""
    arc = math.pi * radius / 2
    start = (length - arc) / 2
    n = width / 2 - y  # from the centreline towards the inside of the bend
    if s <= start:
        return s, y
    r = radius - n
    if s <= start + arc:
        theta = (s - start) / radius
        return start + r * math.sin(theta), width / 2 - radius + r * math.cos(theta)
    return start + r, width / 2 - radius - (s - start - arc)


def main():
    args = sys.argv[1:]
    x0, name, slope, flat, bump, survey, widen, tilt, bend = 0.0, "unstruc", 0.0, False, 0.0, 0.0, 1.0, 0.0, 0.0
    sizes = 1
    tilt_along = 0.0
    step_height, step_x = 0.0, 0.0
    main_width, plain_height = 0.0, 0.0
    while args and args[0].startswith("--"):
        key, _, value = args.pop(0).partition("=")
        if key == "--x0":
            x0 = float(value)
        elif key == "--name":
            name = value
        elif key == "--slope":
            slope = float(value)
        elif key == "--flat":
            flat = True
        elif key == "--bump":
            bump = float(value)
        elif key == "--survey":
            survey = float(value)
        elif key == "--widen":
            widen = float(value)
        elif key == "--tilt":
            tilt = float(value)
        elif key == "--tilt-along":
            tilt_along = float(value)
        elif key == "--bend":
            bend = float(value)
        elif key == "--sizes":
            sizes = int(value)
            if sizes < 1:
                sys.exit(__doc__)
        elif key == "--compound":
            w, _, h = value.partition(",")
            main_width, plain_height = float(w), float(h)
        elif key == "--step":
            height, _, at = value.partition("@")
            step_height, step_x = float(height), float(at)
        else:
            sys.exit(__doc__)
    if len(args) < 8:
        sys.exit(__doc__)
    out = args[0]
    length, width, depth = (float(v) for v in args[1:4])
    ni, nj, nk = (int(v) for v in args[4:7])
    discharge = float(args[7])
    extra = args[8:]
    cells = ni * nj * nk
    surfaces = (ni + 1) * nj * nk + ni * (nj + 1) * nk + ni * nj * (nk + 1)
    points = (ni + 1) * (nj + 1) * (nk + 1)
    dx, dy = length / ni, width / nj
    if bend and not 0 < math.pi * bend / 2 < length:
        sys.exit("make-channel.py: the bend of radius %g m does not fit a centreline of %g m" % (bend, length))
    if bend and bend <= width / 2:
        sys.exit("make-channel.py: the bend's radius must exceed half the width")
    os.makedirs(out, exist_ok=True)
    lines = [f"4 {cells} {surfaces} 1 0 0 0 {points}",
             f"2 {ni + 1} 2 {nj + 1} 0 1 0 0 0 0 1 {cells} 1 {surfaces} 1 {points} 0 0.000000 0.000000"]
    for _ in range(9):
        lines += ["1 0 0 1 151 0 0 0.000000 0.000000", ""]
    lines += ["0 0 0.000000 "] * 10
    for i in range(ni + 1):
        for j in range(nj + 1):
            cell = 0 if i == 0 or j == 0 else ((j - 1) * ni + (i - 1)) * nk + 1
            x = x0 + i * dx
            bed = -slope * x + 0.0  # no "-0.000000" on a flat bed
            u = (x - x0) / length
            if step_height and x > step_x + 1e-9:
                bed -= step_height
            if bump and 1 / 3 < u < 2 / 3:
                bed += bump * math.sin(3 * math.pi * (u - 1 / 3)) ** 2 * (1 - 0.5 * abs(2 * j / nj - 1))
            if plain_height:
                off_main = abs(j * dy - width / 2) - main_width / 2
                bed += min(max(off_main / 4, 0.0), plain_height)
            surface = depth if flat else bed + depth
            if survey:
                v = j / nj
                bed -= survey * math.exp(-((v - 0.4) / 0.25) ** 2)
                bed += 0.5 * survey * max(0.0, (v - 0.75) / 0.25) ** 2
                # grid lines counted from x = 0, so the blocks of a chain share their bed
                line = i + round(x0 / dx)
                bed += 0.1 * survey * math.sin(2.3 * line + 1.1) * math.cos(1.7 * j + 0.4)
            if tilt:
                surface += tilt * (j / nj - 0.5)
            if tilt_along:
                surface += tilt_along * (i / ni - 0.5)
            y = j * dy * (1 + (widen - 1) * u)
            if bend:
                x, y = bent(x - x0, y, bend, length, width)
                x += x0
            lines.append(f"{cell} {bed:.6f} {surface:.6f} {x:.6f} {y:.6f} ")
    with open(os.path.join(out, name), "w") as f:
        f.write("\n".join(lines) + "\n")
    water = f"water at {depth:g} m" if flat else f"water {depth:g} m deep"
    bed = f"bed sloping {slope:g} from 0 m, {water}" if slope else f"flat bed at 0 m, water at {depth:g} m"
    if survey:
        bed += f", a surveyed trough {survey:g} m deep and a bank"
    if widen != 1:
        bed += f", {widen:g} times as wide at the outlet"
    if tilt:
        bed += f", the surface tilted {tilt:g} m across"
    if tilt_along:
        bed += f", the surface tilted {tilt_along:g} m along"
    if step_height:
        bed += f", a step down of {step_height:g} m at x = {step_x:g} m"
    if plain_height:
        bed += f", a main channel {main_width:g} m wide with 1:4 banks up to floodplains {plain_height:g} m higher"
    if bend:
        bed += f", a 90-degree bend of radius {bend:g} m"
    shape = "Channel" if bend else "Straight channel"
    # The bed's fractions: equal for every size (the last takes what the
    # rounding leaves, so that they sum to 1), unless the extra lines give
    # N data sets of their own.
    fractions = []
    if not any(line.split()[:1] == ["N"] for line in extra):
        share = round(1.0 / sizes, 6)
        fractions = [f"N 0 {k} {share:g}" for k in range(1, sizes)]
        fractions.append(f"N 0 {sizes} {1.0 - share * (sizes - 1):.6g}")
    control = [f"{shape}: {ni} x {nj} columns of {dx:g} m x {dy:g} m, {nk} layers, "
               f"{bed}, {discharge:g} m3/s",
               f"G 1 {ni + 3} {nj + 3} {nk + 2} {sizes}"] + fractions + [
               "F 64 2",
               "F 314 1 1",
               f"F 237 1 {discharge:g}",
               f"F 237 2 {discharge:g}"] + extra
    with open(os.path.join(out, "control"), "w") as f:
        f.write("\n".join(control) + "\n")


if __name__ == "__main__":
    main()
