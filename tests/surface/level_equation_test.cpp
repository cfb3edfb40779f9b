// The two-dimensional water-level equation: held columns, the sweep patterns,
// the diagonal pairing of the nine-point form, the group discharges of the
// conveyance method, and the column depth and Froude number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/scoped.h"
#include "flow/flow_grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

class LevelEquation : public test::FlowGridTest {
 protected:
  // A block of nI x nJ columns of nK cells of 1 m x 1 m x 0.5 m, bed at 0,
  // taking part in the level equation.
  void build(int nI, int nJ, int nK) {
    box_.nI = nI, box_.nJ = nJ, box_.nK = nK, box_.dz = 0.5;
    buildGrid(box_);
    GSets.BlockSurfaceFlag[1] = 1;
    test::useSurfaceMethod(4);
    for (Vec1<double>* a : {&Caee, &Cass, &Cann, &Caww})
      if (!a->allocated()) {
      ASSERT_TRUE(a->allocate(Cap.size()));
    }
    clearEquation();
  }

  void clearEquation() {
    for (int c = 0; c <= NoCells; ++c) {
      Cap[c] = Cae[c] = Caw[c] = Can[c] = Cas[c] = Csource[c] = 0;
      Caee[c] = Cass[c] = Cann[c] = Caww[c] = 0;
      Cf[c] = 0;
    }
  }

  // Row (bottom) cell of column (i, j) counted from 0 within the block.
  int row(int i, int j) const { return test::boxCell(box_, i, j, 0); }

  // The diffusion-like equation of every row cell: each present
  // neighbour with weight 1, a source of 1 everywhere.
  void laplaceEquation() {
    for (int i = 0; i < box_.nI; ++i)
      for (int j = 0; j < box_.nJ; ++j) {
        const int c = row(i, j);
        Cae[c] = Caw[c] = Can[c] = Cas[c] = 1;
        Cap[c] = 4;
        Csource[c] = 1;
      }
  }

  BoxBlock box_;
};

// A held column returns its value in every mode, whatever its neighbours
// hold; the references of F 36 = 4 hold the level change, those of F 36 = 9
// the level.
TEST_F(LevelEquation, HeldReferenceColumnKeepsItsValue) {
  build(3, 3, 2);
  const int modes[] = {SurfaceSolveFivePoint, SurfaceSolveNinePoint, SurfaceSolveLines};
  for (int method : {4, 9}) {
    for (int mode : modes) {
      clearEquation();
      laplaceEquation();
      test::useSurfaceMethod(method);
      iPres = box_.iFirst + 1, jPres = box_.jFirst + 1;  // the middle column
      ZRef = 1.3;
      setSurfaceEquationBoundaries();
      for (int c = 1; c <= NoCells; ++c) Cf[c] = 50.0 * c;
      solveSurfaceEquation(mode);
      const double expected = method == 9 ? 1.3 : 1.3 - 1.0;  // water surface at 1 m
      EXPECT_NEAR(Cf[row(1, 1)], expected, 1e-12) << "F 36 " << method << ", mode " << mode;
    }
  }
}

// The five-point sweeps reach the solution of the equation: every free
// column satisfies its equation once the 350 passes are done.
TEST_F(LevelEquation, FivePointSweepsSolveTheEquation) {
  build(4, 3, 1);
  laplaceEquation();
  solveSurfaceEquation(SurfaceSolveFivePoint);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      const int c = row(i, j);
      const double rhs = Csource[c] + Cae[c] * Cf[Ccelle[c]] + Caw[c] * Cf[Ccellw[c]] + Can[c] * Cf[Ccelln[c]] +
                         Cas[c] * Cf[Ccells[c]];
      EXPECT_NEAR(Cap[c] * Cf[c], rhs, 1e-10) << "column " << i << " " << j;
      EXPECT_GT(Cf[c], 0);
    }
}

// What the point sweeps report as left of the solution is the distance
// that is left: after too few passes along a long row of columns it is of
// the size of the true distance, after enough passes nothing.
TEST_F(LevelEquation, FivePointRemainderIsTheDistanceLeft) {
  build(12, 2, 1);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 2; ++j) {
      const int c = row(i, j);
      Cae[c] = Caw[c] = 1;
      Cap[c] = 2.001;
      Csource[c] = 0.01;
    }
  ScopedValue<int> sweeps(FSets.SurfacePointSweeps, 20);
  solveSurfaceEquation(SurfaceSolveFivePoint);
  const double reported = fivePointRemainder();
  std::vector<double> partial(NoCells + 1);
  for (int c = 0; c <= NoCells; ++c) partial[c] = Cf[c];
  FSets.SurfacePointSweeps = 200000;
  solveSurfaceEquation(SurfaceSolveFivePoint);
  double left = 0;
  for (int c = 1; c <= NoCells; ++c) left = std::max(left, std::fabs(Cf[c] - partial[c]));
  EXPECT_GT(left, 1e-3);
  EXPECT_GT(reported, 0.5 * left);
  EXPECT_LT(reported, 2 * left);
  EXPECT_LT(fivePointRemainder(), 1e-9);
}

// The tail of a geometric iteration; round-off leaves nothing, passes that
// do not shrink leave too much to settle.
TEST(SweepRemainder, GeometricTail) {
  EXPECT_DOUBLE_EQ(sweepRemainder(2e-3, 1e-3), 1e-3);
  EXPECT_NEAR(sweepRemainder(1e-3, 9e-4), 8.1e-3, 1e-15);
  EXPECT_EQ(sweepRemainder(1e-13, 1e-13), 0);
  EXPECT_EQ(sweepRemainder(1e-3, 1e-3), 1e30);
  EXPECT_EQ(sweepRemainder(0, 1e-3), 1e-3);
}

