// The situations some free-surface methods are made for: a method that
// changes the levels by what a column gains over a time step moves nothing
// in a steady run, the levels from the top-cell pressure rock undamped in
// one, the rigid shift follows a time-series level, and 18 and above (but
// 50) have no level change at all; the reference-level correction (F 116) moves the
// reference columns only. A run that asks for one outside its situation is
// refused before it starts, rather than ending as if its surface had been
// computed.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/level_change.h"
#include "surface/surface.h"

namespace quelm {

const char* surfaceMethodOutOfSituation(const SurfaceMethodTraits& method, bool transient, bool timeSeriesLevel) {
  if (method.perTimeStep && !transient)
    return "changes the water levels by what a column gains over one time step (F 33): a steady run has no "
           "time step and its surface would never move. Use it in a transient run (F 33), or F 36 = 0, 2, 4, "
           "7, 8, 9 or 10 in a steady one";
  if (method.method == SurfaceMethod::BlockTopPressure && !transient)
    return "takes the water levels from the top-cell pressure at every iteration, with nothing to damp them "
           "in a steady run: the outlet stays held, but the levels rock from column to column (measured on a "
           "channel 1000 m long from rest: after 3000 iterations the depth still rocked between 1.22 and "
           "1.49 m, unconverged; on a channel 20 m long of 10 x 3 columns it converged in 618 iterations with "
           "a saw-tooth of 3-5 mm). Use F 36 = 0, 2, 4, 7, 8, 9 or 10 in a steady run";
  if (method.method == SurfaceMethod::BlockWithoutFormula || method.method == SurfaceMethod::Unnamed)
    return "changes no water level: no surface update has a level change for it (with 18 and 19 the per-block "
           "update would move only the corners that the group levels and limiters set), so with the surface "
           "update on (K 2) the surface would stay where it started. Turn the surface update off for a fixed "
           "surface, or choose another F 36";
  if (method.method == SurfaceMethod::RigidShift && !timeSeriesLevel)
    return "shifts the whole surface to the level of the time series (timei, read in a transient run): "
           "without one there is no level to follow";
  return nullptr;
}

const char* surfaceMethodWithoutLayers(const SurfaceMethodTraits& method, int layers) {
  // The per-block methods but 1, whose levels come from the top-cell pressure.
  if (!method.perBlock || method.method == SurfaceMethod::BlockTopPressure ||
      method.method == SurfaceMethod::BlockWithoutFormula || layers > 1)
    return nullptr;
  return "moves each level by what passes the water surface or leaves the top cell of its column, taken from the "
         "fluxes between the layers below it: in a grid of one layer the top cell is the whole column, whose flow "
         "passes on what it receives (as under a fixed lid) and carries no weight of its own water, so a tilted "
         "lake never moves (a basin 40 m x 20 m, 1 m deep, tilted 2 cm, one layer, 0.25 s steps: under F 36 = 11, "
         "12, 13, 15, 16 and 17 its seiche stood at -8.122 mm after 10 s, where it crosses zero at 6.4 s; under 14 "
         "a lake went from 0.990000 to 0.990005 m in 100 s). Give the grid at least two layers (G 1), where 13 to "
         "17 carry the seiche, or use the column volume balance, F 36 = 5";
}

const char* methodThatLeavesALakeStill(const SurfaceMethodTraits& method, int layers) {
  // A grid of one layer has its own reason above.
  if (layers <= 1) return nullptr;
  if (method.method == SurfaceMethod::BlockColumnInflow)
    return "moves each level by the water that enters its column through its sides, but the flow's continuity "
           "makes every cell pass on what it receives under a surface that lets no water through, so once a step "
           "is solved a column has gained nothing and the levels stand still (a basin 40 m x 20 m, 1 m deep, "
           "tilted 2 cm, 3 layers, 0.25 s steps: with 40 inner iterations every step converged and its seiche "
           "stood at -8.122 mm for 27.5 s, where it crosses zero at 6.4 s). Use F 36 = 13 or 14, which take the "
           "flux through the surface from the layers below it, or the column volume balance, F 36 = 5";
  if (method.method == SurfaceMethod::BlockPiezometric)
    return "moves each level by what the top cell of its column loses, whose pressure the flow takes from the cell "
           "below and whose sides the pressure correction leaves alone: the steps do not settle and a tilted lake "
           "does not swing (a basin 40 m x 20 m, 1 m deep, tilted 2 cm, 3 layers: at 0.25 s steps with 10 inner "
           "iterations, and at 0.1 s steps, below its step limit of 0.21 s, with 40, the residual stood between "
           "1.2e3 and 2.4e3 at every step, the seiche never crossed zero, and the run stopped after about 100 "
           "steps as diverging). Use F 36 = 13 or 14, which take the flux through the surface from the layers "
           "below it, or the column volume balance, F 36 = 5";
  return nullptr;
}

const char* secondOrderTimeUnderMovingSurface(const SurfaceMethodTraits& method, bool transient, int secondOrderFlag) {
  if (!transient || !(secondOrderFlag > kFirstOrderTime) || !method.freeSurface) return nullptr;
  return "moves the water surface by a first-order step of each time step, whatever the time term of the flow: "
         "F 208's second order would hold for the velocities alone, and what the surface carries (a seiche, a "
         "flood wave) stays first order (a basin 40 m across, 1 m deep, 3 layers, under F 36 = 5, its seiche "
         "after 24 s at steps of 2, 1, 0.5 and 0.25 s: differences falling 1.61 and 1.89 times with F 208 1, "
         "not 4). Use F 208 0 and shorter time steps, or F 208 with a fixed surface (K 2)";
}

const char* methodWithoutStorageOfAChangingDischarge(const SurfaceMethodTraits& method, bool movesLevels) {
  // The column volume balance stores a column's gain in the flow; the
  // kinematic levels move by what passes the top faces; the rigid shift
  // follows the series' own level; the codes without a level change are
  // refused above.
  const SurfaceMethod m = method.method;
  if (!movesLevels || m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside ||
      m == SurfaceMethod::UnstructuredPoints || m == SurfaceMethod::RigidShift ||
      m == SurfaceMethod::BlockWithoutFormula || m == SurfaceMethod::Unnamed)
    return nullptr;
  if (method.perBlock)
    return "moves the levels from the flow of each time step, but that flow's continuity stores no water (each "
           "cell passes on what it receives, as under a fixed lid), so the water that a changed discharge brings "
           "is not kept (a channel 400 m x 10 m, 10 raised to 15 m3/s at the inlet for 20 s, 100 m3 come in: "
           "F 36 = 11 gained 4.90 m3, 17 lost 2 717 m3, 1 lost 0.75 m3)";
  return "finds the surface of a steady flow: it moves the levels to what the flow's pressures ask for, while the "
         "flow's continuity stores no water (as under a fixed lid), so a discharge that changes in time reaches "
         "the whole reach at once and the levels gain or lose what their move implies, not what the groups bring "
         "(a channel 400 m x 10 m, 10 raised to 15 m3/s at the inlet for 20 s, 100 m3 come in: F 36 = 2 and 10 "
         "gained 530 m3, 4, 7 and 8 540 m3, 9 2.09 m3)";
}

const char* methodWithoutStorageOfALevelSeries(const SurfaceMethodTraits& method, bool movesLevels) {
  // The same methods as for a changing discharge: their flow stores no water.
  if (!methodWithoutStorageOfAChangingDischarge(method, movesLevels)) return nullptr;
  return "holds the outlet at the series' level, but its flow stores no water (each cell passes on what it "
         "receives, as under a fixed lid) and every group keeps its discharge: the water that the rising or "
         "falling levels hold comes from no group and goes to none (a channel 300 m x 8 m, 2 m3/s, the outlet "
         "raised from 1.20 to 1.35 m in 60 s: F 36 = 2 gained 177 m3 in 120 s, with the inlet 7 cm below the "
         "outlet; a channel 500 m x 10 m, the outlet raised from 1.0 to 1.1 m in 100 s: F 36 = 2 gained 281 m3, "
         "1 462 m3, 11 20 m3, each ending \"its water not kept\")";
}

const char* kinematicCornersStill(const SurfaceMethodTraits& method, int pointMethod, bool transient) {
  if (!transient || method.method != SurfaceMethod::UnstructuredPoints || pointMethod <= 2) return nullptr;
  return "moves no grid corner: the flow stores the water its columns gain under the surface, and no level "
         "would hold it (a channel 400 m x 10 m, 10 raised to 15 m3/s at the inlet for 20 s, 100 m3 come in: "
         "none kept). Give F 227 = 1 (the columns' mean by area) or 2 (weighted by the flow)";
}

const char* surfaceFluxPassOutOfSituation(int fluxPass, bool transient) {
  if (fluxPass != kFlowSwitchOn || transient) return nullptr;
  return "lets water through the water surface, which a steady run has no time step to turn into a level: its "
         "continuity takes that water for a defect (a channel 100 m x 20 m, 30 m3/s, fixed surface: stopped at "
         "iteration 2 with a defect of 17 615 l/s; with the surface moved by F 36 = 2 or 4, not converged in "
         "2 000 iterations, the outflow 1.5 % short). Use it in a transient run (F 33), or leave F 226 at 0";
}

const char* surfaceFluxPassUnderPressureLevels(int fluxPass, const SurfaceMethodTraits& method, bool transient) {
  if (fluxPass != kFlowSwitchOn || !transient) return nullptr;
  switch (method.method) {
    case SurfaceMethod::BlockTopPressure:
    case SurfaceMethod::PressureCorrection:
    case SurfaceMethod::FroudeWeighted:
    case SurfaceMethod::PressureGradient:
    case SurfaceMethod::NinePoint:
    case SurfaceMethod::LevelFromPressure: break;
    default: return nullptr;
  }
  return "lets water through the water surface, while this method moves the levels by the top cells' pressures "
         "and stores no water: the water the top faces pass goes into no level, and the open surface holds the "
         "very pressures the levels are read from, so the levels climb update after update (a channel 400 m x "
         "10 m, 10 m3/s in and out for 20 s, 4 000 m3 of water: F 36 = 2 and 10 made 362 m3, 4, 7 and 8 made "
         "369 m3, 1 made 978 m3, where without F 226 they made 77, 79 and -11 m3). Leave F 226 at 0 with this "
         "method, or take F 36 = 5, 6 or 50, whose levels keep the water the surface passes";
}

const char* surfaceMethodOutsideFlowSolver(const SurfaceMethodTraits& method, FlowSolver solver) {
  if (solver != FlowSolver::Coupled) return nullptr;
  if (method.perBlock || method.method == SurfaceMethod::UnstructuredPoints)
    return "is not computed by the fast flow solver (F 170): its level updates are steps of the other flow solvers "
           "only, so the surface would stay where it started (a channel 400 m x 10 m, 20 steps of 1 s: F 36 = 1 and "
           "11 raised its levels by up to 18 and 37 mm under the default solver and not at all under F 170 1, which "
           "ended \"finished ok\"; under F 36 = 50 it kept none of the 100 m3 that a raised inflow brought). Use "
           "F 36 = 5 or 6 with the fast solver, or "
           "another flow solver";
  return nullptr;
}

const char* levelCorrectionOutOfSituation(int option, const SurfaceMethodTraits& method, bool transient) {
  // Only the default driver's methods hand their update over to it.
  const bool handsOver =
      option >= 1 && option <= 9 && (method.method == SurfaceMethod::ReferenceCell || method.cornerLevels);
  if (!handsOver) return nullptr;
  if (method.method != SurfaceMethod::FroudeWeighted)
    return "moves no water level with this F 36: the update would only copy boundary levels, smooth and "
           "regenerate the grid, and the surface would stay where it started. Set F 116 to 0 to let the "
           "method move the surface";
  if (!transient)
    return "moves only the reference column and the columns of the reference group (G 6) towards the "
           "reference level, never the surface between them, so a steady run's surface would stay where it "
           "started. Set F 116 to 0 to let F 36 = 4 move the surface";
  return nullptr;
}

bool surfaceMethodSubcriticalOnly(const SurfaceMethodTraits& method) {
  switch (method.method) {
    case SurfaceMethod::PressureCorrection:
    case SurfaceMethod::PressureGradient:
    case SurfaceMethod::NinePoint:
    case SurfaceMethod::Conveyance:
    case SurfaceMethod::LevelFromPressure: return true;
    default: return false;
  }
}

double sectionFroude(double q, double area, double depth) {
  if (!(area > 0) || !(depth > 0)) return 0;
  return std::fabs(q) / area / std::sqrt(kGravity * depth);
}

double criticalDepthOfSection(double depth, double froude) { return depth * std::cbrt(froude * froude); }

const char* levelsBuiltWithoutSurface(int gridAlgorithm, int zLevelFlag) {
  if (!layeredGridAlgorithm(gridAlgorithm)) return nullptr;
  if (zLevelFlag != 1) return "the block's uniform levels";
  return levelsFromTable(gridAlgorithm) ? "the levels of G 3" : nullptr;
}

GroupBalance groupBalance(const std::vector<GroupCarriage>& groups) {
  GroupBalance b;
  for (const GroupCarriage& r : groups) {
    if (r.faces == 0 && r.strayFaces == 0) continue;
    b.follows = b.follows || !r.imposed;
    (r.inflow ? b.in : b.out) += r.given;
    (r.inflow ? b.inflow : b.outflow) = true;
  }
  return b;
}

namespace {
bool dischargeChanged(double given, double series);
}  // namespace

bool groupDischargesApart(const GroupBalance& b) {
  if (b.follows || !b.inflow || !b.outflow) return false;
  // Apart as a series' change of a discharge is (kg/s).
  return dischargeChanged(kWaterDensity * b.in, kWaterDensity * b.out);
}

namespace {

// The fixed levels block k's cells are built on, nullptr where they follow
// the surface. The multi-neighbour columns of F 137 are built between the
// bed and the surface whatever F 64 says.
const char* heldLevelsOf(const Block& k) {
  return multiNeighbourGrid() ? nullptr : levelsBuiltWithoutSurface(FSets.GridAlgorithm, k.zLevelFlag);
}

// A moved surface that the grid algorithm does not build the cells under
// leaves them where they were: the run would converge on a surface it never
// moved. Said once per run, at the first flow computation.
void warnSurfaceNotFollowed() {
  static bool told = false;
  // The reference-cell method moves nothing without its reference cell (G 6).
  const bool moves = SurfaceMethodChoice.method != SurfaceMethod::ReferenceCell || SurfaceRefCell > 0;
  if (told || !moves) return;
  for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b) {
    const Block& k = Blocks[b];
    // The ground of a groundwater or lower-layer block holds no free surface.
    if (k.skipFlag != 0 || k.blockType != 0 || k.lowerLayerFlag != 0) continue;
    const char* levels = heldLevelsOf(k);
    if (!levels) continue;
    told = true;
    const bool table = k.zLevelFlag == 1;
    SurfaceHeldBlock = b;
    SurfaceHeldLevel = table ? GSets.VerticalDistribution[GSets.NoGridK] : k.uniformTop;
    logWrite("Warning: the grid algorithm F 64 = %d builds the cells of block %d on %s, its water surface "
             "included: the grid's water surface was replaced by %s, %.4f m, and the updates of the free-surface "
             "method F 36 = %d cannot move it (the cells do not follow the surface that F 36 computes). %s "
             "builds the cells between the bed and the moved surface.\n",
             FSets.GridAlgorithm, b, levels, table ? "the level table's top (G 3)" : "the block's uniform top",
             SurfaceHeldLevel, SurfaceMethodChoice.code,
             FSets.NestI1 > 0 ? "With the nested window of F 130, F 64 8 or F 137" : "F 64 2");
    return;
  }
}

// A series level that moves less than this within the run holds the outlet
// still (m).
constexpr double kLevelSeriesStill = 1e-3;

// A line within this share above the one-cell depth drops to one cell once
// its water falls below it.
constexpr double kOneCellReach = 1.1;

// A grid whose cell counts follow the depth gives every wet grid line
// shallower than the one-cell depth of F 94 one cell. Unless F 94 gives it,
// that depth is a tenth of the square root of the largest column area (1 m
// on columns of 20 m x 5 m), often the whole depth of a river: its columns
// then hold one cell whatever the layers asked for, and under a moving
// surface their cell counts change as the level crosses that depth, which
// disturbs the flow at every change. Said once, at the start.
// The most cells any water column of the grid holds.
int mostCellsOfAColumn() {
  int most = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] > 0) continue;
    int n = 0;
    for (int k = c; k > 0 && n <= NoCells; k = Ccellt[k]) ++n;
    most = std::max(most, n);
  }
  return most;
}

