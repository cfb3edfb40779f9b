#!/usr/bin/env python3
"""Runs engined2 on chains of processes (through the MPI launcher, each
process in a directory of its own where its control file differs) and on
the groundwater block, case by case, and checks the exit status, the
message on standard error and the message in the process logs, and that
every input file is left as it was. A chain that
does not end within the time limit fails the case: processes that disagree
must stop, never wait for each other.

usage: chain_cases.py SOURCE_DIR ENGINE MPIEXEC CASE
"""
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TIME_LIMIT = 60  # seconds; each case takes about one

# The straight channel 30 m long, 3 m wide and 1 m deep, 0.5 m3/s, in 15
# columns of 2 m cut into three blocks whose neighbours share one column:
# columns 1-6 (x 0-12 m), 6-11 (x 10-22 m) and 11-15 (x 20-30 m).
PARTS = [(0.0, 12.0, 6), (10.0, 12.0, 6), (20.0, 10.0, 5)]

CONTROL = [
    "Straight channel in three blocks",
    "G 1 9 6 6 1",
    "N 0 1 1",
    "F 64 2",
    "F 314 1 1",
    "F 237 1 0.5",
    "F 237 2 0.5",
    "F 308 1",
    "K 1 20 50000",
    "F 2 UW",
]


def make_part(source, directory, block, x0, length, columns, depth=1.0):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), f"--x0={x0}",
                    f"--name=unstruc.mpi{block}", directory, str(length), "3", str(depth), str(columns), "3", "4",
                    "0.5"], check=True, stdout=subprocess.DEVNULL)


def write_control(directory, lines):
    with open(os.path.join(directory, "control"), "w") as f:
        f.write("\n".join(lines) + "\n")


def edited(lines, replace=None, add=()):
    """The control lines with the data sets of `replace` (key -> new line)
    put in place, and `add` appended."""
    out = []
    for line in lines:
        key = " ".join(line.split()[:2])
        out.append(replace[key] if replace and key in replace else line)
    return out + list(add)


class Chain:
    """A chain of processes, each with a working directory (all the same
    one, or one each)."""

    def __init__(self, work, separate):
        self.work = work
        self.dirs = [os.path.join(work, f"p{n + 1}") if separate else work for n in range(len(PARTS))]
        for d in self.dirs:
            os.makedirs(d, exist_ok=True)

    def logs(self):
        return [os.path.join(d, f"rezizo.mpi{n + 1}") for n, d in enumerate(self.dirs)]


def three_blocks(source, work, controls, moved=None, parts=PARTS):
    """Three blocks; `controls` is one control text for all (a list of
    lines) or one per process (a list of three lists); `moved` changes one
    part: (block, x0 shift, depth); `parts` replaces the blocks' stretches."""
    separate = isinstance(controls[0], list)
    chain = Chain(work, separate)
    for n, (x0, length, columns) in enumerate(parts):
        depth = 1.0
        if moved and moved[0] == n + 1:
            x0 += moved[1]
            depth = moved[2]
        make_part(source, chain.dirs[n], n + 1, x0, length, columns, depth)
    for n, d in enumerate(chain.dirs):
        write_control(d, controls[n] if separate else controls)
    return chain


