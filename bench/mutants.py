#!/usr/bin/env python3
"""The sweep's proof by injected faults: each patch of bench/mutants/ puts a
fault into a copy of the sources (build/mutants/src, from the commit
checked out), which is built (ccache makes the first build short and each
patch rebuilds its own files) and run on the sweep's rows that its header
names ("# rows: case | control line"). A mutant is caught when one of its
rows fails. The rows run first on the copy as it is, where they must pass.

usage: bench/mutants.py [--only=REGEX] [--jobs=N] [--timeout=S] [--keep]

--only keeps the patches whose file name matches; --jobs is the build's
and the sweep's parallel jobs (2); --timeout the sweep's limit for a run
(60 s); --keep leaves the copy's last build and the failed rows' folders
under build/mutants.
"""
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATCHES = os.path.join(ROOT, "bench", "mutants")
# Under the source tree, with the copy's build as far from its sources as
# build/release is from the tree's: ccache (base_dir) then finds the
# objects of the tree's own build.
HOME = os.path.join(ROOT, "build", "mutants")
COPY = os.path.join(HOME, "src")
BUILD = os.path.join(COPY, "build", "release")
SWEEP = os.path.join(ROOT, "bench", "option-sweep.py")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "bench"))
from optionsweep.cases import CASES  # noqa: E402


def header(path):
    """The lines of a patch's header: what the fault is, and its rows."""
    what, rows = [], []
    with open(path) as f:
        for line in f:
            if not line.startswith("# "):
                break
            text = line[2:].rstrip("\n")
            (rows.append(text[len("rows: "):]) if text.startswith("rows: ") else what.append(text))
    return " ".join(what), rows


def runnable(row):
    """Whether the row's case is one of the sweep's."""
    return row.split("|")[0].strip() in CASES


def fresh_copy():
    shutil.rmtree(COPY, ignore_errors=True)
    os.makedirs(COPY)
    archive = subprocess.Popen(["git", "-C", ROOT, "archive", "HEAD"], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", COPY], stdin=archive.stdout, check=True)
    archive.wait()
    subprocess.run(["cmake", "-S", COPY, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"], check=True, stdout=subprocess.DEVNULL)


def build(jobs):
    done = subprocess.run(["cmake", "--build", BUILD, "-j", str(jobs), "--target", "engined2"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode == 0, done.stdout[-2000:]


def apply(patch, reverse=False):
    """Applies (or takes back) a patch in the copy. The copy lies inside the
    source tree's repository, where git apply would take the paths as the
    repository's and leave them out: it must not look above the copy."""
    command = ["git", "apply"] + (["-R"] if reverse else []) + [patch]
    return subprocess.run(command, cwd=COPY, capture_output=True, text=True,
                          env=dict(os.environ, GIT_CEILING_DIRECTORIES=HOME))


def sweep(name, rows, jobs, timeout):
    """(failed rows with their verdicts, all rows' verdicts) of the rows on
    the copy's engine."""
    work = os.path.join(HOME, "work", name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    listed = os.path.join(work, "rows.txt")
    with open(listed, "w") as f:
        f.write("\n".join(rows) + "\n")
    done = subprocess.run([sys.executable, SWEEP, f"--engine={os.path.join(BUILD, 'engined2')}", f"--work={work}",
                           f"--list={listed}", f"--jobs={jobs}", f"--timeout={timeout}"],
                          capture_output=True, text=True)
    verdicts = []
    for line in done.stdout.split("\n"):
        if line.startswith("| `") or line.startswith("| (none) |"):
            cells = line.strip()[2:-2].split(" | ")
            verdicts.append((f"{cells[1]} | {cells[0].strip('`') if cells[0] != '(none)' else ''}", cells[8]))
    if not verdicts:
        verdicts = [("sweep", f"no table ({done.stderr.strip()[-300:]})")]
    failed = [(row, v) for row, v in verdicts if v not in ("pass", "refused")]
    return failed, verdicts


def main():
    opts = {"only": "", "jobs": "2", "timeout": "60", "keep": None}
    for a in sys.argv[1:]:
        key, _, value = a.partition("=")
        if not key.startswith("--") or key[2:] not in opts:
            sys.exit(__doc__)
        opts[key[2:]] = value
    patches = sorted(p for p in os.listdir(PATCHES) if p.endswith(".patch") and re.search(opts["only"], p))
    jobs, timeout = int(opts["jobs"]), opts["timeout"]
    fresh_copy()
    ok, said = build(jobs)
    if not ok:
        sys.exit(f"the copy does not build:\n{said}")
    # Every row as the sources are: a row that fails there proves nothing.
    rows = list(dict.fromkeys(r for p in patches for r in header(os.path.join(PATCHES, p))[1] if runnable(r)))
    failed, _ = sweep("as-is", rows, jobs, timeout)
    broken = {row for row, _ in failed}
    for row, verdict in failed:
        print(f"as is: {row}: {verdict}", flush=True)
    results = []
    for p in patches:
        path = os.path.join(PATCHES, p)
        what, rows = header(path)
        name = p[:-len(".patch")]
        if not any(runnable(r) for r in rows):
            results.append((name, "missed", "no case of the sweep runs its rows (" + "; ".join(rows) + ")"))
            print(f"{results[-1][1]:<12} {name}: {results[-1][2]}", flush=True)
            continue
        applied = apply(path)
        if applied.returncode != 0:
            results.append((name, "not applied", applied.stderr.strip()[:200]))
        else:
            ok, said = build(jobs)
            if not ok:
                results.append((name, "not built", said.strip().split("\n")[-1][:200]))
            else:
                failed, _ = sweep(name, [r for r in rows if runnable(r) and r not in broken], jobs, timeout)
                results.append((name, "caught" if failed else "missed",
                                "; ".join(f"{row}: {v[:160]}" for row, v in failed) or "every row passes"))
            apply(path, reverse=True)
        print(f"{results[-1][1]:<12} {name}: {results[-1][2]}", flush=True)
    caught = sum(r[1] == "caught" for r in results)
    print(f"\n{caught} of {len(results)} injected faults caught")
    print("\n| mutant | result | rows that failed |\n|---|---|---|")
    for name, result, detail in results:
        print(f"| {name} | {result} | {detail.replace('|', '/')} |")
    if opts["keep"] is None:
        shutil.rmtree(os.path.join(HOME, "work"), ignore_errors=True)
    sys.exit(0 if caught == len(results) else 1)


if __name__ == "__main__":
    main()