void noteOneCellDepth() {
  static bool told = false;
  if (told || GSets.NoGridK <= 2 || !GridZ.allocated()) return;
  const bool given = !(FSets.DryDepthGiven < 0);
  const double area = largestColumnArea();
  const double oneCell = given || DryDepth >= 0 ? OneCellDepth : automaticOneCellDepth(area);
  const double dry = DryDepth >= 0 ? DryDepth : 0.05 * oneCell;
  int wet = 0, reached = 0, below = 0;
  double shallowest = 1e300, deepestReached = 0;
  for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0 || k.blockType != 0 || heldLevelsOf(k)) continue;
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
        const double depth = GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1];
        if (!(depth >= dry)) continue;
        ++wet;
        if (!(depth < kOneCellReach * oneCell)) continue;
        ++reached;
        if (depth < oneCell) ++below;
        shallowest = std::min(shallowest, depth), deepestReached = std::max(deepestReached, depth);
      }
  }
  if (reached == 0) return;
  told = true;
  char source[160];
  if (given)
    std::snprintf(source, sizeof source, "its second value");
  else
    std::snprintf(source, sizeof source, "a tenth of the square root of the largest column area, %g m2, as F 94 "
                  "does not give it", area);
  logWrite("Note: the one-cell depth of F 94, %.4f m (%s), reaches the depth of %d of the %d wet grid lines (%.4f to "
           "%.4f m deep): the %d less deep than it hold one cell whatever the layers, the others, less than %g %% "
           "deeper, one as soon as their water falls below it, so as the surface moves their columns change their "
           "cell counts. F 94 with a second value below the depth that should keep its layers (as F 94 0.001 0.01) "
           "keeps them.\n",
           oneCell, source, reached, wet, shallowest, deepestReached, below, 100 * (kOneCellReach - 1));
}

