#!/usr/bin/env python3
"""The option sweep's references by hand: Manning-Strickler's discharge and
normal depth, the log law's bed shear and van Rijn's reference concentration, the channel's slope with and without wind, the long wave of a discharge rise, the sand and heat
balances; and the flood wave's and the sand's checks on small files, one
right and one with the fault they are there to find (levels flattened with
the water kept, sand lost unbooked).

usage: sweep_references_test.py SOURCE_DIR
"""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
from optionsweep import references as ref  # noqa: E402


class Formulas(unittest.TestCase):
    def test_by_hand(self):
        # 10 m x 1 m: A 10 m2, R 10/12 m, R^(2/3) 0.885549; M 40, S 4e-4.
        cases = [("Manning's discharge", ref.manning_discharge(1.0, 10.0, 4e-4, 40.0), 7.08439),
                 ("its normal depth", ref.normal_depth(7.08439, 10.0, 4e-4, 40.0), 1.0),
                 # A wide channel: h = (q / (M S^(1/2)))^(3/5) = 1.25^0.6.
                 ("a wide channel's depth", ref.normal_depth(1e7, 1e7, 4e-4, 40.0), 1.143263),
                 # 5 m3/s into 10 m x 1 m at 1 m/s: 1 + 3.132092 m/s.
                 ("the front's speed", ref.long_wave(5.0, 10.0, 1.0, 1.0)[1], 4.132092),
                 ("the rise behind it", ref.long_wave(5.0, 10.0, 1.0, 1.0)[0], 0.121004),
                 # 40 m/s: 1600 (1 + 1.9 (1 - 5.6 / 40)^2) = 1600 x 2.405240.
                 ("the wind's drag", ref.wind_drag_factor(40.0, 0), 3848.384),
                 ("a light wind's drag", ref.wind_drag_factor(5.0, 0), 25.0),
                 # The channel: 30 m3/s in 20 m x 1.5 m, R = 30/23 m, M 35:
                 # (30 / (35 x 30 x 1.193793))^2; and 0.0012 x 3848.384 N/m2
                 # of wind along it carry 4.61 / (9810 x 1.5).
                 ("the channel's friction slope", ref.channel_slope(1.5, 35.0, 0.0)[1], 5.728040e-4),
                 ("its slope under wind", ref.channel_slope(1.5, 35.0, 0.0012 * 3848.384)[0], 5.728040e-4 - 3.138336e-4),
                 ("a line's slope", ref.least_squares_slope([0, 1, 2, 3], [5, 3, 1, -1]), -2.0),
                 ("the sand's defect", ref.sand_defect(238.5, 142.41, 522.54, -426.45), 0.0),
                 ("heat stored", ref.stored_gain([2.0, 3.0], [20.0, 15.0], 15.0), 10.0),
                 # 1 m/s, 1 m deep over ks 0.01 m: u* = 0.4 / (ln 3000 - 1)
                 # = 0.0570910 m/s.
                 ("the log law's bed shear", ref.log_law_bed_shear(1.0, 1.0, 0.01), 3.259374),
                 # 0.3 mm sand, Shields 0.05: critical shear 0.2427975 Pa,
                 # T = 12.42425, D* = 7.588785 (D*^0.3 = 1.836757), a = 1/12 m.
                 ("van Rijn's reference concentration",
                  ref.reference_concentration(3e-4, 3.259374, 0.05, 1 / 12), 1.287500e-3),
                 ("no sand below the critical shear", ref.reference_concentration(3e-4, 0.2, 0.05, 1 / 12), 0.0)]
        for name, got, hand in cases:
            with self.subTest(name):
                self.assertAlmostEqual(got, hand, delta=2e-6 * max(1e-3, abs(hand)))


def columns_vtk(path, levels, length=20.0, width=10.0):
    """A viewer file of one cell a column, the columns along x from 0, each
    `length` x `width` and from 0 up to its level."""
    points, cells = [], []
    for n, z in enumerate(levels):
        x0, x1 = n * length, (n + 1) * length
        first = len(points)
        points += [(x0, 0, 0), (x1, 0, 0), (x1, width, 0), (x0, width, 0),
                   (x0, 0, z), (x1, 0, z), (x1, width, z), (x0, width, z)]
        cells.append(range(first, first + 8))
    with open(path, "w") as f:
        f.write(f"# vtk DataFile Version 3.0\ncolumns\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS {len(points)} float\n")
        f.writelines(f"{x} {y} {z}\n" for x, y, z in points)
        f.write(f"CELLS {len(cells)} {9 * len(cells)}\n")
        f.writelines("8 " + " ".join(map(str, c)) + "\n" for c in cells)


def result(path, time, cells):
    with open(path, "w") as f:
        f.write(f"{time} seconds\n" + "".join(f"C {n + 1} 1 0 0 0 0 0\n" for n in range(cells)) + "F 1 0.5\n")


class Checks(unittest.TestCase):
    def test_flood_wave(self):
        # After 20 s the front has travelled 83 m: the four first columns of
        # 20 m stand 0.121 m higher. The same water spread over all twenty
        # columns keeps the water and loses the wave.
        wave = [1.121] * 4 + [1.0] * 16
        flat = [1.0 + 0.121 * 4 / 20] * 20
        for name, levels, failures in (("the long wave", wave, 0), ("levels flattened", flat, 2)):
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                start, end = os.path.join(work, "start"), os.path.join(work, "end")
                for d, z, t in ((start, [1.0] * 20, 0.0), (end, levels, 20.0)):
                    os.makedirs(d)
                    columns_vtk(os.path.join(d, "ParaView3U.vtk"), z)
                    result(os.path.join(d, "result"), t, 20)
                fails = []
                ref.flood_wave(end, start, fails)
                self.assertEqual(len(fails), failures, fails)

    def test_sand_balance(self):
        control = "M 1 1 0.0005\nF 11 2.65\n"
        log = ("Size  Inflow (kg) Outflow  Suspension1 Suspension2 BedLayerCh  Bedchange  Defect\n"
               "   1      238.5    142.407    522.544    522.544   -426.452   -426.452 0\n"
               "Time: 30.000000 seconds\n")
        # 6 m3/s x 30 s x 0.0005 x 2650 kg/m3 = 238.5 kg in; the grid's bed
        # lost 0.32185 m3 of 1325 kg/m3.
        for name, bed, failures in (("balanced", -0.3218505, 0), ("1 kg lost", -0.3218505 - 1 / 1325, 1)):
            with self.subTest(name):
                fails = []
                ref.sand_balance(log, control, 1325.0, bed, fails)
                self.assertEqual(len(fails), failures, fails)


if __name__ == "__main__":
    unittest.main()
