#!/usr/bin/env python3
"""Runs the two-process example of docs/guide.md as written there: the shell
block after the line that names this test, in a fresh directory, with Q the
source tree and E the program. Fails when the block fails, in particular
when the split run does not agree with the one-process run within the
tolerance the guide states.

usage: guide_two_process_example.py SOURCE_DIR ENGINE
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    source, engine = sys.argv[1], sys.argv[2]
    guide = open(os.path.join(source, "docs", "guide.md")).read()
    m = re.search(r"guide_two_process_example.*?\n```sh\n(.*?)\n```", guide, re.S)
    if not m:
        sys.exit("no example block in docs/guide.md")
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, Q=source, E=engine)
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", m.group(1)], cwd=work, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(run.stdout)
        for log in ("two/rezizo.mpi1", "two/rezizo.mpi2"):
            text = open(os.path.join(work, log)).read()
            if "Converged: the largest residual is below 0.001" not in text:
                sys.exit(f"{log} does not end converged")
    sys.exit(run.returncode)


if __name__ == "__main__":
    main()
