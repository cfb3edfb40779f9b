#!/usr/bin/env python3
"""Fails when the source folders include each other in a cycle.

Every top-level source folder (its sub-folders counted with it) includes
the headers of the folders below it only: common/ at the bottom, engined2/
at the top. Two folders that include each other, directly or through
others, can no longer be built, tested or read one above the other. The
scan takes the quoted includes of every .cpp and .h file, builds the graph
of folder to folder, and prints each cycle with one include line per
arrow, so that the line to move is in the message.
Usage: folder_includes.py REPO_ROOT
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# Every top-level folder with sources but the tests, benchmarks, fuzz
# targets and builds.
NOT_SOURCES = {"tests", "bench", "fuzz", "examples", "scripts", "docs"}
SOURCE_DIRS = sorted(d.name for d in root.iterdir()
                     if d.is_dir() and d.name not in NOT_SOURCES and not d.name.startswith((".", "build"))
                     and any(p.suffix in (".cpp", ".h") for p in d.rglob("*")))
include = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)

# folder -> folder -> first file that makes the arrow
arrows = {d: {} for d in SOURCE_DIRS}
for d in SOURCE_DIRS:
    for path in sorted((root / d).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for target in include.findall(path.read_text()):
            if target != d and target in arrows:
                arrows[d].setdefault(target, path.relative_to(root).as_posix())

# A cycle exists where a folder reaches itself; report each strongly
# connected group of folders once, with a path around it.
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for t in arrows[todo.pop()]:
            if t not in seen:
                seen.add(t)
                todo.append(t)
    return seen

reaches = {d: reach(d) for d in SOURCE_DIRS}
groups = []
for d in SOURCE_DIRS:
    if d in reaches[d] and not any(d in g for g in groups):
        groups.append({e for e in SOURCE_DIRS if e in reaches[d] and d in reaches[e]})

def path_between(a, b, group):
    prev, todo = {a: None}, [a]
    while todo:
        x = todo.pop(0)
        for t in arrows[x]:
            if t in group and t not in prev:
                prev[t] = x
                todo.append(t)
    steps, x = [], b
    while prev[x] is not None:
        steps.append((prev[x], x))
        x = prev[x]
    return steps[::-1]

for group in groups:
    first = min(group)
    back = next(t for t in arrows[first] if t in group)
    steps = [(first, back)] + path_between(back, first, group)
    print("folders including each other: " + ", ".join(sorted(group)) + "; one cycle " +
          " -> ".join([first] + [b for _, b in steps]) + ":")
    for a, b in steps:
        print(f"  {a} -> {b}: {arrows[a][b]}")
print(f"{len(SOURCE_DIRS)} folders; {len(groups)} include cycles", file=sys.stderr)
sys.exit(1 if groups else 0)