def run_chain(engine, mpiexec, chain, processes=None):
    if len(set(chain.dirs)) == 1:
        command = [mpiexec, "-n", str(processes or len(chain.dirs)), engine]
        cwd = chain.dirs[0]
    else:
        command = [mpiexec]
        for n, d in enumerate(chain.dirs):
            command += (([":"] if n else []) + ["-n", "1", "-wdir", d, engine])
        cwd = chain.work
    env = dict(os.environ, OMP_NUM_THREADS="1")
    # The launcher and its processes run in a session of their own, so that a
    # chain that hangs is ended whole.
    launch = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              start_new_session=True)
    try:
        out, err = launch.communicate(timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(launch.pid, signal.SIGKILL)
        out, err = launch.communicate()
        return None, out, err
    return launch.returncode, out, err


def input_sums(work):
    """The checksum of every file under `work` before a run: the inputs."""
    sums = {}
    for root, _, files in os.walk(work):
        for f in files:
            path = os.path.join(root, f)
            with open(path, "rb") as data:
                sums[path] = hashlib.sha256(data.read()).hexdigest()
    return sums


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


# Each case: how to set it up, the status the launcher must return (255 for
# an error status, -1 as a byte; 1 for a normal end), the text that must
# stand on standard error and in the named logs (None: no error text at
# all); optionally the number of processes started (else one per block) and
# a warning that must stand in the last of the named logs.
def case_differ(source, work, replace_2, add_2=()):
    per_process = [edited(CONTROL), edited(CONTROL, replace_2, add_2), edited(CONTROL)]
    return three_blocks(source, work, per_process)


CASES = {
    # Processes whose iteration counts differ used to hang until killed.
    "iterations_differ": dict(
        setup=lambda s, w: case_differ(s, w, {"K 1": "K 1 300 50000"}),
        status=255,
        text="K 1 (the iterations or time steps and the reference interval) is 20 50000 on process 1 and "
             "300 50000 on process 2",
        logs=[1, 2, 3]),
    "task_letters_differ": dict(
        setup=lambda s, w: case_differ(s, w, {"F 2": "F 2 UWM"}),
        status=255,
        text='F 2 (the task letters) is "UW" on process 1 and "UWM" on process 2',
        logs=[1, 2, 3]),
    # The depth-averaged layer of F 68 1 stopped a chain at its first
    # iteration with the whole discharge as its defect; it is refused.
    "depth_averaged_refused": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL, add=["F 68 1"])),
        status=255,
        text="F 68 1 (the depth-averaged layer) cannot run in a chain of 3 processes (F 308)",
        logs=[1, 2, 3]),
    # A nested window whose ring reaches the column two processes share
    # would be cut at the join; it is refused at reading, on every process.
    "window_refused": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL, add=["F 130 5 7 3 3"])),
        status=255,
        text="the nested window of F 130 (i 5..7, j 3..3, the whole chain's columns) with its ring of one column "
             "(i 4..8) must lie within the columns of one process of the chain of 3",
        logs=[1, 2, 3]),
    # Letter L on the layer of F 311 ran every step, then parted at the
    # shared column; it is refused at reading.
    "layer_letter_l_refused": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL, {"F 2": "F 2 UWL"}, ["F 311 1"])),
        status=255,
        text="the depth-averaged layer of F 311 1 and letter L cannot run in a chain of 3 processes (F 308)",
        logs=[1, 2, 3]),
    "turbulence_model_differs": dict(
        setup=lambda s, w: case_differ(s, w, {}, ["F 24 1"]),
        status=255,
        text="F 24 (the turbulence model) is 0 on process 1 and 1 on process 2",
        logs=[1, 2, 3]),
    # What describes one block or one process may differ: the grid sizes,
    # the threads and the title.
    "per_block_values_differ": dict(
        setup=lambda s, w: case_differ(s, w, {"G 1": "G 1 12 8 6 1"}, ["F 206 2", "T block two"]),
        status=1, text=None, logs=[1, 2, 3]),
    # Blocks of equal depth need no F 209, and their logs do not say so.
    "one_control_for_all": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL)),
        status=1, text=None, logs=[1, 2, 3], check=lambda bodies: depth_notes(0)(bodies)),
    # Block 3 92 m downstream of where block 2 ends.
    "block_apart": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL), moved=(3, 92.0, 1.0)),
        status=255,
        text="Error: blocks 2 and 3 of the chain do not meet: the plan positions of their shared column differ by "
             "92.000 m",
        logs=[2, 3]),
    # Block 3 2.5 m deep where block 2 is 1 m deep.
    "block_deeper": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL), moved=(3, 0.0, 2.5)),
        status=255,
        text="Error: blocks 2 and 3 of the chain do not meet: the water levels of their shared column differ by "
             "1.500 m",
        logs=[2, 3]),
    # Block 2 one column long (x 10-12 m), its one column shared with both
    # neighbours: it used to finish as converged with the velocities some
    # percent off; it is refused before computing.
    "one_column_block": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL), parts=[(0.0, 12.0, 6), (10.0, 2.0, 1),
                                                                       (10.0, 12.0, 6)]),
        status=255,
        text="Error: block 2 of the chain is 1 column long (columns i = 2 to 2 of 'unstruc.mpi2'), too short",
        logs=[1, 2, 3]),
    # Two processes in a folder that holds the grids of three blocks: the
    # chain runs, and the last process says that block 3 is not computed.
    "third_block_left_out": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL)),
        processes=2, status=1, text=None, logs=[1, 2],
        warning="Warning: the folder holds 'unstruc.mpi3', but the chain has 2 processes: block 3 is not computed"),
}


def with_bed_drop(chain):
    """The bed of every block dropped by 1 m from x = 14 to 22 m under the
    level surface: block 1 is 1 m deep at most, blocks 2 and 3 2 m."""
    for n, d in enumerate(chain.dirs):
        path = os.path.join(d, f"unstruc.mpi{n + 1}")
        lines = read(path).split("\n")
        block = lines[1].split()
        count = int(block[1]) * int(block[3])
        end = len(lines) - 1 if lines[-1] == "" else len(lines)
        for k in range(end - count, end):
            cell, bed, water, x, y = lines[k].split()
            drop = min(max((float(x) - 14.0) / 8.0, 0.0), 1.0)
            lines[k] = f"{cell} {float(bed) - drop:.6f} {water} {x} {y} "
        with open(path, "w") as f:
            f.write("\n".join(lines))
    return chain


