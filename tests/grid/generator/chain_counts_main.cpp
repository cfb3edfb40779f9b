// A channel split over a chain of processes, each generating its part with
// F 64 = 8 and the exchange of point counts (F 319 = 2). Run as
//   mpiexec -n 3 chain_counts match
// Every process's block 1 overlaps the next process's by one column, and
// each process sees a slightly different water depth, so without the
// exchange the shared lines would get different counts. Each process checks
// that its last two i lines carry the counts of the first two lines of the
// next process, that the shared column has the same cells on both, and that
// its log holds both sides. With
//   mpiexec -n 2 chain_counts unequal
// the second process's block 1 is one grid line wider in j; the first
// process refuses the counts (exit code -1), which the test reads from its log.
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/generator/generator.h"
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

std::string readFile(const std::string& name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "process %d: %s\nlog:\n%s\n", MpiRank + 1, what.c_str(), readFile(LogFileName).c_str());
  return ok;
}

// Depth of the channel at global position x (along it) and cross line j;
// each process adds its own small offset, as its own surface would.
double depth(double x, int j) { return 0.4 + 0.12 * x + 0.15 * (j % 3) + 0.3 * MpiRank; }

// The point count that the depth rule gives a line on its own (NoGridK 11,
// F 209 2.0, the 0.6 power).
int ownCount(double d) {
  if (d < DryDepth) return 1;
  if (d < OneCellDepth) return 2;
  return static_cast<int>(std::min(9.0, 9 * std::pow(d / (2.0 + 1e-10), 0.6))) + 2;
}

std::string sideLines(const char* head, int i1, int i2) {
  std::string text = head;
  char line[64];
  for (int j = Blocks[1].jFirst - 1; j <= Blocks[1].jLast; ++j) {
    std::snprintf(line, sizeof line, "j=%d: %d %d\n", j, GridNoPoints[i1][j], GridNoPoints[i2][j]);
    text += line;
  }
  return text;
}

}  // namespace

int runMain(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "chain-counts", "match");

  test::allocateSmallModel({.gridI = 8, .gridJ = 8, .gridK = 11});
  FSets.GridAlgorithm = 8;
  FSets.MpiSideExchangeFlag = 2;
  FSets.FixedMaxDepth = 2.0;
  DryDepth = 0.001;
  OneCellDepth = 0.01;
  MpiBlock = MpiRank + 1;

  // Columns i = 2..5, j = 2..4; line i of process r lies at x = 3r + i - 1,
  // so lines 4 and 5 of process r are lines 1 and 2 of process r + 1.
  Block& k = Blocks[1];
  k.iFirst = 2;
  k.iLast = 5;
  k.jFirst = 2;
  k.jLast = (mode == "unequal" && MpiRank == 1) ? 5 : 4;
  k.zLevelFlag = 1;
  NoBlocks = 1;
  for (int i = 1; i <= k.iLast; ++i) {
    for (int j = 1; j <= k.jLast; ++j) {
      const double x = 3.0 * MpiRank + i - 1;
      GridX[i][j] = x;
      GridY[i][j] = j;
      for (int n = 2; n < GSets.NoGridK; ++n) GridZ[i][j][n] = -depth(x, j) * (GSets.NoGridK - n) / (GSets.NoGridK - 1);
      GridZ[i][j][1] = -depth(x, j);
      GridZ[i][j][GSets.NoGridK] = 0;
    }
  }

  const int result = Unstructure();
  bool ok = check(result == 1, "the generation failed");

  // The first two lines of the next process, and its first column's cells.
  const int lines = k.jLast + 1;
  std::vector<int> mine(3 * lines), next(3 * lines, -1);
  for (int j = 0; j < lines; ++j) {
    mine[j] = GridNoPoints[1][j];
    mine[lines + j] = GridNoPoints[2][j];
    mine[2 * lines + j] = GridNoCells[2][j];
  }
  const int up = MpiRank > 0 ? MpiRank - 1 : MPI_PROC_NULL;
  const int down = MpiRank + 1 < NoProcesses ? MpiRank + 1 : MPI_PROC_NULL;
  MPI_Sendrecv(mine.data(), 3 * lines, MPI_INT, up, 90, next.data(), 3 * lines, MPI_INT, down, 90, MPI_COMM_WORLD,
               MPI_STATUS_IGNORE);

  if (down != MPI_PROC_NULL) {
    bool changed = false;
    for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
      ok &= check(GridNoPoints[4][j] == next[j] && GridNoPoints[5][j] == next[lines + j],
                  "line j = " + std::to_string(j) + " differs from the next process");
      if (j >= k.jFirst)
        ok &= check(GridNoCells[5][j] == next[2 * lines + j], "the shared column differs at j = " + std::to_string(j));
      changed |= GridNoPoints[4][j] != ownCount(depth(3.0 * MpiRank + 3, j));
      changed |= GridNoPoints[5][j] != ownCount(depth(3.0 * MpiRank + 4, j));
    }
    ok &= check(changed, "no count was taken over: the case does not test the exchange");
  }

  const std::string log = readFile(LogFileName);
  ok &= check(log.find(sideLines("Upstream side: \n", 1, 2)) != std::string::npos, "no upstream side in the log");
  ok &= check(log.find(sideLines("Downstream side: \n", 4, 5)) != std::string::npos, "no downstream side in the log");

  MPI_Finalize();
  return ok ? 0 : 1;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