// A group's discharge in the time series that differs from its own (F 237,
// what the flow the run starts from carries) by more than 1 % of the larger
// of the two, and more than 1 l/s, sends a wave down the reach (the rule of
// the flow's warning of a wave not carried).
bool dischargeChanged(double given, double series) {
  return std::fabs(series - given) > std::max(1.0, 0.01 * std::max(std::fabs(given), std::fabs(series)));
}

// Whether the time series changes a group's discharge within the run's time
// (from now to the end of its K 1 time steps): at the start, at the end and
// at every entry between. Groups whose discharge the outflow rules of F 287
// set from the balance are not the series' to change.
bool seriesChangesADischarge() {
  if (TimeiPresent == 0 || outflowRuleOn() || TimeiDischarge.cols() < static_cast<std::size_t>(MaxDischargeGroups))
    return false;
  const int n = static_cast<int>(std::min<long>({NoTimeiSteps, static_cast<long>(TimeiDischarge.rows()),
                                                 static_cast<long>(TimeiTime.size())}));
  if (n < 1) return false;
  const double from = Time, to = Time + KSets.iterGlobalMax * TimeStep;
  const auto at = [n](int g, double t) {
    if (n == 1) return TimeiDischarge[0][g];
    const auto [k, w] = seriesPointAt(n, t);
    return TimeiDischarge[k][g] * (1 - w) + TimeiDischarge[k - 1][g] * w;
  };
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (g > 2 && d.surfaceCount <= 0) continue;
    const auto changed = [&](double series) { return dischargeChanged(d.discharge, kWaterDensity * series); };
    if (changed(at(g, from)) || changed(at(g, to))) return true;
    for (int e = 0; e < n; ++e)
      if (TimeiTime[e] > from && TimeiTime[e] < to && changed(TimeiDischarge[e][g])) return true;
  }
  return false;
}

