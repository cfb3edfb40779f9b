"""The checks of a run against what it should hold from outside the
program: the channel's depth against Manning-Strickler's normal depth for
its surface slope, a flood wave's level and front against the long wave's,
water, heat and components in minus out against stored, the sand entering
less what left and what stays suspended against the grid's bed change, the
bed change of the grid against the sand's books, the elastic block's and
the sand slide's hand values, and the chain's bed against one process's.
The formulas are pure functions; the checks beside them read the files."""

import math
import os
import re

import grid_water
from bed_balance_runs import bed_points, last_size_rows
from elastic_block import fields as elastic_fields
from window_wave import water as cells_water, largest_spread_at_a_place, read_grid

from .cases import (CHANNEL_DEPTH, CHANNEL_SLOPE_LIMIT, CHANNEL_Q, CHANNEL_STRICKLER, CHANNEL_WIDTH, FLOOD_BEYOND_LIMIT,
                    FLOOD_DEPTH, FLOOD_FLOW, FLOOD_LEVEL_LIMIT, FLOOD_RISE, FLOOD_WIDTH, SAND_LIMIT, SAND_Q, QUALITY_DT, QUALITY_LIMIT, QUALITY_PASSES, QUALITY_Q, QUALITY_RATE, QUALITY_START, QUALITY_TRACER,
                    QUALITY_WARM, REACH_COLUMN_AREA, REACH_LIMIT, REACH_Q, REACH_WIDTH, SAND_COLUMN_AREA, SAND_SECOND_OFFSET, SLOPE_RISE,
                    WAVES, WAVE_LIMIT)
from . import compare_split
from .files import cell_values, hex_volume, is_mark, last_values, read_result, read_vtk

GRAVITY = 9.81
# The wall laws of F 15 that are not the rough law Strickler's M stands for:
# the smooth law and the transitional one.
SMOOTH_WALL_LAWS = (5, 8)
# The chain's components against one process's (the case as it is: 1.2e-5).
CHAIN_COMPONENT_LIMIT = 1e-4
WATER_DENSITY = 1000.0
KARMAN = 0.4


# ---- Formulas -------------------------------------------------------------------

def manning_discharge(depth, width, slope, strickler):
    """The discharge (m3/s) of a rectangular channel in uniform flow by
    Manning-Strickler: M A R^(2/3) S^(1/2), R the area over the wetted
    perimeter."""
    area = width * depth
    return strickler * area * (area / (width + 2 * depth)) ** (2 / 3) * math.sqrt(slope)


def normal_depth(discharge, width, slope, strickler):
    """The depth at which a rectangular channel carries `discharge` in
    uniform flow down `slope` (Manning-Strickler), by bisection."""
    low, high = 0.0, 1.0
    while manning_discharge(high, width, slope, strickler) < discharge:
        high *= 2
    for _ in range(100):
        middle = (low + high) / 2
        low, high = (middle, high) if manning_discharge(middle, width, slope, strickler) < discharge else (low, middle)
    return (low + high) / 2


def long_wave(rise, width, depth, velocity):
    """(level rise, speed) of the front that a discharge rise sends down a
    channel of still depth `depth` flowing at `velocity`: the front moves
    at u + sqrt(g h) and the water behind it stands rise / (B (u + sqrt(g h)))
    higher (continuity across a small front)."""
    speed = velocity + math.sqrt(GRAVITY * depth)
    return rise / (width * speed), speed


def least_squares_slope(xs, ys):
    """The slope of the straight line that fits (xs, ys) best."""
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def sand_defect(inflow, outflow, suspended, bed):
    """The sand (kg) that the balance cannot place: what entered, less what
    left, less the gain in suspension and the gain of the bed."""
    return inflow - outflow - suspended - bed


def log_law_bed_shear(velocity, depth, roughness):
    """The bed shear (Pa) of a flow of depth-averaged `velocity` over a
    rough bed of roughness height ks: the logarithmic profile
    u = (u* / kappa) ln(30 z / ks) averaged over the depth gives
    u* = kappa U / (ln(30 h / ks) - 1), and the shear is rho u*^2."""
    friction_velocity = KARMAN * velocity / (math.log(30 * depth / roughness) - 1)
    return WATER_DENSITY * friction_velocity ** 2