def restart_without_block_2(source, work):
    """A chain run to its results (letters UWM), then continued from them
    (URW) where block 2 lost its result file."""
    chain = three_blocks(source, work, edited(CONTROL, {"F 2": "F 2 UWM"}))
    status, _, err = run_chain(ENGINE, MPIEXEC, chain)
    if status != 1:
        sys.exit(f"the first run ended with status {status}:\n{err}")
    os.remove(os.path.join(work, "result.mpi2"))
    for log in chain.logs():
        os.remove(log)
    write_control(work, edited(CONTROL, {"F 2": "F 2 URW"}))
    return chain


def depth_notes(count):
    """Each log notes the blocks' differing depths `count` times."""
    def check(bodies):
        return [f"rezizo.mpi{n + 1} gives the F 209 note {body.count('Note: without F 209')} times, not {count}"
                for n, body in enumerate(bodies) if body.count("Note: without F 209") != count]
    return check


def without_block_2(source, work, separate):
    """Three blocks whose process 2 finds no grid file: it ends the chain."""
    chain = three_blocks(source, work, [edited(CONTROL)] * 3 if separate else edited(CONTROL))
    os.remove(os.path.join(chain.dirs[1], "unstruc.mpi2"))
    return chain


# Each log lists the groups its block holds (the inflow on block 1, the
# outflow on block 3, none on block 2), and every log gives every group of
# the chain with its right kind and the process that holds it.
def groups_of_their_blocks(bodies):
    failures = []
    own = [["Discharge group 1 (inflow): given 0.5000 m3/s, through its 12 faces"], [],
           ["Discharge group 2 (outflow): given 0.5000 m3/s, through its 12 faces"]]
    chain = ["Chain discharge group 1 (inflow) on process 1: given 0.5000 m3/s, through its 12 faces",
             "Chain discharge group 2 (outflow) on process 3: given 0.5000 m3/s, through its 12 faces"]
    for n, body in enumerate(bodies):
        lines = [l for l in body.splitlines() if l.startswith("Discharge group ")]
        if len(lines) != len(own[n]) or any(not l.startswith(w) for l, w in zip(lines, own[n])):
            failures.append(f"rezizo.mpi{n + 1} lists the groups {lines}, expected {own[n]}")
        failures += [f"rezizo.mpi{n + 1} lacks: {w}" for w in chain if w not in body]
        if "not what it is given" in body or "(inflow): given 0.5000 m3/s, through its 0 faces" in body:
            failures.append(f"rezizo.mpi{n + 1} calls a group failing:\n{body[-800:]}")
    return failures


# The other processes' logs name the process that ended the chain, its
# status and reason, and its log (by its path when it is in another folder).
def told_of_block_2(separate, status=-3):
    def check(bodies):
        failures = []
        for n in (0, 2):
            notice = f"Error: process 2 of 3 ended the chain with status {status}"
            log = os.path.join("p2", "rezizo.mpi2") if separate else "'rezizo.mpi2'"
            body = bodies[n]
            if notice not in body or log not in body:
                failures.append(f"rezizo.mpi{n + 1} does not name process 2 and its log:\n{body[-600:]}")
        return failures
    return check


CASES.update({
    # Block 2 without its result file used to start from still water while
    # the others continued theirs, and the chain finished as if sound.
    "restart_file_missing": dict(
        setup=restart_without_block_2,
        status=253,
        text="Error: process 2 of 3 has no 'result.mpi2' file to start from (No such file or directory), where 2 "
             "other processes of the chain read theirs (letter R)",
        logs=[1, 2, 3]),
    # Blocks 2 and 3 2 m deep where block 1 is 1 m: the shared column of
    # blocks 1 and 2 got more layers in block 2 (counted against its own
    # 2 m) than in block 1 (1 m), and the chain stopped before computing.
    # Every block counts against the chain's greatest depth: the chain runs
    # without F 209, and no log asks for it.
    "bed_drop_without_f209": dict(
        setup=lambda s, w: with_bed_drop(three_blocks(s, w, edited(CONTROL))),
        status=1, text=None, logs=[1, 2, 3], check=lambda bodies: depth_notes(0)(bodies)),
    "with_f209": dict(
        setup=lambda s, w: with_bed_drop(three_blocks(s, w, edited(CONTROL, add=["F 209 2"]))),
        status=1, text=None, logs=[1, 2, 3]),
    "groups_of_their_blocks": dict(
        setup=lambda s, w: three_blocks(s, w, edited(CONTROL, {"K 1": "K 1 200 50000"})),
        status=1, text=None, logs=[1, 2, 3], check=groups_of_their_blocks),
    "one_process_fails": dict(
        setup=lambda s, w: without_block_2(s, w, False),
        status=253, text="can not open 'unstruc.mpi2' file", logs=[1, 2, 3], check=told_of_block_2(False)),
    "one_process_fails_apart": dict(
        setup=lambda s, w: without_block_2(s, w, True),
        status=253, text="can not open 'unstruc.mpi2' file", logs=[1, 2, 3], check=told_of_block_2(True)),
    # Process 2 alone with a divergence limit below any residual: the
    # others are told the divergence, not only that a report follows.
    "one_process_diverges": dict(
        setup=lambda s, w: case_differ(s, w, {}, ["F 301 1e-12"]),
        status=255, text="Error: the flow solution diverged at outer iteration 1", logs=[1, 2, 3],
        check=told_of_block_2(True, -1)),
})


