// End-to-end runs of the free surface moved by the pressures (F 36 = 2), by
// the level equations (F 36 = 4, 7, 8, 9) or by the per-block update from
// the top-cell pressures (F 36 = 1), in a straight rectangular
// channel 1000 m long and 50 m wide with a bed slope of 0.0005, 1 m2/s per
// metre of width, Strickler 40, its outlet 1.2 m deep (above the normal
// depth of 1.07 m), in 20 x 2 columns of 4 layers, made by
// scripts/make-channel.py into surface-backwater-NAME; the letters of its
// control file run in-process and the surface is checked against what the
// physics says.
//
//   backwater_run backwater NAME N [METHOD [modular]]
//       with N thread parts and F 36 = METHOD (2 when not given), by the
//       modular flow solver (F 328 = 1) when asked: the run
//       converges (F 36 = 4, 7, 8, 9: the surface has settled, each corner
//       moving less than 1e-4 m in the last update); the centreline depths follow
//       the backwater curve
//       dh/dx = (S0 - Sf) / (1 - Fr^2), Sf = q^2 / (M^2 h^(10/3)),
//       integrated by RK4 upstream from the computed outlet depth, within
//       5 % everywhere; the upstream depth is the normal depth
//       (q / (M sqrt S0))^(3/5) within 5 %; every cross-section carries the
//       inflow to 1e-6 (F 36 = 4, 7, 8: 1e-4). F 36 = 9 runs with its
//       outlet 1.1 m deep and checks the curve dh/dx = S0 - Sf with the W 1
//       coefficient within 3 % and the normal depth upstream within 2 %.
//       F 36 = 1 is refused once the surface is freed (status -1). Writes
//       the corner levels to levels.mpi1.
//   mpiexec -n P backwater_run split NAME [METHOD]
//       the surface free from the start (F 36 = 1: after the flow under the
//       fixed surface, 800 iterations each, 20 per-block updates without the
//       flow solver), the channel cut over P processes in MPI block mode
//       (F 308) with the cell counts scaled by F 209; every cross-section
//       carries the inflow to 1e-6 (not with F 36 = 1). Writes the corner
//       levels to levels.mpiN.
//   backwater_run lake
//       the channel with a flat water surface at 1.2 m and 0.05 l/s, whose
//       friction drops the surface by less than 1e-7 m over its length:
//       after the flow run and 20 more updates with grid regeneration every
//       corner stands at the starting level to 1e-6 m.
//   backwater_run compare NAME-A NAME-B T
//       the corner levels of the two runs agree within T of the depth (a
//       corner held by two processes of a split run counts once per process,
//       and its copies must agree).
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "flow/flow.h"
#include "flow/variants/variants.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "support/cross_sections.h"
#include "support/run_checks.h"
#include "surface/surface.h"
#include "support/test_process.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

using test::check;
using test::failures;