def reference_concentration(diameter, shear, shields, level, density=2.65):
    """Van Rijn's (1984) reference concentration (volume fraction) at
    `level` metres above the bed: 0.015 d T^1.5 / (a D*^0.3), T the excess
    of the bed shear over the critical one (Shields parameter `shields`)
    relative to it, D* = d ((s - 1) g / nu^2)^(1/3) with nu 1e-6 m2/s; 0
    below the critical shear."""
    critical = shields * (density - 1) * WATER_DENSITY * GRAVITY * diameter
    stage = (shear - critical) / critical
    if stage <= 0:
        return 0.0
    grain = diameter * ((density - 1) * GRAVITY / 1e-12) ** (1 / 3)
    return 0.015 * diameter * stage ** 1.5 / (level * grain ** 0.3)


def stored_gain(volumes, values, base):
    """What cells of `volumes` hold of a quantity at `values` above `base`
    (heat in degree m3, a component's mass)."""
    return sum(v * (c - base) for v, c in zip(volumes, values))


# ---- Checks of a run's files -------------------------------------------------

def columns_of(vtk):
    """The cells of a viewer file by column: (x, y) of the column's centre
    to a list of (z centre, cell volume, cell index)."""
    points, cells = read_vtk(vtk)
    columns = {}
    for n, c in enumerate(cells):
        if len(c) != 8:
            continue
        corners = [points[k] for k in c]
        centre = [sum(p[a] for p in corners) / 8 for a in range(3)]
        columns.setdefault((round(centre[0], 3), round(centre[1], 3)), []).append(
            (centre[2], hex_volume(corners), n))
    return columns


def wind_drag_factor(speed, formula):
    """The wind's drag factor of F 73's formulas: the stress is 0.0012 times
    it times the direction's component (N/m2); None for a formula the
    reference does not describe."""
    if formula not in (0, 1, 2):
        return None
    if formula == 1:
        return 1.1 * speed * speed
    if formula == 2:
        return 1.25 * speed ** 1.5 if speed < 1 else 0.5 * speed ** 2.5 if speed < 15 else 2.6 * speed * speed
    if speed <= 5.6:
        return speed * speed
    return speed * speed * (1 + 1.9 * (1 - 5.6 / speed) ** 2)


def channel_slope(depth, strickler, wind_stress):
    """The surface slope of the channel in uniform flow: the bed's friction
    slope (Manning-Strickler) less what a wind stress along the flow
    carries, tau / (rho g h)."""
    friction = (CHANNEL_Q / (strickler * CHANNEL_WIDTH * depth *
                             (CHANNEL_WIDTH * depth / (CHANNEL_WIDTH + 2 * depth)) ** (2 / 3))) ** 2
    return friction - wind_stress / (WATER_DENSITY * GRAVITY * depth), friction


def channel_levels(directory, control, fails):
    """The channel's surface slope (its top cells' pressure along the
    middle of the reach) against Manning-Strickler's friction slope at its
    depth, less the slope a wind along it (F 52, F 73) carries; and the
    depth at which Manning-Strickler carries the flow down that slope."""
    strickler = float((last_values(control, "W 1") or [CHANNEL_STRICKLER])[0])
    wind = [float(v) for v in (last_values(control, "F 52") or ["0", "0", "0"])[:3]]
    formula = int((last_values(control, "F 73") or ["0"])[0])
    wall = int(float((last_values(control, "F 15") or ["0"])[0]))
    if wall in SMOOTH_WALL_LAWS:
        return f"not held: F 15 {wall} is no rough-wall law"
    roughness = (26 / strickler) ** 6
    if roughness > CHANNEL_DEPTH / 2:
        return f"not held: the roughness height (26 / M)^6 = {roughness:.3g} m leaves the log law no room"
    if not all(os.path.exists(os.path.join(directory, name)) for name in ("ParaView3U.vtk", "result")):
        return "not held: no result or viewer file written"
    drag = wind_drag_factor(wind[0], formula)
    if drag is None:
        return f"not held: F 73 {formula} is no documented drag formula"
    stress = 0.0012 * drag * wind[1] if len(wind) > 1 else 0.0
    try:
        columns = columns_of(os.path.join(directory, "ParaView3U.vtk"))
        values = cell_values(os.path.join(directory, "result"))
        top = {}
        for (x, _), cells in columns.items():
            top.setdefault(x, []).append(values[max(cells)[2]][5])
        # The middle of the 100 m reach, away from the inflow and the outflow.
        middle = sorted(x for x in top if 30 <= x <= 80)
        gradient = least_squares_slope(middle, [sum(top[x]) / len(top[x]) for x in middle])
    except (ValueError, IndexError, OSError, ZeroDivisionError) as e:
        fails.append(f"levels not measured ({e})")
        return "not measured"
    slope = -gradient / (WATER_DENSITY * GRAVITY)
    due, friction = channel_slope(CHANNEL_DEPTH, strickler, stress)
    error = (slope - due) / friction
    figure = f"slope {slope:.3g} of {due:.3g} ({100 * error:+.0f} % of the friction slope)"
    if slope > 0 and not stress:
        figure += f", normal depth {normal_depth(CHANNEL_Q, CHANNEL_WIDTH, slope, strickler):.3f} of {CHANNEL_DEPTH:g} m"
    if abs(error) > CHANNEL_SLOPE_LIMIT:
        fails.append(f"the surface slope {slope:.3g} against Manning-Strickler's {due:.3g}" +
                     (f" with the wind's {stress:.3g} N/m2" if stress else ""))
    return figure


