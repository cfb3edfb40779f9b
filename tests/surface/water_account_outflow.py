#!/usr/bin/env python3
"""The water account of a run whose outflow group follows the flow.

usage: water_account_outflow.py SOURCE_DIR ENGINE WORK_DIR F36

A flat channel 60 m x 4 m, water 1 m deep at rest, 12 x 2 columns of 4
layers, 3.2 m3/s in, its outflow group following the cell velocities
(F 180 3), 4 time steps of 0.5 s with the account logged at every step
(P 10 1). Every step the surface update rebuilds the cells under the moved
levels, whose faces then no longer hold what the outflow faces let out over
the step: the account must count what the group's faces let out, as the end
report does (what it carried over the last step, taken before that step's
update). The water the account adds over the last step must be that figure
times the step within 1e-4 m3 (it read 1.572 m3/s where the faces let out
1.358 m3/s after 20 steps of F 36 = 1), and the reach's water it names at
the end must be the water of the levels written (koordina.t).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water  # noqa: E402

STEP = 0.5


def main():
    source, engine, work, method = sys.argv[1:5]
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", work, "60", "4", "1",
                    "12", "2", "4", "3.2", "F 2 UWH", f"F 33 {STEP} 4", "K 1 20 50000", "K 4 1 1 1 50 1 1", "F 105 1",
                    f"F 36 {method}", "F 180 3", "P 10 1"], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "timei"), "w") as f:
        f.write("N 0 1 3.2 3.2 0 0 0 0 0 0 0\nN 100000 1 3.2 3.2 0 0 0 0 0 0 0\n")
    subprocess.run([engine], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "rezizo.mpi1")) as f:
        log = f.read()
    outs = [float(m) for m in re.findall(r"Water account at the result write, time [0-9.]+ s: .* took ([-0-9.]+) m3 out", log)]
    end = re.findall(r"Water account at the end, time [0-9.]+ s: the reach holds ([-0-9.]+) m3.* took ([-0-9.]+) m3 out", log)
    group = re.findall(r"Discharge group 2 \(outflow\): given [0-9.]+ m3/s, through its [0-9]+ faces ([-0-9.]+) m3/s", log)
    if len(outs) < 2 or len(end) != 1 or len(group) != 1:
        print(f"account lines {len(outs)}, end lines {len(end)}, group lines {len(group)}")
        sys.exit(1)
    held, taken = float(end[0][0]), float(end[0][1])
    last = taken - outs[-2]
    faces = float(group[0]) * STEP
    measured = water(read_levels(os.path.join(work, "koordina.t")))
    print(f"last step: the account took {last:.4f} m3 out, the group's faces {faces:.4f} m3 "
          f"({float(group[0]):.4f} m3/s); the reach holds {held:.4f} m3 (koordina.t {measured:.4f})")
    failed = abs(last - faces) > 1e-4 or abs(held - measured) > 1e-3 or faces <= 0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