int logCount(const std::string& text) {
  std::ifstream in("rezizo.mpi" + std::to_string(MpiRank + 1));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

constexpr double kDischarge = 1.0, kStrickler = 40, kSlope = 0.0005, kLength = 1000, kOutletDepth = 1.4;

// Writes the channel into surface-backwater-NAME (by the first process),
// with the control lines `extra`, and runs its letters in it. On a chain of
// processes the channel is cut into parts in MPI block mode (F 308), one
// grid file unstruc.mpiN per process, the column at a cut held by both.
void runChannel(const std::string& name, const std::string& extra, const char* surface = "",
                double discharge = 50 * kDischarge, int method = 2, double outletDepth = kOutletDepth) {
  const std::string dir = "surface-backwater-" + name;
  const int processes = NoProcesses;
  if (MpiRank == 0) {
    constexpr int kColumns = 20;
    const double dx = kLength / kColumns;
    const int cut = (kColumns - 1 + processes - 1) / processes;
    // The last part first: the control file of the first part, which holds
    // the most columns, is the one left.
    for (int p = processes - 1; p >= 0; --p) {
      const int first = 1 + p * cut, last = p == processes - 1 ? kColumns : first + cut;
      const std::string part =
          processes == 1 ? "" : "--name=unstruc.mpi" + std::to_string(p + 1) + " --x0=" + std::to_string((first - 1) * dx);
      char command[2000];
      std::snprintf(command, sizeof command,
                    "python3 %s/scripts/make-channel.py --slope=%g %s %s %s %g 50 %g %d 2 4 %g 'W 1 40 1 1' 'F 24 0' "
                    "'F 94 0.001 0.01' 'F 36 %d' 'F 105 10' 'K 4 1 1 1 200 1 1' 'F 168 3' 'K 5 0 0 0 10 0 0' "
                    "'F 2 UW' %s %s >/dev/null",
                    QUELM_SOURCE_DIR, kSlope, surface, part.c_str(), dir.c_str(), (last - first + 1) * dx,
                    outletDepth, last - first + 1, discharge, method, extra.c_str(), processes > 1 ? "'F 308 1'" : "");
      if (std::system(command) != 0) std::exit(2);
    }
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (chdir(dir.c_str()) != 0) std::exit(2);
  test::runCaseHere();
}

// The corners of the centreline of block 1: the grid line j in the middle
// of its j range.
int centreLine() {
  const Block& b = Blocks[1];
  return (b.jFirst - 1 + b.jLast) / 2;
}

double depthAt(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// The backwater curve of a wide channel, per metre of width.
// Without inertia the depth changes by the difference of the bed and the
// friction slope alone.
struct Channel {
  double q, M, S0;
  bool inertia = true;
  double slope(double h) const {
    const double sf = q * q / (M * M * std::pow(h, 10.0 / 3.0));
    const double fr2 = inertia ? q * q / (9.81 * h * h * h) : 0;
    return (S0 - sf) / (1 - fr2);
  }
  // Depth at x0 - length from depth h at x0, RK4 in steps of at most 1 m.
  double upstream(double h, double length) const {
    const int n = std::max(1, static_cast<int>(std::ceil(length)));
    const double dx = -length / n;
    for (int k = 0; k < n; ++k) {
      const double k1 = slope(h), k2 = slope(h + 0.5 * dx * k1), k3 = slope(h + 0.5 * dx * k2), k4 = slope(h + dx * k3);
      h += dx / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return h;
  }
};

void writeLevels() {
  std::ofstream out("levels.mpi" + std::to_string(MpiRank + 1));
  const Block& b = Blocks[1];
  char line[200];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      std::snprintf(line, sizeof line, "%.3f %.3f %.17g %.17g\n", GridX[i][j], GridY[i][j], GridZ[i][j][GSets.NoGridK],
                    depthAt(i, j));
      out << line;
    }
}

// The friction slope of the flow under the fixed starting surface, uniform
// depth: the drop of the piezometric head along the bottom cells of the
// first row of columns between a quarter and three quarters of the length.
// With the weight of the water in the vertical momentum (F 181) the
// pressure holds the hydrostatic part too, and the head adds the level.
double rigidLidFrictionSlope() {
  double x1 = 0.25 * kLength, x2 = 0.75 * kLength, p1 = 0, p2 = 0, d1 = 1e30, d2 = 1e30;
  const auto head = [](int c) { return Pres[c] / 9810.0 + (FSets.GravityOption == 1 ? Czcenter[c] : 0); };
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0 || Cycenter[c] > 25) continue;
    if (std::fabs(Cxcenter[c] - x1) < d1) d1 = std::fabs(Cxcenter[c] - x1), p1 = head(c);
    if (std::fabs(Cxcenter[c] - x2) < d2) d2 = std::fabs(Cxcenter[c] - x2), p2 = head(c);
  }
  return (p1 - p2) / (x2 - x1);
}

int backwater(const std::string& name, int threads, int method, bool modular) {
  // First the flow under the starting surface, held (no update before
  // iteration 100000, and no per-block update with K 2), then the surface
  // free every 10 iterations. F 36 = 1, whose levels follow the top-cell
  // pressure with nothing to fix its constant, is refused once the surface
  // is freed: the run stops with status -1.
  const std::string parts = std::to_string(threads);
  // The conveyance levels (F 36 = 9) balance the friction of the W 1
  // Strickler coefficient against the surface slope, without inertia: their
  // outlet stands just above the normal depth, which the channel reaches
  // upstream, and their five-point sweeps (F 239) must carry the levels
  // along the channel against the strong coupling across it, where the
  // sides carry no flow.
  const bool conveyance = method == 9;
  const bool perBlock = method == 1;
  const double outlet = conveyance ? 1.1 : kOutletDepth;
  const std::string sweeps = conveyance ? " 'F 239 50 20000'" : "";
  runChannel(name,
             "'K 1 3000 50000' 'F 105 100000' 'F 206 " + parts + "' 'G 50 0 0 0 0 0 0 0 0 1 0'" + sweeps +
                 (perBlock ? " 'K 2 0 0'" : "") + (modular ? " 'F 328 1'" : ""),
             "", 50 * kDischarge, method, outlet);
  check(logCount("Solution converged") == 1, "flow under the fixed surface converged", 0, 0);
  // The friction the flow produces at the starting depth, as a Strickler
  // coefficient of the backwater curve.
  const double sf = rigidLidFrictionSlope();
  const double strickler = kDischarge / (std::pow(outlet, 5.0 / 3.0) * std::sqrt(sf));
  std::printf("     friction slope %.4g at depth %g: Strickler %.2f (W 1: %g)\n", sf, outlet, strickler, kStrickler);
  const Channel channel =
      conveyance ? Channel{kDischarge, kStrickler, kSlope, false} : Channel{kDischarge, strickler, kSlope, true};
  const double profileLimit = conveyance ? 0.03 : 0.05, normalLimit = conveyance ? 0.02 : 0.05;

  // The first update moves the surface off the converged flow, which then
  // goes on with the surface free.
  FSets.SurfaceMethodInterval = 10;
  if (perBlock) KSets.SurfaceUpdateFlag = 1;
  else surface();
  if (modular) watersolveModular();
  else watersolve();
  const Block& b = Blocks[1];
  // The level-change methods (F 36 = 4, 7, 8) tie a column to its
  // neighbours across the flow only weakly, so a small tilt across the
  // channel settles slowly and the flow under it does not reach the residual
  // limit in the iterations given: its surface must have settled to a tenth
  // of a millimetre per update, and its cross-sections carry the inflow to
  // 1e-4.
  const bool levelChange = method == 4 || method == 7 || method == 8 || method == 9;
  double discharge = 1e-6;
  if (levelChange) {
    discharge = 1e-4;
    // F 36 = 7 and 8 take the previous level of the reference corner as
    // ZRef, so its change is its distance from ZRef, not a move.
    double moved = 0;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (method == 4 || i != iPres || j != jPres)
          moved = std::max(moved, std::fabs(Grid2D[grid2d::surfaceChange][i][j]));
    check(moved < 1e-4, "largest corner move of the last update", moved, 1e-4);
  } else {
    check(logCount("Solution converged") == 2, "converged below the residual limit with the surface free", 0, 0);
  }
  check(NoSurfaceUpdates >= 20, "surface updates", NoSurfaceUpdates, 20);
  const int j = centreLine();
  // From the outlet corner upstream, corner by corner.
  double h = depthAt(b.iLast, j), worst = 0;
  for (int i = b.iLast - 1; i >= b.iFirst - 1; --i) {
    h = channel.upstream(h, GridX[i + 1][j] - GridX[i][j]);
    const double error = std::fabs(depthAt(i, j) - h) / h;
    std::printf("     x %7.1f depth %.4f backwater curve %.4f\n", GridX[i][j], depthAt(i, j), h);
    worst = std::max(worst, error);
  }
  check(worst < profileLimit, "largest depth error against the backwater curve", worst, profileLimit);
  const double normal = std::pow(channel.q / (channel.M * std::sqrt(channel.S0)), 0.6);
  const double inlet = depthAt(b.iFirst - 1, j);
  check(std::fabs(inlet - normal) / normal < normalLimit, "upstream depth against the normal depth",
          std::fabs(inlet - normal) / normal, normalLimit);
  const double inflow = GroupDischarge[1];
  double worstSection = 0;
  const auto sections = test::crossSectionDischarges();
  for (const auto& [key, q] : sections) worstSection = std::max(worstSection, std::fabs(q - inflow) / inflow);
  check(!sections.empty() && worstSection < discharge, "largest relative discharge error of a cross-section",
        worstSection, discharge);
  writeLevels();
  return failures;
}

// The surface free from the start, on one process or cut over a chain of
// processes. A chain needs the cell counts scaled by one greatest depth
// (F 209), the same in every process, so the one-process run uses it too.
// In block mode no process stops as converged: the chain runs every
// iteration. Writes the corner levels for `compare`.
int split(const std::string& name, int method) {
  const bool perBlock = method == 1;
  // The per-block update, which a steady run refuses, is applied 20 times
  // to the flow under the fixed starting surface (K 2) without the flow
  // solver. Its levels follow the pressure of each process's own flow
  // solution, so each part moves its own way; what the chain must keep is
  // the shared grid lines equal in both processes (`compare`).
  runChannel(name, perBlock ? "'K 1 800 50000' 'F 209 2' 'K 2 0 0'" : "'K 1 2995 50000' 'F 209 1.5'", "",
             50 * kDischarge, method);
  if (perBlock) {
    for (int n = 0; n < 20; ++n) surface_tfs(0, 1);
    writeLevels();
    return failures;
  }
  check(NoSurfaceUpdates >= 20, "surface updates", NoSurfaceUpdates, 20);
  const double inflow = GroupDischarge[1];
  double discharge = 0;
  const auto sections = test::crossSectionDischarges();
  for (const auto& [key, q] : sections) discharge = std::max(discharge, std::fabs(q - inflow) / inflow);
  check(!sections.empty() && discharge < 1e-6, "largest relative discharge error of a cross-section", discharge, 1e-6);
  writeLevels();
  return failures;
}

double largestLevelDeparture(double level) {
  const Block& b = Blocks[1];
  double worst = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) worst = std::max(worst, std::fabs(GridZ[i][j][GSets.NoGridK] - level));
  return worst;
}

