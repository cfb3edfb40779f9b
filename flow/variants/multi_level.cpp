// The multi-level flow solution (F 152): the flow is solved on coarse
// levels appended to the grid (level 2 one cell per water column, each
// further level 2 x 2 cells of the one below) from the coarsest to the
// finest in every cycle, each coarse level's correction carried down to the
// next finer one.
#include <algorithm>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/variants/flow_levels.h"
#include "flow/variants/variants.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

namespace {

constexpr int kSedimentCycles = 20;
constexpr double kEpsilonFloor = 1e-15;

// The variables carried between the levels, in their order.
Vec1<double>& levelVariable(int j) {
  switch (j) {
    case 1: return U;
    case 2: return V;
    case 3: return W;
    case 4: return Pres;
    case 5: return Ck;
    default: return Ceps;
  }
}

// The appended blocks: one per level from 2 up, and one (level 1 itself)
// with a single level.
int appendedBlocks() { return std::max(FSets.NoFlowLevels - 1, 1); }
int levelBlock(int n) { return n + NoBlocks - FSets.NoFlowLevels; }
bool levelsBuilt() { return NoBlocks >= 1 && Blocks[NoBlocks].skipFlag != 0; }

void selectLevel(int n) {
  FlowLevel = n;
  CurrentBlock = levelBlock(n);
  const Block& b = Blocks[CurrentBlock];
  FirstCell = n == 1 ? 1 : b.firstCell;
  LastCell = b.lastCell;
  FirstSurface = n == 1 ? 1 : b.firstSurface;
  LastSurface = b.lastSurface;
}

// Builds the levels when the grid has none (a new or regenerated grid); a
// build that ran out of room ends the run rather than solve on part of them.
void ensureLevels() {
  if (levelsBuilt()) return;
  const int blocksBefore = NoBlocks;
  buildGridLevels(FSets.NoFlowLevels);
  if (NoBlocks != blocksBefore + appendedBlocks() || !levelsBuilt() || !CmgLinks.allocated())
    stopRun(-1,
            "Error: the %d grid levels of F 152 do not fit the cell and surface capacities, increase F 65 "
            "(%d of %d levels built)\n",
            FSets.NoFlowLevels, NoBlocks - blocksBefore + 1, FSets.NoFlowLevels);
}

// The mean of x over the finest-level column that starts at cell `bottom`,
// its top cell included.
double columnMean(const Vec1<double>& x, int bottom) {
  double sum = 0;
  int cells = 0;
  for (int c = bottom; isCell(c) && cells <= NoCells; c = Ccellt[c]) {
    sum += x[c];
    ++cells;
  }
  return cells > 0 ? sum / cells : 0.0;
}

double childMean(const Vec1<double>& x, int k) {
  double sum = 0;
  for (int m = 1; m <= 4; ++m)
    if (isCell(CmgLinks[k][m])) sum += x[CmgLinks[k][m]];
  return 0.25 * sum;
}

// k and epsilon stay positive after a correction.
void floorTurbulence(int j, double& value) {
  if (j == 5 && !(value > FSets.MinKinen)) value = FSets.MinKinen;
  if (j == 6 && !(value > kEpsilonFloor)) value = kEpsilonFloor;
}

// The values of the coarse levels' cells at the start of the cycle, by
// variable, from the first cell of level 2 on.
std::vector<double> CycleStart[7];
int FirstCoarseCell = 0;

double cycleStart(int j, int k) {
  const long at = static_cast<long>(k) - FirstCoarseCell;
  return at >= 0 && at < static_cast<long>(CycleStart[j].size()) ? CycleStart[j][at] : 0.0;
}

// The combinations the levels cannot serve end the run before its first
// cycle. The multigrid levels of the equation solvers (F 168) are appended
// after the flow levels and take over the fine cells' links to their level
// (CmgLinks): the coarse flow levels then receive no inflow and carry no
// flow, and the fine level repeats the plain solution. A steady surface
// that moves (F 36 with K 2 1) never moved under the levels: the run ended
// in its first cycle, the surface where it started.
void refuseUnservedCombinations() {
  if (FSets.NoMultigridLevels > 0)
    stopRun(-1,
            "Error in control file: F 152 %d (the multi-level flow solution) cannot be combined with F 168 %d "
            "(multigrid levels of the equation solvers): both build grid levels on the same level links, and the "
            "coarse flow levels would carry no flow. Use F 168 0 with F 152, or F 152 0\n",
            FSets.NoFlowLevels, FSets.NoMultigridLevels);
  if (!isTransient() && FSets.FlagTSC == kSedimentSteady && KSets.SurfaceUpdateFlag == kSurfaceUpdated &&
      steadySurfaceUpdatesCome(true))
    stopRun(-1,
            "Error in control file: F 152 %d (the multi-level flow solution) does not move the water surface "
            "of F 36 %d: its levels have no surface to move. Use F 152 0 with a moving surface, or keep the "
            "surface fixed (K 2 0 0)\n",
            FSets.NoFlowLevels, FSets.FreeSurfaceOption);
}

}  // namespace