def flood_wave(directory, start, fails):
    """The flood's level behind the front and the water ahead of it against
    the long wave the 5 m3/s rise sends down the reach: the columns within
    half the front's travel stand the long wave's rise higher, and little of
    the water gained lies beyond 1.5 times its travel."""
    try:
        before, after = (columns_of(os.path.join(d, "ParaView3U.vtk")) for d in (start, directory))
        t = read_result(os.path.join(directory, "result"))[0] - read_result(os.path.join(start, "result"))[0]
        gain = {}
        for key in after:
            gain[key[0]] = gain.get(key[0], 0.0) + sum(v for _, v, _ in after[key]) - \
                sum(v for _, v, _ in before.get(key, []))
        xs = sorted(gain)
        length = xs[1] - xs[0]
    except (ValueError, IndexError, OSError, KeyError) as e:
        fails.append(f"wave not measured ({e})")
        return "not measured"
    rise, speed = long_wave(FLOOD_RISE, FLOOD_WIDTH, FLOOD_DEPTH, FLOOD_FLOW / (FLOOD_WIDTH * FLOOD_DEPTH))
    front = speed * t
    # A front that has reached the outlet (a longer time step or more
    # steps) is met by what the outlet sends back: no small-front reference.
    if 1.5 * front > xs[-1] + length / 2:
        return f"not held: the front ({front:.0f} m) reaches the outlet"
    total = sum(gain.values())
    behind = [gain[x] / (length * FLOOD_WIDTH) for x in xs if x < front / 2]
    beyond = sum(gain[x] for x in xs if x > max(1.5 * front, front + 2 * length)) / total if total else 0.0
    figure = f"front {front:.0f} m, {100 * beyond:.1f} % of the water beyond"
    if behind:
        level = sum(behind) / len(behind)
        figure = f"rise {level:.3f} of {rise:.3f} m, " + figure
        if abs(level - rise) > FLOOD_LEVEL_LIMIT * rise:
            fails.append(f"the level behind the front rose {level:.4f} m, the long wave's {rise:.4f} m")
    if beyond > FLOOD_BEYOND_LIMIT:
        fails.append(f"{100 * beyond:.1f} % of the water gained lies beyond 1.5 times the front's travel, "
                     f"{front:.0f} m")
    return figure


def sand_balance(log, control, kg_per_m3, grid_volume, fails):
    """The sand entering (the case's discharge at the M 1 concentrations)
    less what left and what is suspended (the log's last balance table)
    against the bed's gain measured from the grid."""
    density = bed_density_of_grains(control)
    try:
        seconds = float(re.findall(r"^Time: (\S+) seconds", log, re.M)[-1])
        rows = [row.split() for row in last_size_rows(log)]
        outflow = sum(float(r[2]) for r in rows)
        suspended = sum(float(r[3]) for r in rows)
    except (ValueError, IndexError) as e:
        fails.append(f"sand not balanced ({e})")
        return "not measured"
    concentrations = [float(m) for m in re.findall(r"^M 1 \d+ (\S+)", control, re.M)]
    inflow = SAND_Q * seconds * density * sum(concentrations)
    bed = grid_volume * kg_per_m3
    defect = sand_defect(inflow, outflow, suspended, bed)
    figure = f"in {inflow:.2f} kg, out {outflow:.2f}, suspended {suspended:.2f}, bed {bed:.2f}: {defect:+.3f} kg"
    if abs(defect) > SAND_LIMIT * max(abs(inflow), abs(outflow), abs(suspended), abs(bed)) + 0.01:
        fails.append(f"sand in less out, suspended and bed: {defect:+.3f} kg unplaced")
    return figure


