#!/usr/bin/env python3
"""Runs the OpenFOAM recipes of docs/viewers.md as written there on the
bend they name: the shell block after the line that names this test, in a
fresh directory, with Q the source tree and E the program. interFoam must
reach its end time without a continuity error at the start, and simpleFoam
converge. The block runs a second time on a bend whose dry bank thins its
cells to wedges (faces far from orthogonal), where simpleFoam must converge
too with k positive. Skipped (exit 77) where OpenFOAM is not installed.

usage: openfoam_doc_recipes.py SOURCE_DIR ENGINE
"""
import os
import sys
import tempfile

# The docs' bend, and a shallower one over a deeper survey whose bank is dry.
DOC_BEND = ("--survey=0.6 bend 250 18 1.5 50 9 5 20", "q=20 k=0.000615 eps=0.0000239")
WEDGE_BEND = ("--survey=2.0 bend 250 18 0.8 50 9 5 10", "q=10 k=0.0012 eps=0.0001")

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
    wedges = block
    for doc, other in zip(DOC_BEND, WEDGE_BEND):
        if doc not in wedges:
            sys.exit(f"the recipe no longer holds '{doc}'")
        wedges = wedges.replace(doc, other)
    with tempfile.TemporaryDirectory() as work:
        status = run_doc_block(wedges, work, source, engine)
        if status != 0:
            sys.exit(f"the recipe on the bend with wedges ended with status {status}")
        scase = os.path.join(work, "bend", "scase")
        last = max((d for d in os.listdir(scase) if d.isdigit()), key=int)
        if smallest_internal(os.path.join(scase, last, "k")) <= 0:
            sys.exit("k is not positive everywhere on the bend with wedges")
    print("openfoam_doc_recipes: interFoam ran, simpleFoam converged on both bends")


def smallest_internal(path):
    """The smallest value of a scalar field's nonuniform internalField."""
    values, inside = [], False
    for line in open(path):
        line = line.strip()
        if line.startswith("internalField"):
            inside = True
        elif inside and line == ")":
            break
        elif inside and line not in ("(", "") and not line.isdigit():
            values.append(float(line))
    if not values:
        sys.exit(f"{path} holds no values")
    return min(values)


if __name__ == "__main__":
    main()
