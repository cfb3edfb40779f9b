#!/usr/bin/env python3
"""The option sweep's own tools without the program: compare-split.py placing
the cells of grids the runs wrote (columns of different cell counts, cells
numbered otherwise in the parts, the fine cells of a nested window),
comparing the components of compres cell by cell and finding a result under
its other names, and the sweep's table taking the rows of a rerun in place
of its own.

usage: sweep_tools_test.py SOURCE_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
COMPARE = os.path.join(SOURCE, "scripts", "compare-split.py")
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from script_module import load_script  # noqa: E402


def written_grid(path, columns, top_down=False):
    """A grid as a run writes it (version 3): `columns` a list of (x0, x1,
    levels), each column the cells between its levels, 1 m wide. Returns the
    cells' (x centre, place from the bottom) in their file order."""
    points, cells, order = [], [], []
    for x0, x1, levels in columns:
        stack = list(range(len(levels) - 1))
        for k in (reversed(stack) if top_down else stack):
            z0, z1 = levels[k], levels[k + 1]
            first = len(points) + 1
            points += [(x0, 0, z0), (x1, 0, z0), (x1, 1, z0), (x0, 1, z0),
                       (x0, 0, z1), (x1, 0, z1), (x1, 1, z1), (x0, 1, z1)]
            cells.append(list(range(first, first + 8)) + [0] * 12)
            order.append(((x0 + x1) / 2, k + 1))
    with open(path, "w") as f:
        f.write(f"3 {len(cells)} 0 1 0 0 0 {len(points)}\n")
        f.writelines(f"{x:.6f} {y:.6f} {z:.6f}\n" for x, y, z in points)
        f.writelines(" ".join(map(str, c)) + "\n" for c in cells)
    return order


def flow(x, k):
    return (x + 0.1 * k, 0.01 * k, -0.001 * x)


def text_result(path, order, change=None, field=flow):
    with open(path, "w") as f:
        f.write("100 Results\n")
        for n, (x, k) in enumerate(order, 1):
            u, v, w = field(x, k)
            if change == (x, k):
                u += 0.5
            f.write(f"C {n} {u!r} {v!r} {w!r} 0.001 0.0001 10.0\n")
        f.write("F 1 0.5\n")


def binary_result(path, order):
    n = len(order) + 1
    arrays = [[0.0] * n for _ in range(6)]
    for c, (x, k) in enumerate(order, 1):
        arrays[0][c], arrays[1][c], arrays[2][c] = flow(x, k)
    with open(path, "wb") as f:
        f.write(struct.pack(f"<{6 * n + 1}d", *(v for a in arrays for v in a), 0.0))
        f.write(b"restart mark: plan 8 positions x 0 3 1.5 y 0 1 0.5 levels 0 1 0.5 time 0 s iter 3 points 0.2\n")


# Three columns of 2, 3 and 1 cells; the parts share the middle one.
A, B, C = (0.0, 1.0, [0, 0.5, 1]), (1.0, 2.0, [0, 0.3, 0.6, 1]), (2.0, 3.0, [0, 1])


