// A straight channel with sloping banks that cross the water surface,
// generated with F 64 = 11 and the wet/dry edge points of F 102 = 1 (T =
// DryDepth = 0.02 m, the F 235 default). 20 m long in 8 columns, 4 m wide in
// 8 columns of 0.5 m; water at 1 m. The north bank's outer grid line is dry
// all along; the south bank is under water up to the wall in the first half
// and dry on its two outer lines in the second, so the waterline also turns
// along the channel where the processes of the split run meet.
//
//   bank_channel flow [F64]
//                       in one process, the letters U (reading the grid file,
//                       which asks for a regeneration) and W: every cell has
//                       volume, every moved waterline point lies where the
//                       linearly interpolated depth is T, the flow converges
//                       and every cross-section carries the inflow. Another
//                       F 64 value (default 11) builds the grid with that
//                       algorithm; the waterline is checked under 11 only.
//   bank_channel flow F64 step
//                       the same with a sill: the bed rises by 0.4 m over
//                       the third column, whose downstream face the F 64 =
//                       9 grid makes a step face.
//   bank_channel flow F64 multi
//                       the same channel on the multi-neighbour grid
//                       (F 137 = 1): each column gets its own number of
//                       cells from its depth, and the top cell of a column
//                       beside a deeper one faces several of its cells.
//   mpiexec -n 2 bank_channel chain
//                       the channel split over two processes in block mode,
//                       overlapping by one column: both generate their part,
//                       and the column they share has the same points on
//                       both sides, while the waterline moved elsewhere.
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "grid/generator/generator.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "support/box_grid.h"
#include "support/chain_start.h"
#include "support/grid_file.h"
#include "support/test_process.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

constexpr int kColumnsAlong = 8, kColumnsAcross = 8;
constexpr double kLength = 20.0, kWidth = 4.0, kWater = 1.0, kThreshold = 0.02;

int failures = 0;

void check(bool ok, const char* what, double value, double limit) {
  std::printf("%s process %d: %s: %.6g (limit %.6g)\n", ok ? "ok  " : "FAIL", MpiRank + 1, what, value, limit);
  if (!ok) ++failures;
}

double lineX(int globalLine) { return kLength / kColumnsAlong * globalLine; }
double lineY(int j) { return kWidth / kColumnsAcross * j; }

// Bed level of grid line i (counted along the whole channel from 0), j. The
// north bank (slope 0.7) is the same along the channel; the south bank is
// under water up to the wall in the first half and dry on its two outer
// lines in the second, so that the fifth column, which two processes
// share, holds the end of a dry strip.
double bed(int i, int j) {
  const double upstream[] = {0.3, 0.8}, downstream[] = {-0.1, 0.0, 0.5};
  double south = 0;
  if (i <= 4 && j < 2) south = kWater - upstream[j];
  if (i >= 5 && j < 3) south = kWater - downstream[j];
  return std::max({0.0, south, 1.05 - 0.7 * (kWidth - lineY(j))});
}

// The bed of the channel with the sill: 0.4 m higher from grid line i = 3 on.
double sillBed(int i, int j) { return bed(i, j) + (i >= 3 ? 0.4 : 0.0); }