def groundwater_case(source, work, letters):
    """Letter D on the channel with the groundwater block under it (block 1
    and the groundwater block: two blocks), one process."""
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), work, "20", "3", "1", "10",
                    "3", "4", "0.5", "F 262 1 0.01", "F 326 20 1", "K 1 50 50000",
                    f"F 2 {letters}"], check=True, stdout=subprocess.DEVNULL)
    control = read(os.path.join(work, "control")).replace("G 1 13 6 6 1", "G 1 13 10 6 1")
    with open(os.path.join(work, "control"), "w") as f:
        f.write(control)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    sums = input_sums(work)
    run = subprocess.run([ENGINE], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         timeout=TIME_LIMIT)
    return run.returncode, run.stdout, run.stderr, [os.path.join(work, "rezizo.mpi1")], sums


GROUNDWATER_CASES = {"groundwater_block_alone": "UYD", "groundwater_block_after_flow": "UYWD"}

ENGINE = None
MPIEXEC = None


def main():
    global ENGINE, MPIEXEC
    source, engine, mpiexec, name = sys.argv[1:5]
    ENGINE, MPIEXEC = engine, mpiexec
    work = tempfile.mkdtemp(prefix=f"chain-{name}-")
    failures = []
    try:
        if name in GROUNDWATER_CASES:
            status, out, err, logs, sums = groundwater_case(source, work, GROUNDWATER_CASES[name])
            expected, text = 1, None
        elif name in CASES:
            case = CASES[name]
            chain = case["setup"](source, work)
            sums = input_sums(work)
            status, out, err = run_chain(engine, mpiexec, chain, case.get("processes"))
            expected, text = case["status"], case["text"]
            logs = [chain.logs()[n - 1] for n in case["logs"]]
        else:
            sys.exit(f"unknown case {name}")
        print(f"{name}: status {status}")
        print("standard error:\n" + err)
        after = input_sums(work)
        changed = [os.path.relpath(p, work) for p, h in sums.items() if after.get(p) != h]
        if changed:
            failures.append("input files changed or removed: " + ", ".join(sorted(changed)))
        if status is None:
            failures.append(f"the run did not end within {TIME_LIMIT} s")
        elif status != expected:
            failures.append(f"status {status}, expected {expected}")
        if text is None:
            if "Error" in err:
                failures.append("an error on standard error")
            for log in logs:
                body = read(log)
                if "Elapsed wall time" not in body:
                    failures.append(f"{os.path.basename(log)} does not end normally:\n{body[-600:]}")
            if name in GROUNDWATER_CASES:
                # The log names the block letter D computes and ends its
                # iterations with a line of residuals and fluxes.
                body = read(logs[0])
                for line in (r"Flow in the groundwater block \(letter D\): block 2, cells \d+ to \d+",
                             r"Groundwater block 2: flow ended at iteration \d+\. Residuals U V W .*net flux out"):
                    if not re.search(line, body):
                        failures.append(f"rezizo.mpi1 lacks: {line}\n{body[-600:]}")
            warning = case.get("warning") if name in CASES else None
            if warning and warning not in read(logs[-1]):
                failures.append(f"{os.path.basename(logs[-1])} lacks: {warning}\n{read(logs[-1])[-600:]}")
        else:
            if text not in err:
                failures.append(f"standard error lacks: {text}")
            for log in logs:
                if text not in read(log):
                    failures.append(f"{os.path.basename(log)} lacks: {text}\n{read(log)[-600:]}")
        # A partner's notice that the chain ended is the last line of the log
        # it lands in: the partner writes nothing after it.
        for log in logs:
            lines = [l for l in read(log).splitlines() if l.strip()]
            if any("ended the chain with status" in l for l in lines) and \
                    "ended the chain with status" not in lines[-1]:
                failures.append(f"{os.path.basename(log)} goes on after the notice:\n" + "\n".join(lines[-4:]))
        check = case.get("check") if name in CASES else None
        if check:
            failures += check([read(log) for log in logs])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
