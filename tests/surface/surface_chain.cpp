// The reference of a surface update over a chain of 2 or 3 processes. Each
// process holds block 1 of 3 x 3 columns of two cells, 1 m x 1 m x 0.5 m,
// starting at x = 2 r, so that the last column of process r is the first of
// process r + 1; its bed lies at 0.1 r, its water surface at 1 + 0.1 r. The
// pressure is base(r) + 100 x + 10 y with base 1000, 3000, 2000; the flow
// is fastest in the middle column (y = 1.5).
//
// The pressures of the interface lines (x = 2 r + 0.5 first, 2 r + 2.5
// last; the mean of y over a line is 1.5):
//   F = 1065, 3265, 2465     L = 1265, 3465, 2665
// The reference cell of the last process is the top of its middle column:
// its pressure is L of that process. Carried upstream, P = P + L[c] - F[c+1]:
//   2 processes: P = 3465, then 3465 + 1265 - 3265 = 1465
//   3 processes: P = 2665, 2665 + 3465 - 2465 = 3665, 3665 + 1265 - 3265 = 1665
// With F 318 giving process 1 the column j = 2 (y = 0.5) its last line
// counts its reference cell alone, L[0] = 1255; with F 317 giving process 2
// the column j = 4 (y = 2.5) its first line counts that column's bottom
// cell alone, F[1] = 3275:
//   2 processes: 3465 + 1255 - 3275 = 1445
//   3 processes: 3665 (unchanged), then 3665 + 1255 - 3275 = 1645
// Every process takes the level of the last one, 1 + 0.1 (N - 1).
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/chain_start.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "surface_run.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

int failures = 0;

void expectNear(double value, double expected, double tolerance, const std::string& what) {
  if (std::fabs(value - expected) <= tolerance) return;
  std::fprintf(stderr, "process %d: %s: %.10g, expected %.10g\n", MpiRank + 1, what.c_str(), value, expected);
  ++failures;
}

void buildBlock(int columnsJ) {
  allocateSmallModel({.gridI = 8, .gridJ = 8, .gridK = 3});
  BoxBlock b;
  b.nI = 3, b.nJ = columnsJ, b.nK = 2;
  b.x0 = 2.0 * MpiRank, b.z0 = 0.1 * MpiRank, b.dz = 0.5;
  if (!buildBox(b)) MPI_Abort(MPI_COMM_WORLD, 3);
  metric();
  FirstCell = 1, LastCell = NoCells;
  const double base[3] = {1000, 3000, 2000};
  for (int c = 1; c <= NoCells; ++c) {
    Pres[c] = base[MpiRank % 3] + 100 * Cxcenter[c] + 10 * Cycenter[c];
    U[c] = 1 - std::fabs(Cycenter[c] - 1.5);
  }
}

// The interface levels: each process's levels tell its rank; after the
// exchange the outer lines of block 1 hold the neighbours' levels of the
// same grid lines and the inner lines their own.
double levelOf(int rank, int i, int j) { return 100.0 * rank + GridX[i][j] + 0.01 * GridY[i][j]; }

void checkLevelExchange() {
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) GridZ[i][j][GSets.NoGridK] = levelOf(MpiRank, i, j);
  exchangeSurfaceLevelsMPI();
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      int owner = MpiRank;
      if (i == b.iFirst - 1 && MpiRank > 0) owner = MpiRank - 1;
      if (i == b.iLast && MpiRank < NoProcesses - 1) owner = MpiRank + 1;
      expectNear(GridZ[i][j][GSets.NoGridK], levelOf(owner, i, j), 1e-12,
                 "level of grid point " + std::to_string(i) + " " + std::to_string(j));
    }
}