// A method whose flow stores no water cannot keep the water of discharge
// groups that bring in more or less than they take out: the difference
// would go to the levels, but the flow passes on what each cell receives.
// It used to be warned only when the levels had lost the water, and the run
// ended "its water not kept". Checked once, at the first flow computation;
// in a chain every process takes the chain's groups, so all stop together.
// An outflow group whose outflow follows the flow takes what the flow
// brings, as the groups' report in the log counts it (dischargeImposed).
void refuseUnequalDischargesWithoutStorage() {
  static bool checked = false;
  if (checked || !isTransient() || outflowRuleOn()) return;
  checked = true;
  const bool moves = SurfaceMethodChoice.method != SurfaceMethod::ReferenceCell || SurfaceRefCell > 0;
  const char* why = methodWithoutStorageOfAChangingDischarge(SurfaceMethodChoice, moves);
  if (!why) return;
  // The discharges as given (the flow sets those it computes with at its
  // first iteration), of the groups with faces on this block.
  std::vector<GroupCarriage> groups;
  int lacking = 0;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (d.surfaceCount <= 0) continue;
    if (!(d.discharge > 0)) lacking = 1;
    GroupCarriage r;
    r.group = g, r.inflow = d.groupKind == 1, r.imposed = dischargeImposed(d);
    r.given = std::max(d.discharge, 0.0) / kWaterDensity, r.faces = d.surfaceCount;
    groups.push_back(r);
  }
  GroupBalance b = groupBalance(groups);
  // A chain's groups over all its blocks: each block gives a group the
  // share of its own faces.
  if (MpiBlock > 0 && NoProcesses > 1 && !mpiFinished()) {
    double sums[2] = {b.in, b.out};
    int flags[4] = {b.inflow, b.outflow, b.follows, lacking};
    MPI_Allreduce(MPI_IN_PLACE, sums, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, flags, 4, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    b.in = sums[0], b.out = sums[1];
    b.inflow = flags[0] != 0, b.outflow = flags[1] != 0, b.follows = flags[2] != 0, lacking = flags[3];
  }
  if (lacking || !groupDischargesApart(b)) return;
  stopRun(RefusedStatus,
          "Error: the discharge groups are given discharges that differ (F 237): the inflow groups bring %g m3/s "
          "and the outflow groups take %g m3/s in this transient run, %+g m3 a second that the reach would have to "
          "store, and the free-surface method F 36 = %d %s. The run stops. Give the groups equal discharges, or "
          "F 36 = 5 or 6 (with F 105 1), which keep the water the reach gains.\n",
          b.in, b.out, b.in - b.out, SurfaceMethodChoice.code, why);
}

