#!/usr/bin/env python3
"""Runs the OpenFOAM recipes of docs/viewers.md as written there on the
bend they name: the shell block after the line that names this test, in a
fresh directory, with Q the source tree and E the program. interFoam must
reach its end time without a continuity error at the start, and simpleFoam
converge. Skipped (exit 77) where OpenFOAM is not installed.

usage: openfoam_doc_recipes.py SOURCE_DIR ENGINE
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_block import doc_block, run_doc_block  # noqa: E402


def main():
    source, engine = sys.argv[1], sys.argv[2]
    if not os.path.exists("/usr/share/openfoam/etc/bashrc"):
        print("SKIP: OpenFOAM is not installed")
        sys.exit(77)
    block = doc_block(source, "viewers.md", "openfoam_doc_recipes")
    with tempfile.TemporaryDirectory() as work:
        status = run_doc_block(block, work, source, engine)
        if status != 0:
            sys.exit(f"the recipe ended with status {status}")
        inter = open(os.path.join(work, "bend", "case", "log.interFoam")).read()
        if "Continuity error" in inter or not inter.rstrip().endswith("End"):
            sys.exit("interFoam did not reach its end time")
        velocities = open(os.path.join(work, "bend", "velocities")).read().split()
        # The outlet of the bend faces -y: its velocity is along -y.
        outlet = velocities[velocities.index("outlet1") + 1:velocities.index("outlet1") + 4]
        if not (abs(float(outlet[0])) < 1e-9 and float(outlet[1]) < -0.5):
            sys.exit(f"outlet velocity {outlet}")
    print("openfoam_doc_recipes: interFoam ran, simpleFoam converged")


if __name__ == "__main__":
    main()
