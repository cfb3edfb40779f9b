// Groundwater levels in the columns of the groundwater block: a storage and
// conduction equation per column, held at the water surface where the
// column of the block beside it is wet (letter G); and the 3D flow in that
// block alone with its own time step (letter D).
#include "flow/variants/groundwater.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/input_file.h"
#include "common/line_reader.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "flow/flow.h"
#include "flow/steps/outer_iteration.h"
#include "flow/variants/variants.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// A fixed level: its centre coefficient outweighs every other term, and a
// centre coefficient at least kFixedLimit keeps the column out of the time
// step.
constexpr double kFixed = 1e30;
constexpr double kFixedLimit = 10000;
// The start level where no wlinit file is given, m.
constexpr double kDefaultLevel = 1.1;

int bedCellAt(int i, int j) {
  if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= pointbed.rows() ||
      static_cast<std::size_t>(j) >= pointbed.cols())
    return 0;
  const int b = pointbed[i][j];
  return b >= 1 && b <= NoBedCells && static_cast<std::size_t>(b) < Bwlinit.size() ? b : 0;
}

// The bottom cell of column (i, j), 0 for a column without cells.
int bottomCellAt(int i, int j) {
  const int b = bedCellAt(i, j);
  return b > 0 && isCell(Bcellt[b]) ? Bcellt[b] : 0;
}

// The level of the top of the column whose bottom cell is c.
double columnTop(int c) {
  const int top = topCellOf(c);
  return Czcenter[top] + Ckdist[top];
}

// The water level of river column (i, j) whose bottom cell is s, from the
// water levels of its wet corner points.
double riverLevel(int i, int j, int s) {
  const double top = columnTop(s);
  const int k = GSets.NoGridK;
  if (!GridZ.allocated() || i < 1 || j < 1 || static_cast<std::size_t>(i) >= GridZ.size0() ||
      static_cast<std::size_t>(j) >= GridZ.size1() || static_cast<std::size_t>(k) >= GridZ.size2())
    return top;
  const int ci[4] = {i - 1, i, i, i - 1}, cj[4] = {j - 1, j - 1, j, j};
  double level[4], depth[4];
  for (int n = 0; n < 4; ++n) {
    level[n] = GridZ[ci[n]][cj[n]][k];
    depth[n] = level[n] - GridZ[ci[n]][cj[n]][1];
  }
  return heldWaterLevel(level, depth, std::max(DryDepth, 0.0), top);
}

int lastLowerLayerBlock() {
  int found = 0;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b)
    if (Blocks[b].lowerLayerFlag == 1) found = b;
  return found;
}

// Without the block there is nothing to compute, and the levels the
// seepage, slide and surface steps read would be missing: the run ends.
[[noreturn]] void stopWithoutGroundwaterBlock() {
  stopRun(-1,
          "Error in groundwater computation: groundwater grid not generated\n"
          "Data sets F 262 (groundwater) or F 236 (lower layer) are missing in your control file\n\n");
}

void firstCall() {
  const int used = readGroundwaterLevels("wlinit");
  if (used < 0) {
    std::snprintf(StatusText, sizeof StatusText, "have not used 'wlinit' file ");
    for (int b = 1; b <= NoBedCells && static_cast<std::size_t>(b) < Bwlinit.size(); ++b) Bwlinit[b] = kDefaultLevel;
  } else {
    logWrite("Have read %d water level points from wlinit file\n", used);
  }
  Groundwater.sweepPairs = FSets.GroundwaterOption == kGroundwaterComputed ? KSets.iterGlobalMax : 20;
  Groundwater.block = lastLowerLayerBlock();
  Groundwater.started = true;
  if (Groundwater.block == 0) stopWithoutGroundwaterBlock();
  computeBedCellAreas();
}

// Calls visit(i, j, b, c) for the columns of the groundwater block that have
// a bottom cell, j outer and i inner, ascending or descending.
template <class Visit>
void forColumns(const Block& block, bool ascending, Visit visit) {
  for (int jj = block.jFirst; jj <= block.jLast; ++jj) {
    const int j = ascending ? jj : block.jFirst + block.jLast - jj;
    for (int ii = block.iFirst; ii <= block.iLast; ++ii) {
      const int i = ascending ? ii : block.iFirst + block.iLast - ii;
      if (const int c = bottomCellAt(i, j)) visit(i, j, bedCellAt(i, j), c);
    }
  }
}

// The conductance towards a neighbour: K inside the block where the
// neighbouring column has a cell, none across the block's edge.
double conductance(bool inside, int neighbour) { return inside && isCell(neighbour) ? FSets.GroundwaterConductance : 0.0; }

// Column (i, j) of the groundwater block faces column (i, j - d) of the
// block before it; 0 for no block before.
int facingShift(const Block& block) {
  return Groundwater.block > 1 ? block.jLast - Blocks[Groundwater.block - 1].jLast : 0;
}