// The most and the least level of the series' first reference level within
// the run's time (from now to the end of its K 1 time steps): at the start,
// at the end and at every entry between.
std::pair<double, double> seriesLevelRangeOfTheRun() {
  const int n = std::min<int>(NoTimeiSteps, static_cast<int>(std::min(TimeiZRef.size(), TimeiTime.size())));
  if (n < 1) return {0, 0};
  const double from = Time, to = Time + KSets.iterGlobalMax * TimeStep;
  const auto at = [n](double t) {
    if (n == 1) return TimeiZRef[0];
    const auto [k, w] = seriesPointAt(n, t);
    return TimeiZRef[k] * (1 - w) + TimeiZRef[k - 1] * w;
  };
  double low = std::min(at(from), at(to)), high = std::max(at(from), at(to));
  for (int e = 0; e < n; ++e)
    if (TimeiTime[e] > from && TimeiTime[e] < to) low = std::min(low, TimeiZRef[e]), high = std::max(high, TimeiZRef[e]);
  return {low, high};
}

// A level series that moves the outlet within the run asks the reach to
// store or give up the water between the levels; a method whose flow stores
// none gains or loses it from nowhere, and the run ended "its water not
// kept" with the inlet behind the outlet. A constant series level runs.
void refuseChangingLevelWithoutStorage() {
  if (!isTransient() || !timeSeriesGivesLevel()) return;
  const auto [low, high] = seriesLevelRangeOfTheRun();
  if (!(high - low > kLevelSeriesStill)) return;
  const bool moves = SurfaceMethodChoice.method != SurfaceMethod::ReferenceCell || SurfaceRefCell > 0;
  if (const char* why = methodWithoutStorageOfALevelSeries(SurfaceMethodChoice, moves))
    stopRun(RefusedStatus,
            "Error: the time series (timei) moves the level the outlet is held at between %.4f and %.4f m in this "
            "transient run, and the free-surface method F 36 = %d %s. The run stops. Hold the outlet at a constant "
            "level, or give the change as the outflow group's discharge (timei N lines) under F 36 = 5 or 6 (with "
            "F 105 1), which keep the water the reach gains.\n",
            low, high, SurfaceMethodChoice.code, why);
}