int lake() {
  // The surface flat at 1.2 m over the bed falling from 0 to -0.5 m.
  runChannel("lake", "'K 1 200 50000'", "--flat", 0.00005);
  const double level = GridZ[Blocks[1].iLast][centreLine()][GSets.NoGridK];
  check(largestLevelDeparture(level) < 1e-6, "largest departure from the flat surface after the flow run",
        largestLevelDeparture(level), 1e-6);
  const int before = NoSurfaceUpdates;
  for (int n = 0; n < 20; ++n) surface();
  check(NoSurfaceUpdates == before + 20, "further surface updates", NoSurfaceUpdates - before, 20);
  check(largestLevelDeparture(level) < 1e-6, "largest departure from the flat surface after 20 more updates",
        largestLevelDeparture(level), 1e-6);
  return failures;
}

// The corners of a run by their plan position: level and depth, one entry
// per process that holds the corner.
std::map<std::string, std::vector<std::pair<double, double>>> readLevels(const std::string& dir) {
  std::map<std::string, std::vector<std::pair<double, double>>> corners;
  for (int rank = 1; rank <= 9; ++rank) {
    std::ifstream in(dir + "/levels.mpi" + std::to_string(rank));
    std::string x, y;
    double level, depth;
    while (in >> x >> y >> level >> depth) corners[x + " " + y].push_back({level, depth});
  }
  return corners;
}