def reach_concentration(directory, control, fails):
    """The uniform reach's bottom cells in the middle of its length and
    breadth against van Rijn's reference concentration at their centres,
    for the bed shear of the logarithmic profile over the bed's roughness
    (F 16) that carries the reach's discharge at its depth."""
    diameter = float((last_values(control, "S 1") or ["0.0003"])[0])
    density, shields = (float(v) for v in (last_values(control, "F 11") or ["2.65", "-0.047"])[:2])
    roughness = float((last_values(control, "F 16") or ["-2"])[0])
    if shields <= 0:
        return f"not held: F 11's critical Shields parameter {shields:g} asks for the program's own curve"
    if roughness <= 0:
        return f"not held: F 16 {roughness:g} gives no roughness height"
    try:
        columns = columns_of(os.path.join(directory, "ParaView3U.vtk"))
        with open(os.path.join(directory, "con2res.new")) as f:
            concentration = [[float(v) for v in r.split()] for r in f.read().split("\n")[1:]
                             if r.strip() and not is_mark(r)]
        ys = sorted({y for _, y in columns})
        middle_y = ys[len(ys) // 2]
        depths, bottoms = [], []
        for (x, y), cells in columns.items():
            if y == middle_y and 30 <= x <= 80:
                depths.append(sum(v for _, v, _ in cells) / REACH_COLUMN_AREA)
                lowest = min(cells)
                bottoms.append((lowest[1] / (2 * REACH_COLUMN_AREA), concentration[lowest[2]][1]))
        depth = sum(depths) / len(depths)
        level = sum(a for a, _ in bottoms) / len(bottoms)
        held = sum(c for _, c in bottoms) / len(bottoms)
    except (ValueError, IndexError, OSError, ZeroDivisionError) as e:
        fails.append(f"reference concentration not measured ({e})")
        return "not measured"
    shear = log_law_bed_shear(REACH_Q / (REACH_WIDTH * depth), depth, roughness)
    due = reference_concentration(diameter, shear, shields, level, density)
    if due <= 0:
        return f"not held: the bed shear {shear:.3g} Pa moves no sand"
    error = (held - due) / due
    figure = f"bed concentration {held:.4g} of {due:.4g} ({100 * error:+.0f} %) at {level:.3f} m, shear {shear:.3g} Pa"
    if abs(error) > REACH_LIMIT:
        fails.append(f"the bottom cells' concentration {held:.4g} against van Rijn's reference concentration "
                     f"{due:.4g} for the log law's bed shear {shear:.3g} Pa")
    return figure


def bed_density_of_grains(control):
    """kg of a cubic metre of the grains: 1000 times F 11 (2.65)."""
    density = re.findall(r"^F 11 (\S+)", control, re.M)
    return 1000 * float(density[-1] if density else 2.65)


def time_step(directory):
    """The time step (s) of the run's control: the first value of its last
    F 33 line, 1 s without one."""
    dt = 1.0
    with open(os.path.join(directory, "control")) as f:
        for line in f:
            w = line.split()
            if w[:2] == ["F", "33"] and len(w) > 2:
                dt = float(w[2])
    return dt


def net_inflow(timei, steps, dt):
    """The water the N records of a time series let in net over the steps,
    each step at the discharges of its end (group 1 in, group 2 out)."""
    records = [[float(v) for v in r.split()[1:]] for r in timei.split("\n") if r.startswith("N ")]

    def at(t, k):
        for a, b in zip(records, records[1:]):
            if a[0] <= t <= b[0]:
                return a[k] + (b[k] - a[k]) * (t - a[0]) / (b[0] - a[0])
        return records[-1][k]
    return sum(dt * (at(n * dt, 2) - at(n * dt, 3)) for n in range(1, steps + 1))


def grid_bed_volume(start, end):
    volume = 0
    for (i, j), (first, _, _) in end.items():
        corners = [(i, j), (i - 1, j), (i, j - 1), (i - 1, j - 1)]
        if first <= 0 or not all(c in end and c in start for c in corners):
            continue
        volume += SAND_COLUMN_AREA * 0.25 * sum(end[c][1] - start[c][1] for c in corners)
    return volume


def bed_density(control):
    """kg of sediment in a cubic metre of bed: 1000 kg/m3 times the relative
    density (F 11, default 2.65) times the solid fraction (F 26, 0.5)."""
    density = re.findall(r"^F 11 (\S+)", control, re.M)
    fraction = re.findall(r"^F 26 (\S+)", control, re.M)
    return 1000 * float(density[-1] if density else 2.65) * float(fraction[-1] if fraction else 0.5)


def booked_bed_volume(log, kg_per_m3):
    bedchange = sum(float(row.split()[6]) for row in last_size_rows(log))
    defects = float(re.findall(r"^BedMoveDefAbs\+Move: \S+ (\S+) \(kg\)", log, re.M)[-1])
    defects += float(re.findall(r"^Bed outflow move defect: (\S+) \(kg\)", log, re.M)[-1])
    return (bedchange - defects) / kg_per_m3


def placed_components(directory, block):
    """(x, y, place in the column) -> the components of compres of one
    process, on the grid it wrote (letter H)."""
    places, _ = compare_split.cell_places(os.path.join(directory, f"unstruc.mpi{block}"))
    with open(os.path.join(directory, f"compres.mpi{block}")) as f:
        rows = [[float(v) for v in line.split()] for line in f if line.strip() and not is_mark(line)]
    if len(rows) != len(places):
        raise ValueError(f"compres.mpi{block} holds {len(rows)} cells, its grid {len(places)}")
    return {places[n]: rows[n - 1] for n in places}


def chain_components(one, two, fails):
    """The components of the chain's two processes against the one
    process's at every cell they share, each within 1e-4 of its largest."""
    try:
        whole = placed_components(one, 1)
        parts = [placed_components(two, 1), placed_components(two, 2)]
    except (ValueError, IndexError, OSError, SystemExit) as e:
        fails.append(f"components not compared ({e})")
        return "not compared"
    tops = [max(abs(r[m]) for r in whole.values()) for m in range(len(next(iter(whole.values()))))]
    worst, shared = 0.0, set()
    for part in parts:
        for place, values in part.items():
            if place in whole:
                shared.add(place)
                worst = max([worst] + [abs(v - w) / t for v, w, t in zip(values, whole[place], tops) if t > 0])
    figure = f"components {worst:.1e} of their largest apart at {len(shared)} of {len(whole)} cells"
    if len(shared) < len(whole) or worst > CHAIN_COMPONENT_LIMIT:
        fails.append(f"the chain's components part from one process's ({figure})")
    return figure


def chain_bed(one, two, fails):
    """The bed levels of the two processes' bedres files against the one
    process's, at every grid point they share; returns the figure."""
    try:
        whole = bed_points(os.path.join(one, "bedres.mpi1.t"))
        parts = [(bed_points(os.path.join(two, "bedres.mpi1.t")), 0),
                 (bed_points(os.path.join(two, "bedres.mpi2.t")), SAND_SECOND_OFFSET)]
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"bed not compared ({e})")
        return "not compared"
    # The bed starts flat at 0: its level is its change.
    top = max(abs(z) for _, z, _ in whole.values())
    worst, points = 0.0, 0
    for part, offset in parts:
        for (i, j), (_, z, _) in part.items():
            if (i + offset, j) in whole:
                worst, points = max(worst, abs(z - whole[(i + offset, j)][1])), points + 1
    figure = f"bed levels {worst:.1e} m apart at {points} points, the largest change {top:.1e} m"
    if points < len(whole) or worst > 1e-3 * top + 1e-6:
        fails.append(f"the chain's bed parts from one process's ({figure})")
    return figure