void refuseChangingDischargeWithoutStorage() {
  if (!isTransient() || !seriesChangesADischarge()) return;
  // The reference-cell method moves nothing without its reference cell (G 6).
  const bool moves = SurfaceMethodChoice.method != SurfaceMethod::ReferenceCell || SurfaceRefCell > 0;
  if (const char* why = methodWithoutStorageOfAChangingDischarge(SurfaceMethodChoice, moves))
    stopRun(RefusedStatus,
            "Error: the time series (timei) changes the discharge of a group from its F 237 value in this "
            "transient run, and the free-surface method F 36 = %d %s. The run stops. F 36 = 5 or 6 (with F 105 1) "
            "carries a flood wave and keeps its water.\n",
            SurfaceMethodChoice.code, why);
}

// The bottom cell of the column that cell c belongs to.
int bottomCellOf(int c) {
  while (isCell(Ccellb[c])) c = Ccellb[c];
  return c;
}

// The depth of the water column whose bottom cell is b: twice the sum of
// its cells' half heights.
double columnDepthOf(int b) {
  double half = 0;
  forEachCellFrom(b, Ccellt, [&](int k) { half += Ckdist[k]; });
  return 2 * half;
}

// The bottom cell of the deepest column of the group's section, 0 when it
// has none.
int deepestColumnOf(const DischargeGroup& group) {
  const long n = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
  int deepest = 0;
  for (long m = 0; m < n; ++m) {
    const int s = group.surfaceList[m];
    if (!isSurface(s)) continue;
    const int c = isCell(Fcell1[s]) ? Fcell1[s] : Fcell2[s];
    if (!isCell(c)) continue;
    const int b = bottomCellOf(c);
    if (!deepest || columnDepthOf(b) > columnDepthOf(deepest)) deepest = b;
  }
  return deepest;
}