double depthAt(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

Vec1<int>& pointOf(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

// Every bottom corner of block 1 that left its grid line lies on the edge
// to a neighbouring line, where the depth interpolated along the edge is T.
// Returns the number of moved corners.
int checkMovedCorners() {
  const Block& k = Blocks[1];
  int moved = 0;
  double worst = 0;
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      const int u = static_cast<int>(GridZ[i][j][0]);
      if (u < 1) continue;
      for (int c = 1; c <= 4; ++c) {
        const int li = (c == 2 || c == 3) ? i : i - 1, lj = (c >= 3) ? j : j - 1;
        const int p = pointOf(c)[u];
        const double dx = Px[p] - GridX[li][lj], dy = Py[p] - GridY[li][lj];
        if (std::hypot(dx, dy) < 1e-12) continue;
        ++moved;
        // The neighbouring line in the direction of the move.
        double best = 1e30;
        for (const auto& [oi, oj] : {std::pair{li + 1, lj}, {li - 1, lj}, {li, lj + 1}, {li, lj - 1}}) {
          const double ex = GridX[oi][oj] - GridX[li][lj], ey = GridY[oi][oj] - GridY[li][lj];
          const double x = (dx * ex + dy * ey) / (ex * ex + ey * ey);
          if (x <= 0 || x > 1 || std::fabs(dx * ey - dy * ex) > 1e-12) continue;
          const double h = depthAt(li, lj) + x * (depthAt(oi, oj) - depthAt(li, lj));
          best = std::min(best, std::fabs(h - kThreshold));
        }
        worst = std::max(worst, best);
      }
    }
  check(worst <= 1e-9, "moved corners: largest departure of the interpolated depth from T (m)", worst, 1e-9);
  return moved;
}

// --- One process, with the flow -------------------------------------------------

// The grid file of the whole channel, asking for a regeneration: bed and
// water level and position of every grid line.
std::string gridFile(bool sill) {
  return test::regeneratedGridFile(kColumnsAlong, kColumnsAcross, 4, [sill](int i, int j) {
    return test::GridLine{sill ? sillBed(i, j) : bed(i, j), kWater, lineX(i), lineY(j)};
  });
}

// Net discharge (kg/s, toward growing i) between every two neighbouring
// rows of columns, keyed by the upstream row: the faces between them,
// slanted or not, form the cross-section. A face marked as facing several
// cells carries the sum of their own faces, which are counted instead.
std::map<int, double> crossSectionDischarges() {
  std::map<int, double> q;
  for (int s = 1; s <= NoSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0 || FmultiNb[s] != 0) continue;
    const int ia = Bkooi[Cbed[a]], ib = Bkooi[Cbed[b]];
    if (std::abs(ia - ib) != 1) continue;
    q[std::min(ia, ib)] += (ib > ia ? 1.0 : -1.0) * Fflux[s];
  }
  return q;
}

bool logContains(const char* text) {
  std::ifstream in(LogFileName);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find(text) != std::string::npos;
}

int flow(int algorithm, bool sill, bool multi) {
  const std::string dir =
      "bank-channel-flow-" + std::to_string(algorithm) + (sill ? "-step" : "") + (multi ? "-multi" : "");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/unstruc") << gridFile(sill);
  std::ofstream(dir + "/control") << "Channel with sloping banks crossing the water surface\n"
                                  << "G 1 " << kColumnsAlong + 3 << " " << kColumnsAcross + 3 << " 11 1\n"
                                  << "N 0 1 1\nF 64 " << algorithm << "\nF 102 1\nF 94 " << kThreshold << " 0.1\nF 209 1.2\n"
                                  << (multi ? "F 137 1\n" : "") << "F 314 1 1\nF 237 1 0.5\nF 237 2 0.5\nF 2 UW\n"
                                  << "K 1 600 50000\nK 4 1 1 1 200 1 1\n";
  if (chdir(dir.c_str()) != 0) return 2;
  test::runCaseHere();

  double smallest = 1e30;
  for (int c = 1; c <= NoCells; ++c) smallest = std::min(smallest, Cvol[c]);
  check(NoCells > 0 && smallest > 0, "smallest cell volume (m3)", smallest, 0);
  if (algorithm == 9 && sill) {
    // The channel's third column is grid column 4 (the grid starts at i = 2).
    int steps = 0;
    for (int j = 2; j <= kColumnsAcross + 1; ++j) steps += GridSlopeClassI[4][j] != 0;
    check(steps >= 1, "step faces downstream of the sill's rise", steps, 1);
  }
  if (multi) {
    // Some top cells face several cells of a deeper column.
    int listing = 0;
    for (int c = 1; c <= NoCells; ++c) listing += CcelleNo[c] + CcellwNo[c] + CcellsNo[c] + CcellnNo[c] > 0;
    check(listing >= 1, "top cells facing several cells", listing, 1);
  } else if (algorithm == 11) {
    const int moved = checkMovedCorners();
    check(moved >= 2 * (kColumnsAlong + 1), "moved waterline corners", moved, 2 * (kColumnsAlong + 1));
  }

  check(logContains("Solution converged"), "converged below the residual limit", 0, 0);
  const double inflow = GroupDischarge[1];
  double worst = 0;
  const auto sections = crossSectionDischarges();
  for (const auto& [key, q] : sections) worst = std::max(worst, std::fabs(q - inflow) / inflow);
  check(sections.size() >= kColumnsAlong - 1, "cross-sections", static_cast<double>(sections.size()),
        kColumnsAlong - 1);
  check(worst < 1e-6, "largest relative discharge error of a cross-section", worst, 1e-6);
  return failures;
}

