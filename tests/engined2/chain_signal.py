#!/usr/bin/env python3
"""A stop signal to one process of a chain at a moment of its start ends the
whole chain: the launcher and every process are gone well within 10 s. The
signal goes to one engine of a two-block chain (two channels of 12 m x 3 m,
6 x 3 columns of 4 layers, F 308) from 0 to 50 ms after the engine appears,
spread over the tries, SIGTERM, SIGINT and SIGHUP in turn. (A process that
exited with a status of its own while MPI started left its partner waiting
in a socket read for good.) A process that wrote its line says -30.

usage: chain_signal.py SOURCE_DIR ENGINE MPIEXEC [TRIES]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

TIME_LIMIT = 10  # seconds from the signal to the end of the whole chain

CONTROL = "\n".join(["Two blocks", "G 1 9 6 6 1", "N 0 1 1", "F 64 2", "F 314 1 1", "F 237 1 0.5",
                     "F 237 2 0.5", "F 308 1", "F 206 1", "K 1 20 50000", "F 2 UW"]) + "\n"


def engines_in(engine, work):
    """The process ids of the engines running in `work`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") == engine and os.readlink(f"/proc/{entry}/cwd") == work:
                found.append(int(entry))
        except OSError:
            pass
    return found


def one_try(engine, mpiexec, work, sig, delay):
    """The failure of one try, or None."""
    for name in os.listdir(work):
        if name.startswith(("rezizo", "result", "bedres")):
            os.unlink(os.path.join(work, name))
    env = dict(os.environ, OMP_NUM_THREADS="1")
    launch = subprocess.Popen([mpiexec, "-n", "2", engine], cwd=work, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, start_new_session=True)
    target = None
    until = time.monotonic() + 20
    while target is None and time.monotonic() < until and launch.poll() is None:
        running = engines_in(engine, work)
        target = running[0] if running else None
    if target is None:
        launch.kill()
        launch.communicate()
        return "no engine appeared"
    time.sleep(delay)
    try:
        os.kill(target, sig)
    except ProcessLookupError:
        pass
    try:
        out, _ = launch.communicate(timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(launch.pid, signal.SIGKILL)
        launch.communicate()
        return f"the chain was still running {TIME_LIMIT} s after the signal"
    left = engines_in(engine, work)
    if left:
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        return f"engines {left} outlived the launcher"
    for line in out.splitlines():
        if "stopped by a signal" in line and "status -30" not in line:
            return f"a wrong status line: {line}"
    return None


def main():
    source, engine, mpiexec = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
    tries = int(sys.argv[4]) if len(sys.argv) > 4 else 12
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = os.path.realpath(work)
        make = os.path.join(source, "scripts", "make-channel.py")
        for block, x0 in ((1, 0), (2, 10)):
            subprocess.run([sys.executable, make, f"--x0={x0}", f"--name=unstruc.mpi{block}", work, "12", "3", "1",
                            "6", "3", "4", "0.5"], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "control"), "w") as f:
            f.write(CONTROL)
        signals = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
        for n in range(tries):
            sig, delay = signals[n % 3], 0.050 * n / max(tries - 1, 1)
            failure = one_try(engine, mpiexec, work, sig, delay)
            if failure:
                failures.append(f"{signal.Signals(sig).name} after {delay * 1000:.0f} ms: {failure}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{tries - len(failures)} of {tries} chains ended whole")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
