#!/usr/bin/env python3
"""Runs a small channel (100 m x 10 m x 1 m in 10 x 5 columns of 3 layers,
150 cells of 10 m x 2 m x 0.33 m, the recommended settings) in one thread
part and in 2 and 4 parts on as many threads, and checks that every run
converges by its own rule in as many outer iterations as one part, within
5 %. Point sweeps cut into parts of two or three grid lines each once took
up to half as many iterations again.

usage: thread_parts.py SOURCE_DIR ENGINE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

RECOMMENDED = ["F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1"]


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def iterations(source, engine, parts):
    """Outer iterations of the channel in `parts` thread parts."""
    work = tempfile.mkdtemp(prefix=f"thread-parts-{parts}-")
    try:
        lines = ["W 1 50 1 1", "F 24 0", "K 1 3000 50000", "F 2 UW", f"F 206 {parts}"] + RECOMMENDED
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), work, "100", "10", "1",
                        "10", "5", "3", "10"] + lines, check=True, stdout=subprocess.DEVNULL)
        environment = dict(os.environ, OMP_NUM_THREADS=str(max(parts, 1)))
        status = subprocess.run([engine], cwd=work, env=environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        with open(os.path.join(work, "rezizo.mpi1"), errors="replace") as f:
            log = f.read()
        if status != 1 or "Solution converged" not in log:
            fail(f"{parts} parts: exit status {status}, not converged\n" + "\n".join(log.splitlines()[-6:]))
        return int(re.findall(r"Flow computation ended at iteration (\d+)", log)[-1])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    source, engine = sys.argv[1], os.path.abspath(sys.argv[2])
    one = iterations(source, engine, 1)
    print(f"1 part: {one} outer iterations")
    for parts in (2, 4, 4):
        n = iterations(source, engine, parts)
        print(f"{parts} parts: {n} outer iterations")
        if abs(n - one) > 0.05 * one:
            fail(f"{parts} parts took {n} outer iterations, one part {one}")


if __name__ == "__main__":
    main()