// The methods of the steady surface update other than F 36 = 4 hold the
// outlet at its level and carry the levels upstream from it, which a
// supercritical reach does not allow: on a channel of Froude number 1.8
// every one of them diverged or stopped away from the normal depth. A
// section whose normal depth lies below its critical depth (a steep bed) is
// refused with the methods that compute it; one passed supercritically at
// the start on a mild bed (started too shallow, say) is told so once.
void warnSupercriticalSection() {
  static bool told = false;
  if (told || !surfaceMethodSubcriticalOnly(SurfaceMethodChoice)) return;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.surfaceCount <= 0 || !(std::fabs(group.discharge) > 0)) continue;
    const int bottom = deepestColumnOf(group);
    if (!bottom) continue;
    const double q = std::fabs(group.discharge) / kWaterDensity, depth = columnDepthOf(bottom);
    const double froude = sectionFroude(q, group.totalArea, depth);
    if (!(froude > 1)) continue;
    told = true;
    const char* kind = group.groupKind == 1 ? "inflow" : "outflow";
    // The discharge per unit width of the section, its depth taken as that
    // of its deepest column.
    const double width = group.totalArea / depth, perWidth = q / width;
    const double critical = std::cbrt(perWidth * perWidth / kGravity);
    // The roughness of the cells is set after this check on a fresh start:
    // then that of W 1 or F 16, as the flow will set it.
    double ks = Croughness.allocated() ? Croughness[bottom] : 0;
    if (!(ks > 0)) ks = std::max(Roughness >= 0 ? Roughness : std::pow(26 / WSets.StricklerCoef, 6), 1e-5);
    const double normal = supercriticalHeldDepth(perWidth, FvecZ[Csurfb[bottom]], ks);
    if (normal < critical)
      stopRun(RefusedStatus,
              "Error: the %g m3/s of discharge group %d (%s) run on a steep bed: their normal depth, about %.4g m "
              "(Strickler law on the bed slope), lies below the critical depth, about %.4g m, so the reach is "
              "supercritical (Froude number %.2f at the start). The free-surface method F 36 = %d computes "
              "subcritical reaches only: it holds the outlet at its level and carries the levels upstream from "
              "it, and on a supercritical reach its levels diverge or stop away from the flow's depth. F 36 = 4 "
              "holds supercritical columns at their normal depth in a steady run; F 36 = 5 and 6, in a transient "
              "run (F 33) started from the flow under the fixed surface (letter R), keep such a reach's water and "
              "depth. The run stops.\n",
              q, g, kind, normal, critical, froude, SurfaceMethodChoice.code);
    char text[1400];
    std::snprintf(text, sizeof text,
                  "Warning: the %g m3/s of discharge group %d (%s) pass its section of %.4g m2, whose deepest column "
                  "is %.4g m deep, at a Froude number of %.2f (critical depth about %.4g m): the reach there is "
                  "supercritical at the start. The free-surface method F 36 = %d computes subcritical reaches only: "
                  "it holds the outlet at its level and carries the levels upstream from it, and on a supercritical "
                  "reach its levels diverge or stop away from the flow's depth. If the water was started too "
                  "shallow, it rises to the subcritical depth; if the reach stays supercritical, F 36 = 4 holds "
                  "supercritical columns at their normal or critical depth, and the column volume balance, "
                  "F 36 = 5 and 6, in a transient run (F 33) started from the flow under the fixed surface (letter "
                  "R), keeps such a reach's water and depth.\n",
                  q, g, kind, group.totalArea, depth, froude, criticalDepthOfSection(depth, froude),
                  SurfaceMethodChoice.code);
    logWrite("%s", text);
    std::fputs(text, stderr);
    return;
  }
}

}  // namespace

