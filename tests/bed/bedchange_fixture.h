// The fixture of the bed-change step tests: blocks of box columns built by
// the grid generator, numbered as bed cells, with the bed levels before the
// step kept to measure the moves and the bed volume they make.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {

// Mass (kg) of a bed volume (m3).
inline double bedMass(double volume) { return volume * 1000 * FSets.SedDensity * FSets.SolidFraction; }

// A block of nI x nJ box columns, dx by dy (m).
inline BoxBlock box(int nI, int nJ, double dx = 1, double dy = 1) {
  BoxBlock b;
  b.nI = nI, b.nJ = nJ, b.dx = dx, b.dy = dy;
  return b;
}

// Blocks of box columns, bed at 10 m, water at 11.5 m, side by side in x,
// built by the grid generator (two 0.75 m cells per column) and joined where
// they touch, numbered as bed cells, with the non-erodible level 1 m below
// the bed. Steps run at Iter 2 with F 99 =
// 1000, so the grid is not regenerated unless a test asks for it.
class BedChangeFixture : public ::testing::Test {
 protected:
  void build(std::vector<BoxBlock> blocks) {
    allocateSmallModel({.gridI = 14, .gridJ = 8, .gridK = 4});
    pointbed.reset();
    pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
    for (BoxBlock& b : blocks) {
      b.nK = 3, b.dz = 0.5, b.z0 = 10;
      placeBox(b);
    }
    // The generator builds the cells between the bed and the water level
    // and joins the blocks where they touch.
    FSets.GridAlgorithm = 2;
    for (int b = 1; b <= NoBlocks; ++b) Blocks[b].activeFlag = 1, Blocks[b].zLevelFlag = 1;
    NoConnections = NoBlocks - 1;
    generate();
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - 1;
    for (int r = 0; r <= NoBedCells; ++r) Bedmove[r] = 0;
    Iter = 2;
    FSets.GridUpdateInterval = 1000;
    BedMoveDefAbs = BedMoveDefMove = SuspVolumeDefect = 0;
    before_ = bedLevels();
  }
  void TearDown() override { Iter = 0; }

  // Builds the cells anew from the current bed levels, with their geometry
  // and bed cells.
  static void generate() {
    NoCells = 0;
    ASSERT_EQ(Unstructure(), 1);
    metric();
    setComputationRange();
    computeBedCellAreas();
    updateGridIndexes();
  }

  static std::vector<double> bedLevels() {
    std::vector<double> z;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) z.push_back(GridZ[i][j][1]);
    return z;
  }
  double moveAt(int i, int j) const { return GridZ[i][j][1] - before_[i * (GSets.NoGridJ + 2) + j]; }

  // Bed volume change over the moved grid: each column's area times the
  // mean move of its four corners, over the columns of every block.
  double bedVolumeChange() const {
    double volume = 0;
    for (int bn = 1; bn <= NoBlocks; ++bn) {
      const Block& b = Blocks[bn];
      for (int i = b.iFirst; i <= b.iLast; ++i)
        for (int j = b.jFirst; j <= b.jLast; ++j)
          volume += m_armap[i][j] * 0.25 * (moveAt(i, j) + moveAt(i - 1, j) + moveAt(i, j - 1) + moveAt(i - 1, j - 1));
    }
    return volume;
  }
  // What the step was asked to place minus what it booked as not placed (m3).
  static double bookedVolumeChange() {
    double volume = 0;
    for (int r = 1; r <= NoBedCells; ++r) volume += Bedmove[r] * Barea[r];
    return volume - BedMoveDefMove / bedMass(1);
  }

  // F 99 = 3 over steps 1..7 of `step` on a block of 3 x 2 columns: the grid
  // follows the bed at steps 1, 4 and 7 only; in the other steps the cells
  // keep their geometry and the suspended mass its value.
  void expectRegeneratedEveryThirdStep(void (*step)()) {
    build({box(3, 2)});
    FSets.GridUpdateInterval = 3;
    GSets.NoSizes = 1;
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 0.002;
    for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0.01 * r;
    const int i = Blocks[1].iFirst + 1, j = Blocks[1].jFirst;
    for (Iter = 1; Iter <= 7; ++Iter) {
      const double defect = SuspVolumeDefect;
      step();
      const int bottom = static_cast<int>(GridZ[i][j][0]);
      const double meanBed = 0.25 * (GridZ[i][j][1] + GridZ[i - 1][j][1] + GridZ[i][j - 1][1] + GridZ[i - 1][j - 1][1]);
      const bool regenerated = std::fabs(Czcenter[bottom] - Ckdist[bottom] - meanBed) < 1e-9;
      EXPECT_EQ(regenerated, Iter == 1 || Iter == 4 || Iter == 7) << "step " << Iter;
      if (!regenerated) {
        EXPECT_EQ(SuspVolumeDefect, defect) << "step " << Iter;
      }
    }
  }

  static int bedCellAt(int i, int j) { return Cbed[static_cast<int>(GridZ[i][j][0])]; }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  // A working directory of its own for each test.
  static std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("bedchange-") + info->test_suite_name() + "-" + info->name();
  }

  std::vector<double> before_;
  CaseDir dir_{testName()};
  InDir in_{dir_};
};


using BedChange = BedChangeFixture;

}  // namespace quelm::test