def elastic_block(directory, control, fails):
    """The block's top settlement (result) and horizontal stress (letter T of
    ParaView3U.vtk) against the hand values of the stiffness form; other
    forms and tasks are held to the common invariants alone."""
    if (last_values(control, "F 248") or ["0"])[0] != "1" or (last_values(control, "F 259") or ["9"])[0] != "9":
        return "-"
    e, nu = (float(v) for v in (last_values(control, "F 247") or ["6.5e7", "0.4"])[:2])
    try:
        points, f = elastic_fields(os.path.join(directory, "ParaView3U.vtk"))
        horizontal = f["Horizontal_normal_stress_(Pa)"]
        worst = 0.0
        for j, (x, y, z) in enumerate(points):
            if abs(x - 2) < 1e-6 and abs(y - 2) < 1e-6 and 0.5 < z < 8.5:
                worst = max(worst, abs(horizontal[j] + nu * 9810 * (10 - z)) / (9810 * (10 - z)))
        with open(os.path.join(directory, "result")) as rf:
            w = [float(r.split()[4]) for r in rf if r.startswith("C ")]
        hand = 9810 * 9.5 * (10 - 9.5 / 2) * (1 - nu * nu) / e
        if abs(-min(w) - hand) > 0.01 * hand:
            fails.append(f"top settlement {-min(w):.4e} m against {hand:.4e} m")
        if worst > 1e-3:
            fails.append(f"horizontal stress off nu x the weight above by {worst:.4f} of the weight")
        return f"settles {-min(w):.4e} of {hand:.4e} m, horizontal stress nu x weight to {worst:.1e}"
    except (ValueError, IndexError, KeyError, OSError) as e:
        fails.append(f"block not measured ({e})")
        return "not measured"


