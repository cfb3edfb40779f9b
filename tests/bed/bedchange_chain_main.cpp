// The bed-change step over a chain of two processes. Each process holds
// block 1 of 3 x 3 columns of three 0.5 m cells, 1 m square, bed at 10 m,
// starting at x = 2 r, so that the last column of process 1 is the first of
// process 2. Every column of process r deposits 0.01 (r + 1) x its bed-cell
// number per step, so the two copies of the shared column's lines move
// apart between the exchanges.
//
//   mpiexec -n 2 bedchange_chain chain     F 99 = 3 over steps 1..7: after
//       steps 1, 4 and 7 both copies of the shared lines hold the same bed
//       levels (tags 60 and 61) and the cells stand on the moved bed; after
//       the other steps the copies differ, the cells keep their geometry
//       and SuspVolumeDefect its value
//   mpiexec -n 2 bedchange_chain ordered   the same with the ordered step
//   mpiexec -n 2 bedchange_chain points    the same with the point step
//   mpiexec -n 2 bedchange_chain beyond    F 205 = 7: the shared column
//       alone erodes; both processes shape it with the wet columns and
//       areas beyond the cut, as one process of five columns would
//   mpiexec -n 2 bedchange_chain unequal   process 2 has a j range of 2
//       columns: the chain stops when the cells of the shared lines are
//       listed, before any bed change
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/chain_start.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "process %d, step %d: %s\n", MpiRank + 1, Iter, what.c_str());
  ++failures;
}

void buildBlock(int columnsJ) {
  test::allocateSmallModel({.gridI = 8, .gridJ = 8, .gridK = 4});
  if (!test::buildBox(test::BoxBlock{.nI = 3, .nJ = columnsJ, .nK = 3, .x0 = 2.0 * MpiRank, .z0 = 10, .dz = 0.5}))
    MPI_Abort(MPI_COMM_WORLD, 3);
  metric();
  setComputationRange();
  NoCells3D = NoCells, NoSurface3D = NoSurface, NoBlocks3D = NoBlocks;
  computeBedCellAreas();
  pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
  updateGridIndexes();
  FSets.GridAlgorithm = 2;  // layers between the bed and the water level
  Blocks[1].activeFlag = 1;
  Blocks[1].zLevelFlag = 1;
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - 1;
  GSets.NoSizes = 1;
  for (int c = 1; c <= NoCells; ++c) conc[1][c] = 0.002;
  for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0.01 * (MpiRank + 1) * r;
}

// Bed levels of grid lines i and i + 1 of block 1, j increasing.
std::vector<double> twoLines(int i) {
  std::vector<double> z;
  for (int line = i; line <= i + 1; ++line)
    for (int j = Blocks[1].jFirst - 1; j <= Blocks[1].jLast; ++j) z.push_back(GridZ[line][j][1]);
  return z;
}

// Whether both processes hold the same bed levels on the lines of the shared
// column: process 1's last two lines, process 2's first two.
bool sharedLinesEqual() {
  const Block& b = Blocks[1];
  std::vector<double> mine = twoLines(MpiRank == 0 ? b.iLast - 1 : b.iFirst - 1), theirs(mine.size());
  const int other = 1 - MpiRank;
  MPI_Sendrecv(mine.data(), static_cast<int>(mine.size()), MPI_DOUBLE, other, 9, theirs.data(),
               static_cast<int>(theirs.size()), MPI_DOUBLE, other, 9, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  for (size_t n = 0; n < mine.size(); ++n)
    if (mine[n] != theirs[n]) return false;
  return true;
}

// Whether the bottom cell of column (i, j) stands on the bed of the grid.
bool cellsOnBed(int i, int j) {
  const int bottom = static_cast<int>(GridZ[i][j][0]);
  const double bed = 0.25 * (GridZ[i][j][1] + GridZ[i - 1][j][1] + GridZ[i][j - 1][1] + GridZ[i - 1][j - 1][1]);
  return std::fabs(Czcenter[bottom] - Ckdist[bottom] - bed) < 1e-9;
}

int chain(void (*step)()) {
  buildBlock(3);
  FSets.GridUpdateInterval = 3;
  for (Iter = 1; Iter <= 7; ++Iter) {
    const double defect = SuspVolumeDefect;
    step();
    const bool update = Iter == 1 || Iter == 4 || Iter == 7;
    expect(sharedLinesEqual() == update, update ? "the shared lines differ" : "the shared lines were exchanged");
    const Block& b = Blocks[1];
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j)
        expect(cellsOnBed(i, j) == update, "cells of column " + std::to_string(i) + " " + std::to_string(j) +
                                               (update ? " not regenerated" : " regenerated"));
    if (!update) expect(SuspVolumeDefect == defect, "SuspVolumeDefect changed");
  }
  return failures;
}

// The shared column (its middle row) erodes 0.01 m under F 205 = 7 with
// every side wet and every column of 1 m2: the east, west, north and south
// sides hand half the weights across in turn, from 4 at every corner to
// 6.25, 3.75, 2.25 and 3.75, and the corners take shares in proportion to
// 1 / weight: 0.5625, 0.9375, 1.5625, 0.9375 of 4, each moving share / 4
// of the change.
int beyond() {
  buildBlock(3);
  FSets.ErosionFactorOption = 7;
  Iter = 1;
  const Block& b = Blocks[1];
  const int i = MpiRank == 0 ? b.iLast : b.iFirst, j = b.jFirst + 1;
  for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0;
  Bedmove[Cbed[static_cast<int>(GridZ[i][j][0])]] = -0.01;
  bedchange();
  const double share[4] = {0.5625, 0.9375, 1.5625, 0.9375};
  const int ci[4] = {i, i, i - 1, i - 1}, cj[4] = {j, j - 1, j - 1, j};
  for (int k = 0; k < 4; ++k) {
    const double move = GridZ[ci[k]][cj[k]][1] - 10;
    expect(std::fabs(move + 0.01 * share[k] / 4) < 1e-12,
           "corner " + std::to_string(k + 1) + " of the shared column moved " + std::to_string(move));
  }
  return failures;
}

}  // namespace

int runMain(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "bedchange-chain", "chain");
  int result = 2;
  if (mode == "chain") {
    result = chain(bedchange);
  } else if (mode == "ordered") {
    result = chain(bedchangeOrdered);
  } else if (mode == "points") {
    result = chain(bedchangePoints);
  } else if (mode == "beyond") {
    result = beyond();
  } else if (mode == "unequal") {
    buildBlock(MpiRank == 1 ? 2 : 3);
    Iter = 1;
    bedchange();
    std::fprintf(stderr, "process %d: the unequal lines were not refused\n", MpiRank + 1);
    result = 1;
  }
  MPI_Finalize();
  return result;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