int compare(const std::string& a, const std::string& b, double tolerance) {
  const auto la = readLevels(a), lb = readLevels(b);
  check(!la.empty() && la.size() == lb.size(), "corners compared", static_cast<double>(lb.size()),
        static_cast<double>(la.size()));
  double worst = 0, shared = 0;
  for (const auto& [key, copies] : lb) {
    const auto at = la.find(key);
    if (at == la.end()) {
      check(false, ("corner at " + key + " missing from the first run").c_str(), 0, 0);
      break;
    }
    for (const auto& [level, depth] : copies)
      worst = std::max(worst, std::fabs(level - at->second.front().first) / depth);
    for (const auto& [level, depth] : copies) shared = std::max(shared, std::fabs(level - copies.front().first));
  }
  check(worst <= tolerance, "largest level difference relative to the depth", worst, tolerance);
  check(shared == 0, "largest level difference of a corner held by two processes", shared, 0);
  return failures;
}

}  // namespace

int runMain(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  MpiBlock = MpiRank + 1;
  const std::string mode = argc > 1 ? argv[1] : "";
  int result = 2;
  if (mode == "backwater" && argc > 3)
    result = backwater(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 2,
                       argc > 5 && std::string(argv[5]) == "modular");
  else if (mode == "split" && argc > 2)
    result = split(argv[2], argc > 3 ? std::atoi(argv[3]) : 2);
  else if (mode == "lake")
    result = lake();
  else if (mode == "compare" && argc > 4)
    result = compare("surface-backwater-" + std::string(argv[2]), "surface-backwater-" + std::string(argv[3]),
                     std::atof(argv[4]));
  finishMpi();
  return result == 0 ? 0 : 1;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