void assemble(const Block& block, Vec1<double>& level, Vec1<double>& previous) {
  const int d = facingShift(block);
  forColumns(block, true, [&](int i, int j, int b, int c) {
    const double area = m_armap[i][j], storage = area / TimeStep;
    level[c] = previous[c] = Bwlinit[b];
    Cas[c] = conductance(j > block.jFirst, Ccells[c]);
    Can[c] = conductance(j < block.jLast, Ccelln[c]);
    Caw[c] = conductance(i > block.iFirst, Ccellw[c]);
    Cae[c] = conductance(i < block.iLast, Ccelle[c]);
    Cap[c] = Cas[c] + Can[c] + Caw[c] + Cae[c] + storage;
    Csource[c] = previous[c] * storage;
    if (const int s = d != 0 ? bottomCellAt(i, j - d) : 0) {
      // The water of the column beside holds the groundwater at its level.
      const double z = riverLevel(i, j - d, s);
      Cap[c] = kFixed, Csource[c] = kFixed * z, level[c] = z;
      return;
    }
    // Beside a dry column the groundwater stays at or below the ground
    // surface, in both columns. The level is held at the bottom cell, which
    // carries the equation.
    const double ground = columnTop(c);
    Bwlinit[b] = std::min(Bwlinit[b], ground);
    if (const int facing = d != 0 ? bedCellAt(i, j - d) : 0) Bwlinit[facing] = std::min(Bwlinit[facing], ground);
    level[c] = previous[c] = Bwlinit[b];
    Csource[c] = previous[c] * storage;
  });
}

void sweep(const Block& block, bool ascending, Vec1<double>& level) {
  // A side without a coefficient has no neighbour to read.
  const auto from = [&level](double a, int n) { return a > 0 ? a * level[n] : 0.0; };
  forColumns(block, ascending, [&](int, int, int, int c) {
    const double neighbours =
        from(Cae[c], Ccelle[c]) + from(Caw[c], Ccellw[c]) + from(Can[c], Ccelln[c]) + from(Cas[c], Ccells[c]);
    level[c] = groundwaterLevel(Cap[c], neighbours, Csource[c]);
  });
}

// The next time step starts from the levels just computed. (Taking the
// storage source from the previous old level before updating it would make
// every step start from the level two steps back, which halves the rate at
// which the groundwater spreads.)
void timeStep(const Block& block, Vec1<double>& level, Vec1<double>& previous) {
  forColumns(block, true, [&](int i, int j, int, int c) {
    if (Cap[c] >= kFixedLimit) return;
    previous[c] = level[c];
    Csource[c] = previous[c] * m_armap[i][j] / TimeStep;
  });
  Time += TimeStep;
}

}  // namespace

int readGroundwaterLevels(const std::string& path) {
  requireRegularFile(path.c_str());
  const OpenFile file(std::fopen(path.c_str(), "r"));
  if (!file) return -1;
  // Each line "i j level" whole, on a column inside the grid: a short, text
  // or non-finite line and a column outside were passed over or ended the
  // reading without a word.
  LineReader lines(file.get(), path.c_str(), -3);
  int used = 0;
  long records = 0;
  const long limit = 5L * NoCells;
  while (lines.next()) {
    if (++records > limit)
      lines.refuse("the file holds more than " + std::to_string(limit) + " records (five per cell)");
    lines.requireFields(3, "i j level");
    const int i = static_cast<int>(lines.integer(0, "i", 1, GSets.NoGridI - 1));
    const int j = static_cast<int>(lines.integer(1, "j", 1, GSets.NoGridJ - 1));
    const double level = lines.number(2, "the water level", -MaxLevelMagnitude, MaxLevelMagnitude);
    const int b = bedCellAt(i, j);
    if (b == 0) continue;
    Bwlinit[b] = level;
    ++used;
  }
  return used;
}

void computeGroundwater() {
  if (!Bwlinit.allocated() || !CfOwn.allocated() || !Cf_oldOwn.allocated()) return;
  if (!Groundwater.started) firstCall();
  const Block& block = Blocks[Groundwater.block];
  Vec1<double>& level = CfOwn;
  Vec1<double>& previous = Cf_oldOwn;
  assemble(block, level, previous);
  bool pauseLogged = false;
  for (int pair = 0; pair < Groundwater.sweepPairs; ++pair) {
    sweep(block, true, level);
    sweep(block, false, level);
    forColumns(block, true, [&](int, int, int b, int c) { Bwlinit[b] = level[c]; });
    if (FSets.GroundwaterOption == kGroundwaterComputed) timeStep(block, level, previous);
    // A batch run has nobody to lift a pause: it is passed.
    if (PauseFlag == kPauseCorrections && !pauseLogged) {
      logWrite("PauseFlag = 3 in the groundwater computation: passed\n");
      pauseLogged = true;
    }
  }
}