// Without neighbour coefficients every mode returns Csource / Cap for every
// column.
TEST_F(LevelEquation, NoNeighboursGiveSourceOverCentre) {
  build(3, 2, 2);
  for (int mode : {SurfaceSolveFivePoint, SurfaceSolveNinePoint, SurfaceSolveLines}) {
    clearEquation();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) {
        const int c = row(i, j);
        Cap[c] = 2.0 + i;
        Csource[c] = 3.0 * j - i;
      }
    solveSurfaceEquation(mode);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j)
        EXPECT_DOUBLE_EQ(Cf[row(i, j)], (3.0 * j - i) / (2.0 + i)) << "mode " << mode;
  }
}

// The nine-point form takes the diagonal neighbours in the pairing Caee
// north-east, Cass south-east, Cann north-west, Caww south-west.
TEST_F(LevelEquation, NinePointDiagonalPairing) {
  build(3, 3, 1);
  const int centre = row(1, 1);
  struct Case {
    double* coefficient;
    int i, j;  // the diagonal column it reaches
  } cases[] = {{&Caee[centre], 2, 2}, {&Cass[centre], 2, 0}, {&Cann[centre], 0, 2}, {&Caww[centre], 0, 0}};
  for (const Case& k : cases) {
    clearEquation();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (row(i, j) != centre) Cap[row(i, j)] = 1e20, Csource[row(i, j)] = 1e20 * (10 * i + j);
    Cap[centre] = 1;
    *k.coefficient = 1;
    solveSurfaceEquation(SurfaceSolveNinePoint);
    EXPECT_NEAR(Cf[centre], 10.0 * k.i + k.j, 1e-9) << "diagonal " << k.i << " " << k.j;
  }
}

// F 36 = 9: a group surface beside a cell with cells below still feeds its
// discharge into the column's bottom cell (inflow adds, outflow removes), and
// a reference-group surface beside such a cell is not held.
TEST_F(LevelEquation, ConveyanceGroupDischarges) {
  build(2, 1, 2);
  test::useSurfaceMethod(9);
  iPres = jPres = 0;  // no reference column
  const int bottomWest = row(0, 0), upperWest = Ccellt[bottomWest];
  const int bottomEast = row(1, 0);
  DischargeGroup& in = DischargeGroups[3];
  in.groupKind = 1, in.surfaceCount = 1, in.totalArea = 0.5;
  in.surfaceList[0] = Csurfw[upperWest];  // 1 m x 0.5 m
  DischargeGroup& out = DischargeGroups[4];
  out.groupKind = 0, out.surfaceCount = 1, out.totalArea = 0.5;
  out.surfaceList[0] = Csurfe[bottomEast];
  GroupDischarge[3] = GroupDischarge[4] = 250;  // l/s: 0.5 m/s over 0.5 m2
  GSets.SurfaceRefGroup1 = 3;
  Csource[bottomWest] = 0.1;
  setSurfaceEquationBoundaries();
  // 0.5 m2 x 0.5 m/s over the 1 m2 plan area of the column.
  EXPECT_NEAR(Csource[bottomWest], 0.1 + 0.25, 1e-12);
  EXPECT_NEAR(Csource[bottomEast], -0.25, 1e-12);
  EXPECT_EQ(Cap[bottomWest], 0) << "a group surface above the bottom cell holds nothing";
  EXPECT_EQ(Cap[upperWest], 0);
  for (int g : {3, 4}) DischargeGroups[g].surfaceCount = 0;
  GSets.SurfaceRefGroup1 = 0;
}

// Depth and Froude number of a column: one cell of half height 0.5 at 2 m/s
// gives depth 1 and 2 / sqrt(9.81); two cells weight their speeds by height;
// a bed cell without cells has no depth and no Froude number.
TEST_F(LevelEquation, FroudeDepth) {
  build(3, 1, 2);
  FSets.ColumnPressureOption = 6;
  if (!Bpres.allocated()) {
      ASSERT_TRUE(Bpres.allocate(Bdepth.size()));
    }
  const int a = row(0, 0), b = row(1, 0);
  // Column a: one cell only.
  Ccellt[a] = 0;
  Ckdist[a] = 0.5, U[a] = 2, V[a] = 0, Pres[a] = 100;
  // Column b: 1 m at 1 m/s under 0.5 m at 2 m/s.
  const int bTop = Ccellt[b];
  Ckdist[b] = 0.5, U[b] = 0.6, V[b] = 0.8, Pres[b] = 300;
  Ckdist[bTop] = 0.25, U[bTop] = 0, V[bTop] = 2, Pres[bTop] = 100;
  Bcellt[3] = 0;  // column without cells
  computeFroudeDepth(1, 3);
  EXPECT_DOUBLE_EQ(Bdepth[1], 1.0);
  EXPECT_NEAR(Bfroude[1], 0.638551, 1e-6);
  EXPECT_DOUBLE_EQ(Bpres[1], 100);
  EXPECT_DOUBLE_EQ(Bdepth[2], 1.5);
  EXPECT_NEAR(Bfroude[2], std::sqrt((1.0 * 0.5 + 4.0 * 0.25) / 0.75) / std::sqrt(9.81 * 1.5), 1e-12);
  EXPECT_DOUBLE_EQ(Bpres[2], 200);
  EXPECT_EQ(Bdepth[3], 0);
  EXPECT_EQ(Bfroude[3], 0);
  EXPECT_EQ(Bpres[3], 0);
  FSets.ColumnPressureOption = 0;
}

}  // namespace
}  // namespace quelm::test
