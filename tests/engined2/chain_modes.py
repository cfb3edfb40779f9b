#!/usr/bin/env python3
"""Runs one mode of the flow on the channel of docs/guide.md (20 m x 3 m,
10 x 3 columns of 4 layers, 0.5 m3/s; or the mode's own channel) in one
block-mode process and split over two processes sharing a column, and
checks that the chain gives the one-block answer: the velocities within
1e-4 of the largest speed (or the mode's own limit), the pressures within
1e-6 of the largest pressure difference (or the mode's own limit: one
pressure level for the whole chain, where each block once kept its own and
the first stood 1.5 to 49 Pa off), and the mode's own fields (the component concentrations) within the limit of the case, and
that every process writes its own files. Modes: components (a steady run continued over four transient
steps from compres), levels (levels moved after each step, F 36 2),
wind (a wind's drift current, held to round-off), basin (a wind over a
closed basin with a tracer from the surface, whose joins carry a
circulation and no discharge: every step of the chain converges), vegetation (one vegdata for the chain),
window (a nested window given in the whole grid's columns, built once, by
the process whose columns hold it, with a component from the surface).

usage: chain_modes.py SOURCE_DIR ENGINE MPIEXEC MODE
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, status  # noqa: E402
from script_module import compare_split  # noqa: E402

TIME_LIMIT = 120

# Per mode: the control lines of each run in turn (the first a steady flow
# the later ones continue), and the files to compare after the last run.
MODES = {
    # A component entering at the inflow (M 1 0 1) and from the surface
    # (Q 1001): steady, then four transient steps continued from compres.
    "components": {
        "runs": [
            ["K 1 600 50000", "K 4 1 1 1 200 1 1", "F 2 UWEM", "F 50 1", "M 1 0 1", "Q 1001 0 0.001"],
            ["K 1 4 50000", "F 33 1 20", "F 2 UROWEM", "F 50 1", "M 1 0 1", "Q 1001 0 0.001", "F 62 1"],
        ],
        "compres": 1e-5,
        # Steps of 20 inner iterations end at their convergence limit: the
        # pressures along the reach differ by up to 0.04 Pa (0.003 Pa at 200
        # inner iterations), where the first block's own level stood 1.5 Pa off.
        "pressure": "2e-2",
    },
    # Levels that move from step to step (F 36 2, which stores no water in
    # the pressure correction) on the flood's channel, two steps from its
    # steady flow: the discharge changes along the reach as the levels
    # settle, and each join passes on the flux of its neighbour's line (a
    # join held to the discharge parted the chain by 4e-3 of the speed).
    "levels": {
        "channel": "flood",
        "runs": [
            ["F 2 UWM", "K 1 5000", "F 329 1 1 0 0 1 1 1"],
            ["F 2 URWM", "F 33 1 20", "K 1 2 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 2", "F 94 0.001 0.01",
             "F 329 1 1 0 0 1 1 1"],
        ],
    },
    # A wind of 20 m/s along the channel (F 52), whose drift current turns
    # back at the bed: the cells at the join take the velocity gradient
    # across it from the neighbour's cells, and the chain repeats the one
    # block to round-off (a one-sided gradient there left 3e-5 of the speed).
    "wind": {
        "runs": [["K 1 600 50000", "K 4 1 1 1 200 1 1", "F 2 UWM", "F 52 20 2 0"]],
        "velocity": "1e-9",
    },
    # A wind of 10 m/s along a closed basin, 20 steps of 5 s, with a tracer
    # entering through the surface: the surface current runs downwind and returns along the bed, so each join carries
    # a circulation of no net flux (a join forced the way of the basin's
    # token discharge stopped the return current: 0.12 of the speed apart
    # and the steps of the downstream block unconverged).
    "basin": {
        "channel": "basin",
        "runs": [["F 2 UWEM", "F 33 5 80", "K 1 20 50000", "K 4 1 1 1 200 1 1", "F 52 10 1 0", "F 94 0.001 0.01",
                  "F 50 1", "Q 1001 0 0.001"]],
        "converged": True,
        "compres": 1e-4,
    },
    # Plants on columns 4 and 5 of the whole grid, in block 1: one vegdata
    # numbered in the whole grid's columns serves every process.
    "vegetation": {
        "runs": [["K 1 600 50000", "K 4 1 1 1 200 1 1", "F 2 UWM", "F 115 1"]],
        "files": {"vegdata": "A 4 3 0 0.3 0.6 0.9 0.5 0.5 0.5 0.5\nA 5 3 0 0.3 0.6 0.9 0.5 0.5 0.5 0.5\n"},
    },
    # A nested window in columns 16 to 18 by 4 to 6 of the whole grid,
    # process 2's columns 5 to 7: process 2 builds it, process 1 none, with a
    # component entering through the surface (Q 1001) that the flow carries
    # through the join and the window. Both runs write their grids (letter
    # H), which the comparison places cell by cell.
    "window": {
        "channel": "window",
        "runs": [["G 1 30 30 6 1", "F 64 8", "F 130 16 18 4 6", "K 1 3000 50000", "F 2 UWEH", "F 50 1",
                  "Q 1001 0 0.001"]],
        "compres": 1e-6,
    },
}


# The channels, each whole and in two parts sharing a column: (x0, length,
# columns) of each, and the make-channel.py flags and width, depth, columns
# across, layers and discharge they share.
CHANNELS = {
    # The guide's channel, 20 m x 3 m x 1 m, 0.5 m3/s; the parts share column 6.
    "guide": {"whole": (0, 20, 10), "parts": ((0, 12, 6), (10, 10, 5)), "flags": [],
              "section": ["3", "1", "3", "4", "0.5"]},
    # The flood's channel, 400 m x 10 m x 1 m on a flat bed, 10 m3/s; the
    # parts share column 11.
    "flood": {"whole": (0, 400, 20), "parts": ((0, 220, 11), (200, 200, 10)), "flags": ["--flat"],
              "section": ["10", "1", "2", "3", "10"]},
    # A closed basin 100 m x 20 m x 2 m, 20 x 4 columns of 6 layers, with the
    # token discharge block mode needs; the parts share column 11.
    "basin": {"whole": (0, 100, 20), "parts": ((0, 55, 11), (50, 50, 10)), "flags": ["--flat"],
              "section": ["20", "2", "4", "6", "1e-9"]},
    # A channel 40 m x 8 m x 1 m, 20 x 8 columns of 4 layers, 6 m3/s, for
    # the window; the parts share column 12 (x 22-24 m).
    "window": {"whole": (0, 40, 20), "parts": ((0, 24, 12), (22, 18, 9)), "flags": [],
               "section": ["8", "1", "8", "4", "6"]},
}


def make(source, directory, name, channel, part):
    x0, length, columns = part
    width, depth, across, layers, discharge = channel["section"]
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), *channel["flags"],
                    f"--x0={x0}", f"--name={name}", directory, str(length), width, depth, str(columns), across,
                    layers, discharge], check=True, stdout=subprocess.DEVNULL)


def run(command, directory):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    done = subprocess.run(command, cwd=directory, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=TIME_LIMIT)
    if done.returncode != 1:
        sys.exit(f"{' '.join(command)} in {directory} ended with {done.returncode}: {done.stdout[-2000:]}")


def main():
    source, engine, mpiexec, mode = sys.argv[1:5]
    case = MODES[mode]
    cs = compare_split(source)
    with tempfile.TemporaryDirectory() as work:
        one, two = os.path.join(work, "one"), os.path.join(work, "two")
        channel = CHANNELS[case.get("channel", "guide")]
        make(source, one, "unstruc.mpi1", channel, channel["whole"])
        make(source, two, "unstruc.mpi1", channel, channel["parts"][0])
        make(source, two, "unstruc.mpi2", channel, channel["parts"][1])
        base = [line for line in open(os.path.join(one, "control")).read().split("\n") if line] + ["F 308 1"]
        for name, text in case.get("files", {}).items():
            for directory in (one, two):
                with open(os.path.join(directory, name), "w") as f:
                    f.write(text)
        for lines in case["runs"]:
            for directory in (one, two):
                with open(os.path.join(directory, "control"), "w") as f:
                    f.write("\n".join(base + lines) + "\n")
            run([engine], one)
            run([mpiexec, "-n", "2", engine], two)

        limit = case.get("velocity", "1e-4")
        pressure = case.get("pressure", "1e-6")
        flow = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"),
                               f"--pressure={pressure}", one, two, limit],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(flow.returncode == 0, "velocities and pressures of the chain against one block", flow.stdout.strip(),
              f"{limit} of the largest speed, {pressure} of the largest pressure difference")
        if case.get("converged"):
            for block in (1, 2):
                log = open(os.path.join(two, f"rezizo.mpi{block}")).read()
                check("time steps did not converge" not in log, f"every step of block {block} converged",
                      "a step did not" if "time steps did not converge" in log else "all", "all")
        if "compres" in case:
            check(not os.path.exists(os.path.join(two, "compres")), "no shared compres", "absent", "absent")
            placed = cs.written_by_runs(one, two, 2)
            whole = None if placed else cs.grid(os.path.join(one, "unstruc.mpi1"))
            worst, _ = cs.compare_components(one, two, 2, placed, whole)[0]
            top = max(abs(float(line.split()[0])) for line in open(os.path.join(one, "compres.mpi1"))
                      if line.strip() and not line.startswith("restart mark:"))
            check(top > 0.1 and worst <= case["compres"], "component of the chain against one block, relative",
                  f"{worst:.2e} (largest {top:.4g})", case["compres"])
    sys.exit(status())


if __name__ == "__main__":
    main()