def slope_safety(directory, control, fails):
    """The factor of safety the sand slide logged against the infinite
    slope's friction / slope, cohesionless and with a slide to find."""
    y = last_values(control, "F 236") or ["0", "0", "0", "0.8"]
    if (last_values(control, "F 248") or ["0"])[0] != "2" or int(y[0]) < 2 or float(y[2]) != 0:
        return "-"
    friction = float(y[3])
    if not friction < SLOPE_RISE:
        return "-"
    try:
        with open(os.path.join(directory, "rezizo")) as f:
            # "%lf %lf": six decimals, the slide table's first number follows.
            m = re.findall(r"sf1, sf2 = \S+ (-?\d+\.\d{6})", f.read())
        safety = float(m[-1])
        due = friction / SLOPE_RISE
        if abs(safety - due) > 1e-3 * due:
            fails.append(f"factor of safety {safety:g} against {due:g} of the infinite slope")
        return f"factor of safety {safety:g} of {due:g}"
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"factor of safety not measured ({e})")
        return "not measured"


def quality_balance(directory, start, line, fails):
    """The quality case's heat and masses in the cells (the cells' volumes
    of ParaView3U.vtk times the concentrations of compres) against the
    start, the inflow and the hand balance of its process, and their bounds;
    a varied Q line that acts on a component leaves that component's
    balances out, as does a G 41 line of the component whose start it
    gives. Returns the figure and adds the failures to `fails`."""
    try:
        points, cells = read_vtk(os.path.join(directory, "ParaView3U.vtk"))
        volumes = [hex_volume([points[k] for k in c]) for c in cells if len(c) == 8]
        with open(os.path.join(directory, "compres")) as f:
            values = [[float(v) for v in r.split()] for r in f if r.strip() and not is_mark(r)]
        t = read_result(os.path.join(directory, "result"))[0] - read_result(os.path.join(start, "result"))[0]
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"components not measured ({e})")
        return "not measured"
    if len(values) != len(volumes) or any(len(v) < 3 for v in values):
        fails.append(f"compres holds {len(values)} cells, ParaView3U.vtk {len(volumes)}")
        return "not measured"
    acted = {int(q.split()[2]) for q in line.split("; ") if q.startswith("Q ") and len(q.split()) > 2
             and q.split()[1] != "0"}
    # An initial profile (G 41) starts its component elsewhere than the
    # balance's start.
    acted |= {int(g.split()[2]) for g in line.split("; ") if g.startswith("G 41 ") and len(g.split()) > 2}
    steps = round(t / QUALITY_DT)
    # Q 2 at rate r grows component 2 by r (1 - r)^(N dt - 1) times the
    # tracer's mass per second; the tracer's mass at the end of step k is
    # k dt Q c (its front stays in the channel).
    factor = QUALITY_RATE * (1 - QUALITY_RATE) ** (QUALITY_PASSES * QUALITY_DT - 1)
    books = [(0, "heat", QUALITY_Q * (QUALITY_WARM - QUALITY_START) * t, QUALITY_START, QUALITY_START, QUALITY_WARM),
             (1, "tracer", QUALITY_Q * QUALITY_TRACER * t, 0.0, 0.0, QUALITY_TRACER),
             (2, "Q 2", factor * QUALITY_DT ** 2 * QUALITY_Q * QUALITY_TRACER * steps * (steps + 1) / 2, 0.0, 0.0,
              math.inf)]
    figures = []
    for m, name, expected, base, low, high in books:
        if m in acted or (m == 2 and 1 in acted):
            continue
        held = stored_gain(volumes, [c[m] for c in values], base)
        error = (held - expected) / expected
        lo, hi = min(c[m] for c in values), max(c[m] for c in values)
        figures.append(f"{name} {held:.3f} of {expected:.3f} ({100 * error:+.2f} %), {lo:g} to {hi:g}")
        if not abs(error) <= QUALITY_LIMIT:
            fails.append(f"{name}: {held:.4f} in the cells against {expected:.4f} from the start, inflow and processes")
        # compres holds 7 figures.
        if lo < low - 1e-6 * max(1.0, abs(low)) or hi > high + 1e-6 * high:
            fails.append(f"{name}: values {lo:g} to {hi:g} outside {low:g} to {high:g}")
    return "; ".join(figures) if figures else "-"


