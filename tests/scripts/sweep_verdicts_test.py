#!/usr/bin/env python3
"""The option sweep's verdicts on runs of a fake engine (fake_engine.py)
that ends normally, refuses at reading, stops during the run, dies by a
signal, hangs, or whose chain's second process dies: only a normal end and
a refusal at reading that names the data set and says why pass.

usage: sweep_verdicts_test.py SOURCE_DIR [MPIEXEC]
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
MPIEXEC = sys.argv.pop(1) if len(sys.argv) > 1 else (shutil.which("mpiexec.mpich") or shutil.which("mpiexec"))
FAKE = os.path.join(SOURCE, "tests", "scripts", "fake_engine.py")
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from script_module import load_script  # noqa: E402

sweep = load_script("option_sweep", os.path.join(SOURCE, "bench", "option-sweep.py"))

# (fake engine's behaviour, case, what the verdict says, the end column holds)
CASES = [
    ("normal", "channel", "pass", "normal"),
    ("refuse", "channel", "refused", "allowed for F 36: 0 to 200"),
    ("unnamed", "channel", "stopped at reading with status -1 without naming F 36", "Error reading unstruc"),
    ("late", "channel", "stopped during the run with status -1", "diverged at outer iteration 1"),
    ("runaway", "channel", "stopped during the run with status -1", "diverged: its concentration"),
    ("unkept", "channel", "water account says the water was not kept", "water not kept"),
    ("segv", "channel", "killed by signal 11", "signal 11"),
    ("abort", "channel", "killed by signal 6", "signal 6"),
    ("term", "channel", "stopped by a signal (status -30)", "status -30"),
    ("hang", "channel", "ran past the sweep's time limit", "hang"),
    ("chain-segv", "chain", "the chain: killed by signal 11", "normal"),
]


class Verdicts(unittest.TestCase):
    def test_each_ending(self):
        sweep.running.MPIEXEC = MPIEXEC
        with tempfile.TemporaryDirectory() as work:
            for n, (mode, case, verdict, end) in enumerate(CASES):
                with self.subTest(mode=mode):
                    os.environ["QUELM_FAKE"] = mode
                    row = sweep.run_case(FAKE, work, n, case, "F 36 999", "test", 3, {})
                    self.assertIn(verdict, row["verdict"])
                    self.assertIn(end, f"{row['ended']}: {row['ends']}")
                    if verdict not in ("pass", "refused"):
                        self.assertFalse(row["verdict"].startswith(("pass", "refused")), row["verdict"])


if __name__ == "__main__":
    unittest.main()