int referenceOverChain(bool columns) {
  buildBlock(3);
  if (columns) {
    FSets.jPresMPI[1] = 2;  // F 318 1 2
    FSets.PresRefJ[2] = 4;  // F 317 2 4
  }
  if (!findSurfaceReference(SurfaceDriver::Default)) ++failures;
  const double plain[2][3] = {{1465, 3465, 0}, {1665, 3665, 2665}};
  const double byColumns[2][3] = {{1445, 3465, 0}, {1645, 3665, 2665}};
  const double expected = (columns ? byColumns : plain)[NoProcesses == 2 ? 0 : 1][MpiRank];
  expectNear(GlobPresRef, expected, 1e-9, "GlobPresRef");
  expectNear(ZRef, 1.0 + 0.1 * (NoProcesses - 1), 1e-12, "ZRef");
  checkLevelExchange();
  return failures;
}

// The reference-level correction (F 116, F 36 = 4) pulls the reference
// column of each process, the middle of its last column line, to a series
// level of 1.5 m. That column is the first of the next process, which does
// not hold it: the correction must leave the two copies of each shared
// grid line alike, as they are after an exchange.
int correctionOverChain() {
  buildBlock(3);
  exchangeSurfaceLevelsMPI();
  test::useSurfaceMethod(4);
  FSets.FlagTSC = 1;  // no regeneration: only the levels are compared
  if (!TimeiTime.allocated() && !(TimeiTime.allocate(2) && TimeiZRef.allocate(2) && TimeiZRef2.allocate(2))) return 1;
  TimeiZRef[0] = 1.5;
  NoTimeiSteps = 1;
  const Block& b = Blocks[1];
  iPres = b.iLast, jPres = 3;
  surface2DLL();
  expectNear(GridZ[b.iLast - 1][jPres][GSets.NoGridK], 1 + 0.1 * MpiRank + 0.1 * (0.5 - 0.1 * MpiRank) / 4, 1e-12,
             "level of the corner north-west of the reference column");
  // Each process sends its first two lines upstream, where the last two
  // lines are the same grid lines.
  const int n = b.jLast - b.jFirst + 2;
  std::vector<double> mine, theirs(2 * n);
  for (int i : {b.iFirst - 1, b.iFirst})
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) mine.push_back(GridZ[i][j][GSets.NoGridK]);
  const int up = MpiRank > 0 ? MpiRank - 1 : MPI_PROC_NULL;
  const int down = MpiRank < NoProcesses - 1 ? MpiRank + 1 : MPI_PROC_NULL;
  MPI_Sendrecv(mine.data(), 2 * n, MPI_DOUBLE, up, 5, theirs.data(), 2 * n, MPI_DOUBLE, down, 5, MPI_COMM_WORLD,
               MPI_STATUS_IGNORE);
  if (down == MPI_PROC_NULL) return failures;
  int k = 0;
  for (int i : {b.iLast - 1, b.iLast})
    for (int j = b.jFirst - 1; j <= b.jLast; ++j, ++k)
      expectNear(GridZ[i][j][GSets.NoGridK], theirs[k], 1e-12,
                 "level of shared grid point " + std::to_string(i) + " " + std::to_string(j));
  return failures;
}

}  // namespace

int surfaceChain(int& argc, char**& argv) {
  // The mode is followed by the process count ("chain-3"), so that the
  // runs of a mode on different chains use directories of their own.
  std::string mode = startChainTest(argc, argv, "surface-chain", "chain-2");
  mode = mode.substr(0, mode.find('-'));
  if (mode != "chain" && mode != "columns" && mode != "dry" && mode != "long" && mode != "unequal" &&
      mode != "correction")
    return 2;
  if (mode == "chain" || mode == "columns") return referenceOverChain(mode == "columns");
  if (mode == "correction") return correctionOverChain();

  buildBlock(mode == "unequal" && MpiRank == 1 ? 2 : 3);
  if (mode == "dry" && MpiRank == NoProcesses - 1)
    for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j) GridZ[Blocks[1].iLast][j][0] = 0;
  findSurfaceReference(SurfaceDriver::Default);
  if (mode == "long") Blocks[1].jLast = 1100;
  exchangeSurfaceLevelsMPI();
  std::fprintf(stderr, "process %d: the %s case was not refused\n", MpiRank + 1, mode.c_str());
  return 1;
}

}  // namespace quelm::test