const char* levelSeriesUnusedBy(const SurfaceMethodTraits& method, bool transient, bool timeSeriesLevel) {
  const bool columnBalance =
      method.method == SurfaceMethod::ColumnBalance || method.method == SurfaceMethod::ColumnBalanceInside;
  if (!transient || !timeSeriesLevel || !columnBalance) return nullptr;
  return "moves every level, the outlet's too, by the water its column gains and loses, and holds no reference "
         "level: the levels of the time series (timei H, I or J lines) are not used, and the outlet does not "
         "follow them (a reach 500 m long from 1.0 m, the series raising the outlet to 1.1 m: 0.97 to 1.03 m). "
         "F 36 = 2 holds the outlet at a constant level of a series, and F 36 = 3 shifts the whole surface to it (see "
         "free-surface.md)";
}

void refuseSurfaceMethodOutsideItsSituation() {
  if (const char* why = surfaceFluxPassOutOfSituation(FSets.WaterSurfaceFluxPass, isTransient()))
    stopRun(RefusedStatus, "Error: F 226 = %d %s. The run stops.\n", FSets.WaterSurfaceFluxPass, why);
  if (KSets.SurfaceUpdateFlag != kSurfaceUpdated || transientSediment()) return;
  warnSurfaceNotFollowed();
  noteOneCellDepth();
  warnSupercriticalSection();
  if (const char* why = surfaceMethodOutOfSituation(SurfaceMethodChoice, isTransient(), timeSeriesGivesLevel()))
    stopRun(RefusedStatus, "Error: the free-surface method F 36 = %d %s. The run stops.\n", SurfaceMethodChoice.code,
             why);
  if (const char* why = secondOrderTimeUnderMovingSurface(SurfaceMethodChoice, isTransient(), FSets.SecondOrderTimeFlag))
    stopRun(RefusedStatus, "Error: F 208 = %d under the free-surface method F 36 = %d: the method %s. The run stops.\n",
            FSets.SecondOrderTimeFlag, SurfaceMethodChoice.code, why);
  if (const char* why = surfaceMethodWithoutLayers(SurfaceMethodChoice, mostCellsOfAColumn()))
    stopRun(RefusedStatus, "Error: the free-surface method F 36 = %d %s. The run stops.\n", SurfaceMethodChoice.code,
            why);
  if (const char* why = methodThatLeavesALakeStill(SurfaceMethodChoice, mostCellsOfAColumn()))
    stopRun(RefusedStatus, "Error: the free-surface method F 36 = %d %s. The run stops.\n", SurfaceMethodChoice.code,
            why);
  if (const char* why = surfaceFluxPassUnderPressureLevels(FSets.WaterSurfaceFluxPass, SurfaceMethodChoice, isTransient()))
    stopRun(RefusedStatus, "Error: F 226 = %d under the free-surface method F 36 = %d %s. The run stops.\n",
            FSets.WaterSurfaceFluxPass, SurfaceMethodChoice.code, why);
  if (const char* why = surfaceMethodOutsideFlowSolver(SurfaceMethodChoice, FlowSolverChoice))
    stopRun(RefusedStatus, "Error: the free-surface method F 36 = %d %s. The run stops.\n", SurfaceMethodChoice.code,
            why);
  if (const char* why = kinematicCornersStill(SurfaceMethodChoice, FSets.SurfacePointMethod, isTransient()))
    stopRun(RefusedStatus, "Error: F 227 = %d under the free-surface method F 36 = %d %s. The run stops.\n",
            FSets.SurfacePointMethod, SurfaceMethodChoice.code, why);
  refuseChangingDischargeWithoutStorage();
  refuseUnequalDischargesWithoutStorage();
  refuseChangingLevelWithoutStorage();
  if (const char* why = levelSeriesUnusedBy(SurfaceMethodChoice, isTransient(), timeSeriesGivesLevel()))
    logWrite("Warning: the free-surface method F 36 = %d %s\n", SurfaceMethodChoice.code, why);
  if (modularSurfaceUpdate()) return;
  if (const char* why = levelCorrectionOutOfSituation(FSets.Surface2DLLOption, SurfaceMethodChoice, isTransient()))
    stopRun(RefusedStatus, "Error: the reference-level correction F 116 = %d in place of free-surface method F 36 = %d %s. "
            "The run stops.\n", FSets.Surface2DLLOption, SurfaceMethodChoice.code, why);
}

}  // namespace quelm