void keepFlowLevelStart() {
  if (FSets.NoFlowLevels < 2) return;
  FirstCoarseCell = Blocks[levelBlock(2)].firstCell;
  for (int j = 1; j <= 6; ++j) {
    const Vec1<double>& x = levelVariable(j);
    CycleStart[j].assign(x.data() + FirstCoarseCell, x.data() + NoCells + 1);
  }
}

void restrictToFlowLevels() {
  for (int n = 2; n <= FSets.NoFlowLevels; ++n) {
    selectLevel(n);
    for (int j = 1; j <= 6; ++j) {
      Vec1<double>& x = levelVariable(j);
      for (int k = FirstCell; k <= LastCell; ++k) x[k] = n == 2 ? columnMean(x, CmgLinks[k][1]) : childMean(x, k);
    }
  }
}

void prolongateFlowLevel(int n) {
  if (n < 2) return;
  selectLevel(n);
  for (int j = 1; j <= 6; ++j) {
    Vec1<double>& x = levelVariable(j);
    for (int k = FirstCell; k <= LastCell; ++k) {
      // What the coarse cell gained in this cycle.
      const double d = x[k] - cycleStart(j, k);
      if (n == 2) {
        const int bottom = CmgLinks[k][1];
        for (int c = bottom, steps = 0; isCell(c) && steps <= NoCells; c = Ccellt[c], ++steps) {
          x[c] += d;
          floorTurbulence(j, x[c]);
        }
      } else {
        for (int m = 1; m <= 4; ++m) {
          const int c = CmgLinks[k][m];
          if (!isCell(c)) continue;
          x[c] += d;
          floorTurbulence(j, x[c]);
        }
      }
    }
  }
}

void solveFlowMultiLevel() {
  if (FSets.NoFlowLevels < 1) return;
  refuseUnservedCombinations();
  ensureLevels();
  if (FlowFieldReady == 1) restrictToFlowLevels();
  const int cycles = transientSediment() ? kSedimentCycles : KSets.iterGlobalMax;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    if (FSets.FlagTSC == kSedimentSteady) Iter = cycle;
    // A surface update inside the last cycle may have regenerated the grid.
    ensureLevels();
    keepFlowLevelStart();
    for (int n = FSets.NoFlowLevels; n >= 1; --n) {
      selectLevel(n);
      // The residual lines of the level's iterations carry the cycle as
      // their iteration number.
      if (FSets.FlagTSC == kSedimentSteady)
        logWrite("Multi-level cycle %d, level %d of %d (cells %d to %d): the residual lines below give the "
                 "cycle as Iter\n",
                 cycle, n, FSets.NoFlowLevels, FirstCell, LastCell);
      watersolve();
      if (ErrorFlag == 1) return;
      prolongateFlowLevel(n);
    }
    // A run of its own ends once the finest level has converged; the
    // cycles after it would only repeat the converged solution.
    if (FSets.FlagTSC == kSedimentSteady && LargestResidual < kFlowConvergedBelow) return;
  }
}

}  // namespace quelm