class CompareSplit(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.one, self.two = (os.path.join(self.work.name, d) for d in ("one", "two"))
        os.makedirs(self.one)
        os.makedirs(self.two)
        self.whole = written_grid(os.path.join(self.one, "unstruc.mpi1"), [A, B, C])
        text_result(os.path.join(self.one, "result.mpi1"), self.whole)
        self.first = written_grid(os.path.join(self.two, "unstruc.mpi1"), [A, B], top_down=True)
        self.second = written_grid(os.path.join(self.two, "unstruc.mpi2"), [B, C])

    def tearDown(self):
        self.work.cleanup()

    def compare(self):
        return subprocess.run([sys.executable, COMPARE, self.one, self.two, "1e-6"], capture_output=True, text=True)

    def test_cells_placed_and_results_under_their_names(self):
        # Process 1 wrote numbered results, the newest the last; process 2
        # the binary result.
        stale = os.path.join(self.two, "result.mpi1.0000")
        text_result(stale, self.first, change=(0.5, 1))
        os.utime(stale, (1, 1))
        text_result(os.path.join(self.two, "result.mpi1.0001"), self.first)
        binary_result(os.path.join(self.two, "resultb.mpi2"), self.second)
        done = self.compare()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("largest velocity difference 0.00e+00", done.stdout)

    def test_a_difference_is_named_at_its_place(self):
        text_result(os.path.join(self.two, "result.mpi1"), self.first)
        text_result(os.path.join(self.two, "result.mpi2"), self.second, change=(1.5, 3))
        done = self.compare()
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("in u of the cell at x=1.5, y=0.5, place 3 from the bottom of its column (process 2)",
                      done.stderr)

    def test_refusals(self):
        text_result(os.path.join(self.two, "result.mpi1"), self.first)
        cases = [
            # A part whose middle column holds another number of cells.
            ("unstruc.mpi2", [(1.0, 2.0, [0, 0.5, 1]), C], "holds 2 cells in process 2, 3 in the whole grid"),
            # A part beside the whole grid.
            ("unstruc.mpi2", [B, (3.0, 4.0, [0, 1])], "where the whole grid has no cell"),
            # A part that leaves the last column out.
            ("unstruc.mpi2", [B], "cells of the whole grid uncompared"),
            # A binary result of other cells than its grid's.
            ("resultb.mpi2", None, "holds"),
        ]
        for name, columns, words in cases:
            with self.subTest(words=words):
                order = written_grid(os.path.join(self.two, "unstruc.mpi2"), columns or [B, C])
                for old in ("result.mpi2", "resultb.mpi2"):
                    if os.path.exists(os.path.join(self.two, old)):
                        os.remove(os.path.join(self.two, old))
                if name == "resultb.mpi2":
                    binary_result(os.path.join(self.two, name), order[:-1])
                else:
                    text_result(os.path.join(self.two, "result.mpi2"), order)
                done = self.compare()
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(words, done.stderr)


def plug_flow(x, k):
    """A velocity uniform over the depth: its depth average is the same
    whatever the layers of the column."""
    return (1 + 0.1 * x, 0.02 * x, 0.0)


class CompareByColumn(unittest.TestCase):
    """--columns: the middle column holds 3 cells in one process and 2 in
    the split run, as after a count change that only one of them made."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.one, self.two = (os.path.join(self.work.name, d) for d in ("one", "two"))
        os.makedirs(self.one)
        os.makedirs(self.two)
        whole = written_grid(os.path.join(self.one, "unstruc.mpi1"), [A, B, C])
        text_result(os.path.join(self.one, "result.mpi1"), whole, field=plug_flow)
        first = written_grid(os.path.join(self.two, "unstruc.mpi1"), [A, (1.0, 2.0, [0, 0.5, 1])])
        text_result(os.path.join(self.two, "result.mpi1"), first, field=plug_flow)

    def tearDown(self):
        self.work.cleanup()

    def compare(self, second, field=plug_flow, grid=None):
        order = written_grid(os.path.join(self.two, "unstruc.mpi2"), second)
        if grid is not None:
            with open(os.path.join(self.two, "unstruc.mpi2"), "w") as f:
                f.write(grid)
        text_result(os.path.join(self.two, "result.mpi2"), order, field=field)
        return subprocess.run([sys.executable, COMPARE, "--columns", self.one, self.two, "1e-6"], capture_output=True,
                              text=True)

    def test_columns_of_other_counts_compare_by_level_and_depth_average(self):
        done = self.compare([B, C])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("largest level difference 0.00e+00 m", done.stdout)
        self.assertIn("largest depth-averaged velocity difference 0.00e+00", done.stdout)
        self.assertIn("1 of 3 columns with other cell counts", done.stdout)

    def test_differences_named_where_they_stand(self):
        raised = (1.0, 2.0, [0, 0.3, 0.6, 1.01])
        # Faster in the middle column, whose cells the counts keep from being
        # compared one by one.
        faster = lambda x, k: (plug_flow(x, k)[0] + (0.01 if x == 1.5 else 0.0), *plug_flow(x, k)[1:])
        cases = [
            ("a level", [raised, C], plug_flow, "the level at x=1, y=0 (process 2): 1.010000 m split, 1.000000 m"),
            ("a depth average", [(1.0, 2.0, [0, 0.5, 1]), C], faster,
             "the depth-averaged u of the column at x=1.5, y=0.5 (process 2, 2 cells split, 3 in one process)"),
            # The last column dry in the split run: compared as still water.
            ("a column without cells", [B], plug_flow, "the column at x=2.5, y=0.5: no cells split, 1 in one process"),
        ]
        for what, second, field, words in cases:
            with self.subTest(what):
                done = self.compare(second, field)
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertIn(words, done.stderr)

    def test_a_grid_as_read_is_refused(self):
        grid = "4 120 466 1 0 0 0 252\n"
        done = self.compare([B, C], grid=grid)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("is not a grid the run wrote", done.stderr)


def compres(path, order, change=None):
    """Two components a cell, then the restart mark's line."""
    with open(path, "w") as f:
        for x, k in order:
            f.write(f"{0.1 * x + 0.01 * k!r} {(20.0 + 0.5 if (x, k) == change else 20.0)!r}\n")
        f.write("restart mark: plan 8 positions x 0 3 1.5 y 0 1 0.5 levels 0 1 0.5 time 4 s iter 4 points 0.2\n")


class CompareWindowComponents(unittest.TestCase):
    """A nested window: the fine columns of coarse column 2, numbered after
    the coarse cells as the run writes them, held by process 1; the parts
    share coarse column 3."""

    WINDOW = [(1.0, 1.5, [0, 0.25, 0.5, 1]), (1.5, 2.0, [0, 0.25, 0.5, 1])]
    D = (3.0, 4.0, [0, 0.5, 1])

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.one, self.two = (os.path.join(self.work.name, d) for d in ("one", "two"))
        os.makedirs(self.one)
        os.makedirs(self.two)
        self.orders = {}
        for directory, block, columns in ((self.one, 1, [A, C, self.D] + self.WINDOW),
                                          (self.two, 1, [A, C] + self.WINDOW), (self.two, 2, [C, self.D])):
            order = written_grid(os.path.join(directory, f"unstruc.mpi{block}"), columns)
            text_result(os.path.join(directory, f"result.mpi{block}"), order)
            compres(os.path.join(directory, f"compres.mpi{block}"), order)
            self.orders[directory, block] = order

    def tearDown(self):
        self.work.cleanup()

    def compare(self):
        return subprocess.run([sys.executable, COMPARE, "--components", self.one, self.two, "1e-6"],
                              capture_output=True, text=True)

    def test_window_cells_compared_by_place(self):
        done = self.compare()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("largest velocity difference 0.00e+00", done.stdout)
        self.assertIn("relative to its largest value in one process: 1: 0.00e+00, 2: 0.00e+00", done.stdout)

    def test_a_component_difference_is_named_at_its_place(self):
        compres(os.path.join(self.two, "compres.mpi1"), self.orders[self.two, 1], change=(1.75, 2))
        done = self.compare()
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("2: 2.50e-02", done.stdout)
        self.assertIn("component 2 of the cell at x=1.75, y=0.5, place 2 from the bottom of its column (process 1)",
                      done.stderr)

    def test_refusals(self):
        short = os.path.join(self.two, "compres.mpi2")
        cases = [("a line short", lambda: compres(short, self.orders[self.two, 2][:-1]), "not one line"),
                 ("no file", lambda: os.remove(short), "holds no compres.mpi2")]
        for what, damage, words in cases:
            with self.subTest(what):
                damage()
                done = self.compare()
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(words, done.stderr)


def row(line, case, verdict):
    return {"line": line, "case": case, "finite": "none", "parse": "result", "ended": "normal", "ends": "status 1",
            "water": "-", "bed": "-", "same": "-", "verdict": verdict}


class TableRerun(unittest.TestCase):
    def test_rerun_replaces_its_rows_and_keeps_the_others(self):
        sweep = load_script("option_sweep", os.path.join(SOURCE, "bench", "option-sweep.py"))
        old_rows = ["| `F 1 1` | channel | none | result | normal: status 1 | - | - | - | pass |",
                    "| `F 2 2` | chain | none | result | normal: status 1 | - | - | - | the chain parts |",
                    "| `F 2 2` | channel | none | result | normal: status 1 | - | - | - | pass |"]
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "validation.md")
            with open(path, "w") as f:
                f.write("Before.\n\n" + sweep.BEGIN + "Sweep of 2026-12-17 12:08 UTC, build abc, every data set.\n\n"
                        "| option | case | finite | files parsed | end | water | bed | chain or continued | verdict |\n"
                        "|---|---|---|---|---|---|---|---|---|\n" + "\n".join(old_rows) + "\n\n"
                        + sweep.SKIPPED_HEAD + "\n\n| data set | reason |\n|---|---|\n| T | no case |\n"
                        + sweep.END + "\nAfter.\n")
            sweep.write_table(path, rows=[row("F 2 2", "chain", "pass"), row("F 3 3", "flood", "no effect")],
                              selection="the 2 runs listed in x.txt", build="def")
            sweep.write_table(path, rows=[row("F 3 3", "flood", "the water is lost")], selection="F 3", build="ghi")
            # A rerun written into a file of its own, merged as a pass of its
            # own date and build.
            apart = os.path.join(work, "apart.md")
            sweep.write_table(apart, sweep.table([row("F 1 1", "channel", "refused")], [], 1,
                                                 "the 1 runs listed in y.txt", "jkl"))
            merged = subprocess.run([sys.executable, os.path.join(SOURCE, "bench", "option-sweep.py"),
                                     f"--merge={apart}", f"--table={path}"], capture_output=True, text=True)
            self.assertEqual(merged.returncode, 0, merged.stderr)
            with open(path) as f:
                text = f.read()
        table = [line for line in text.split("\n") if line.startswith("| `")]
        self.assertEqual(table, [
            "| `F 1 1` | channel | none | result | normal: status 1 | - | - | - | refused | 4 |",
            "| `F 2 2` | chain | none | result | normal: status 1 | - | - | - | pass | 2 |",
            old_rows[2][:-1] + "| 1 |",
            "| `F 3 3` | flood | none | result | normal: status 1 | - | - | - | the water is lost | 3 |"])
        self.assertTrue(text.startswith("Before.\n\n") and text.endswith(sweep.END + "\nAfter.\n"))
        self.assertIn("Sweep of 2026-12-17 12:08 UTC, build abc", text)
        self.assertIn("Pass 2: rerun of ", text)
        self.assertIn("build def, the 2 runs listed in x.txt: 1 rows replaced, 1 added", text)
        self.assertIn("build ghi, F 3: 1 rows replaced, 0 added", text)
        self.assertIn(", build jkl, the 1 runs listed in y.txt: 1 rows replaced, 0 added; 0 failed, "
                      "1 refused", text)
        self.assertEqual(text.count("The table as it now stands:"), 1)
        self.assertIn("The table as it now stands: 4 rows, 1 failed, 1 refused at reading, "
                      "0 of no effect", text)
        self.assertIn("| T | no case |", text)


if __name__ == "__main__":
    unittest.main()
