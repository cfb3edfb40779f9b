#!/usr/bin/env python3
"""Runs a two-process example of docs/guide.md as written there: the shell
block after the line that names the test, in a fresh directory, with Q the
source tree and E the program. Fails when the block fails, in particular
when the split run does not agree with the one-process run within the
tolerance the guide states. The straight example also checks that
compare-split.py names the largest difference when it fails, and that it refuses a part whose grid lines match no stretch of the
whole grid and a split folder without the results of its run.

usage: guide_two_process_example.py SOURCE_DIR ENGINE [TEST_NAME]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_block import doc_block, run_doc_block  # noqa: E402


def main():
    source, engine = sys.argv[1], sys.argv[2]
    name = sys.argv[3] if len(sys.argv) > 3 else "guide_two_process_example"
    block = doc_block(source, "guide.md", name)
    with tempfile.TemporaryDirectory() as work:
        status = run_doc_block(block, work, source, engine)
        for log in ("two/rezizo.mpi1", "two/rezizo.mpi2"):
            text = open(os.path.join(work, log)).read()
            if "Converged: the largest residual is below 0.001" not in text:
                sys.exit(f"{log} does not end converged")
        if status == 0 and name == "guide_two_process_example":
            name_the_largest_difference(source, work)
            refuse_folder_without_results(source, work)
            refuse_moved_part(source, work)
    sys.exit(status)


def name_the_largest_difference(source, work):
    """A velocity raised by 1 m/s in one cell of the second part fails the
    tolerance, and the failure names the difference, the component, the
    column and layer, and the tolerance."""
    path = os.path.join(work, "two", "result.mpi2")
    lines = open(path).read().split("\n")
    n = next(k for k, line in enumerate(lines) if line.startswith("C "))
    p = lines[n].split(" ")
    p[2] = repr(float(p[2]) + 1.0)
    saved, lines[n] = lines[n], " ".join(p)
    open(path, "w").write("\n".join(lines))
    check = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"),
                            os.path.join(work, "one"), os.path.join(work, "two"), "2e-4"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines[n] = saved
    open(path, "w").write("\n".join(lines))
    words = ("the difference exceeds the tolerance", "> 2.00e-04", "in u of column i=", ", layer 1 (process 2)")
    if check.returncode != 1 or not all(w in check.stderr for w in words):
        sys.exit(f"compare-split.py does not name the difference it fails on: status {check.returncode}, "
                 f"{check.stderr}")


def refuse_folder_without_results(source, work):
    """A split folder whose chain stopped before writing (no result.mpi2)
    compares nothing and is refused, naming the missing file."""
    path = os.path.join(work, "two", "result.mpi2")
    os.rename(path, path + ".kept")
    check = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"),
                            os.path.join(work, "one"), os.path.join(work, "two"), "2e-4"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    os.rename(path + ".kept", path)
    if check.returncode != 2 or "holds no result.mpi2" not in check.stderr:
        sys.exit(f"compare-split.py took a folder without results: status {check.returncode}, {check.stdout}"
                 f"{check.stderr}")


def refuse_moved_part(source, work):
    """A part moved 0.3 m across at one crossing is no stretch of the whole grid."""
    path = os.path.join(work, "two", "unstruc.mpi2")
    lines = open(path).read().split("\n")
    n = len(lines) - 3 if lines[-1] == "" else len(lines) - 2
    cell, bed, water, x, y = lines[n].split()
    lines[n] = f"{cell} {bed} {water} {x} {float(y) + 0.3:.6f}"
    open(path, "w").write("\n".join(lines))
    check = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"),
                            os.path.join(work, "one"), os.path.join(work, "two")],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check.returncode != 2 or "match no stretch" not in check.stderr:
        sys.exit(f"compare-split.py took a moved part: status {check.returncode}, {check.stderr}")


if __name__ == "__main__":
    main()