void logGroundwaterLevels() {
  if (!Groundwater.started || Groundwater.block == 0 || !Bwlinit.allocated()) return;
  const Block& block = Blocks[Groundwater.block];
  int columns = 0, held = 0;
  double lowest = 0, highest = 0, sum = 0;
  const int d = facingShift(block);
  forColumns(block, true, [&](int i, int j, int b, int) {
    const double z = Bwlinit[b];
    lowest = columns == 0 ? z : std::min(lowest, z);
    highest = columns == 0 ? z : std::max(highest, z);
    sum += z;
    ++columns;
    if (d != 0 && bottomCellAt(i, j - d) != 0) ++held;
  });
  if (columns == 0) {
    logWrite("Groundwater levels: block %d has no column with cells\n", Groundwater.block);
    return;
  }
  if (FSets.GroundwaterOption == kGroundwaterComputed && !isTransient()) {
    // Without a time step the storage term outweighs the conduction a
    // billionfold: the sweeps leave every free column where it started.
    logWrite("Groundwater levels: a steady run (no time step in F 17 or F 33) leaves them at their start levels "
             "(wlinit, else 1.1 m) but for the columns held by the water beside them and those limited to the ground; "
             "a time step lets them spread. %d columns of block %d from %.4f m to %.4f m (mean %.4f m), %d of them "
             "held at the water surface of the wet column beside them. They serve the seepage, sand-slide and surface "
             "steps; no result file holds them\n",
             columns, Groundwater.block, lowest, highest, sum / columns, held);
    return;
  }
  logWrite("Groundwater levels after %d %s: %d columns of block %d from %.4f m to %.4f m (mean %.4f m), %d of them "
           "held at the water surface of the wet column beside them. They serve the seepage, sand-slide and surface "
           "steps; no result file holds them\n",
           Groundwater.sweepPairs, FSets.GroundwaterOption == kGroundwaterComputed ? "time steps" : "sweep pairs", columns,
           Groundwater.block, lowest, highest, sum / columns, held);
}

namespace {

// What the groundwater block exchanges: the largest flux through a surface
// of its own, and the net flux out of it through the surfaces it shares with
// the cells of other blocks (kg/s).
struct BlockFluxes {
  double largest = 0, out = 0;
};
BlockFluxes blockFluxes(const Block& k) {
  auto inside = [&k](int c) { return c >= k.firstCell && c <= k.lastCell && c >= 1; };
  BlockFluxes f;
  for (int s = 1; s <= NoSurface; ++s) {
    const bool in1 = inside(Fcell1[s]), in2 = inside(Fcell2[s]);
    if (!in1 && !in2) continue;
    f.largest = std::max(f.largest, std::fabs(Fflux[s]));
    // Fflux runs from Fcell1 to Fcell2.
    if (in1 && !in2 && isCell(Fcell2[s])) f.out += Fflux[s];
    if (in2 && !in1 && isCell(Fcell1[s])) f.out -= Fflux[s];
  }
  return f;
}

}  // namespace

void solveFlowGroundwaterBlock() {
  int block = 0;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b)
    if (Blocks[b].lowerLayerFlag > 0) block = b;
  if (block == 0) stopWithoutGroundwaterBlock();
  const double timeStep = TimeStep;
  TimeStep = FSets.GroundwaterBlockTimeStep;
  // The groundwater block alone, for the rest of the process.
  if (block > MaxBlockGroupEntries) stopRun(-1, "Error: the groundwater block %d lies beyond the %d block groups of G 25\n", block, MaxBlockGroupEntries);
  NoBlockGroupEntries = block;
  BlockGroup[1] = 0;
  BlockGroup[block] = 1;
  const Block& k = Blocks[block];
  logWrite("Flow in the groundwater block (letter D): block %d, cells %d to %d, time step %g s (F 326)\n", block,
           k.firstCell, k.lastCell, TimeStep);
  watersolve();
  int equation = 0;
  const double largest = largestOfResiduals(&equation);
  const BlockFluxes f = blockFluxes(k);
  logWrite("Groundwater block %d: flow ended at iteration %d. Residuals U V W pressure-correction k epsilon: "
           "%8.2e %8.2e %8.2e %8.2e %8.2e %8.2e, largest %8.2e; largest flux through a surface %.4g kg/s, net flux "
           "out to the other blocks %.4g kg/s\n",
           block, Iter, MaxResidual[1], MaxResidual[2], MaxResidual[3], MaxResidual[4], MaxResidual[5],
           MaxResidual[6], largest, f.largest, f.out);
  TimeStep = timeStep;
}

}  // namespace quelm