// --- Two processes, the generation ----------------------------------------------

// The points of the cells of column i, j by j, each cell bottom to top.
std::vector<double> columnPoints(int i) {
  std::vector<double> v;
  const Block& k = Blocks[1];
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int c = static_cast<int>(GridZ[i][j][0]); c > 0; c = Ccellt[c])
      for (int corner = 1; corner <= 8; ++corner) {
        const int p = pointOf(corner)[c];
        v.insert(v.end(), {Px[p], Py[p], Pz[p]});
      }
  return v;
}

int chain() {
  test::allocateSmallModel({.gridI = kColumnsAlong + 3, .gridJ = kColumnsAcross + 3, .gridK = 11});
  FSets.GridAlgorithm = 11;
  FSets.ColumnWalkUp = 0;
  FSets.WetDryEdgeMode = 1;
  DryDepth = kThreshold;
  OneCellDepth = 0.1;
  FSets.FixedMaxDepth = 1.2;
  FSets.MpiSideExchangeFlag = 1;
  MpiBlock = MpiRank + 1;

  // The channel's columns cut into parts; the last column of one part is
  // the first of the next.
  const int cut = (kColumnsAlong - 1 + NoProcesses - 1) / NoProcesses;
  const int first = 1 + MpiRank * cut, last = MpiRank == NoProcesses - 1 ? kColumnsAlong : first + cut;
  Block& k = Blocks[1];
  k.iFirst = 2;
  k.iLast = last - first + 2;
  k.jFirst = 2;
  k.jLast = kColumnsAcross + 1;
  k.zLevelFlag = 1;
  NoBlocks = 1;
  for (int i = 1; i <= k.iLast; ++i)
    for (int j = 1; j <= k.jLast; ++j) {
      GridX[i][j] = lineX(first + i - 2);
      GridY[i][j] = lineY(j - 1);
      const double zb = bed(first + i - 2, j - 1);
      for (int n = 1; n <= GSets.NoGridK; ++n) GridZ[i][j][n] = zb + (kWater - zb) * (n - 1) / (GSets.NoGridK - 1);
    }

  const int result = Unstructure();
  check(result == 1, "generation result", result, 1);
  const int moved = checkMovedCorners();
  check(moved > 0, "moved waterline corners", moved, 1);

  // The first column goes to the previous process, which holds it as its last.
  // Seen from the first process alone, the dry strip's end in that column
  // would pull a waterline point 0.0625 m upstream, which the second process,
  // seeing the column beyond, would not do.
  std::vector<double> mine = columnPoints(k.iFirst), last_ = columnPoints(k.iLast);
  int count = static_cast<int>(mine.size()), expected = -1;
  const int up = MpiRank > 0 ? MpiRank - 1 : MPI_PROC_NULL;
  const int down = MpiRank + 1 < NoProcesses ? MpiRank + 1 : MPI_PROC_NULL;
  MPI_Sendrecv(&count, 1, MPI_INT, up, 91, &expected, 1, MPI_INT, down, 91, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  std::vector<double> theirs(down != MPI_PROC_NULL ? std::max(expected, 0) : 0);
  MPI_Sendrecv(mine.data(), count, MPI_DOUBLE, up, 92, theirs.data(), static_cast<int>(theirs.size()), MPI_DOUBLE,
               down, 92, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  if (down != MPI_PROC_NULL) {
    check(theirs.size() == last_.size() && !last_.empty(), "points of the shared column, the next process's count",
          static_cast<double>(last_.size()), static_cast<double>(theirs.size()));
    double worst = theirs.size() == last_.size() ? 0 : 1e30;
    for (std::size_t n = 0; n < theirs.size() && n < last_.size(); ++n)
      worst = std::max(worst, std::fabs(theirs[n] - last_[n]));
    check(worst == 0, "largest coordinate difference in the shared column (m)", worst, 0);
  }
  return failures;
}

}  // namespace

int runMain(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int result = 2;
  if (mode == "chain") {
    test::startChainTest(argc, argv, "bank-channel", "chain");
    result = chain();
  } else {
    quelm::test::startTestProcess(argc, argv);
    const std::string variant = argc > 3 ? argv[3] : "";
    if (mode == "flow") result = flow(argc > 2 ? std::atoi(argv[2]) : 11, variant == "step", variant == "multi");
  }
  finishMpi();
  return result;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