def wave_water(directory, start, case, fails):
    """A wave case's water against its start and the time series: the cells
    (unstruc) and the corner levels (koordina.t) each gaining the net
    inflow; no cell of negative height; the bank's high ground dry; one
    level at every place of the window's outline. Returns the figures of the
    water and of the ground."""
    try:
        t = read_result(os.path.join(directory, "result"))[0]
        if WAVES[case]["steady"]:
            t -= read_result(os.path.join(start, "result"))[0]
        dt = time_step(directory)
        expected = net_inflow(WAVES[case]["timei"], round(t / dt), dt)
        xyz, corners = read_grid(os.path.join(directory, "unstruc"))
        cells = cells_water(xyz, corners) - cells_water(*read_grid(os.path.join(start, "unstruc")))
        levels = grid_water.read_levels(os.path.join(directory, "koordina.t"))
        # A window's koordina.t holds its fine block beside the coarse one,
        # whose points under the window stay as they were: no one table of
        # corners to measure.
        kept = None if WAVES[case].get("one_level") else \
            grid_water.water(levels) - grid_water.water(grid_water.read_levels(os.path.join(start, "koordina.t")))
    except (ValueError, IndexError, OSError, ZeroDivisionError) as e:
        fails.append(f"water not measured ({e})")
        return "not measured", "-"
    figure = f"cells {cells:.3f}" + (f", corners {kept:.3f}" if kept is not None else "") + f" of {expected:.3f} m3"
    for name, got in (("cells", cells), ("corner levels", kept)):
        if got is not None and not abs(got - expected) <= WAVE_LIMIT * abs(expected):
            fails.append(f"the {name} gained {got:.4f} m3 against {expected:.4f} m3 of net inflow")
    lowest = min(sum(xyz[c[m + 4]][2] - xyz[c[m]][2] for m in range(4)) / 4 for c in corners)
    ground = f"thinnest cell {lowest:.4f} m"
    if lowest < -1e-9:
        fails.append(f"a cell of negative height ({lowest:.4g} m)")
    if "dry_above" in WAVES[case]:
        wet = [p for p in levels.values() if p[2] > WAVES[case]["dry_above"] and p[3] - p[2] > 1e-6]
        ground += f", {len(wet)} wet points above {WAVES[case]['dry_above']} m"
        if wet:
            fails.append(f"{len(wet)} points of the dry bank carry water, up to "
                         f"{max(p[3] - p[2] for p in wet):.4f} m")
    if WAVES[case].get("one_level"):
        spread, places = largest_spread_at_a_place(xyz, corners)
        ground += f", levels at one place {spread:.1e} m apart"
        if spread > 1e-6:
            fails.append(f"grid points at one place hold levels {spread:.2e} m apart")
    return figure, ground
