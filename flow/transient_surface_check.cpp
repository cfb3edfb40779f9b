// The checks of a transient run whose surface moves, made after the inner
// iterations of every time step: the gravity-wave time-step limit of the
// explicit surface methods, and the end of a run whose flow no longer
// settles within its time steps.
#include "flow/transient_surface_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/outer_iteration.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "flow/explicit_step.h"
#include "flow/flow.h"
#include "flow/surface_storage.h"

namespace quelm {

namespace {

int stepsAboveBound = 0;
bool stepLimitWarned = false, stepLimitStated = false;

// Whether the run has been warned that its surface method carries no wave,
// or that its columns change their cell counts under the surface's
// storage; the cell count of the previous time step.
bool waveWarned = false, countWarned = false;
int previousCells = 0;

// The cell count and the height of every column of the grid at the previous
// time step, row by row, to name a column that changed its count.
struct ColumnShape {
  int cells = 0;
  double height = 0;
};
std::vector<ColumnShape> previousColumns;

std::vector<ColumnShape> columnShapes() {
  std::vector<ColumnShape> shapes(GridZ.size0() * GridZ.size1());
  for (std::size_t i = 0; i < GridZ.size0(); ++i)
    for (std::size_t j = 0; j < GridZ.size1(); ++j) {
      ColumnShape& s = shapes[i * GridZ.size1() + j];
      const int first = columnFirstCell(static_cast<int>(i), static_cast<int>(j));
      forEachCellFrom(first, Ccellt, [&s](int) { ++s.cells; });
      s.height = columnHeightFrom(first);
    }
  return shapes;
}

// A discharge of the time series that comes to differ from the group's own
// (F 237, what the flow it starts from carried) by more than 1 % of the
// larger of the two, and more than 1 l/s, sends a wave down the reach.
bool dischargeChanged(double first, double now) {
  return std::fabs(now - first) > std::max(1.0, 0.01 * std::max(std::fabs(first), std::fabs(now)));
}

// Only the column volume balance stores water under the surface while the
// flow computes: under the other methods the flow's continuity holds every
// cell to what it passes on, so a change of a group's discharge reaches the
// whole reach within a time step and no flood wave travels. Said once.
void warnWaveNotCarried() {
  // Only the time series changes a discharge; the outflow rules of F 287
  // set them from the balance.
  if (waveWarned || surfaceStorageInPressureCorrection() || TimeiPresent == 0 || outflowRuleOn()) return;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const double given = DischargeGroups[g].discharge;
    if (!dischargeChanged(given, GroupDischarge[g])) continue;
    waveWarned = true;
    logWrite("Warning: the discharge of group %d changed from %g to %g m3/s by time %g s, and F 36 = %d moves the "
             "surface without storage in the flow: the change reaches the whole reach at once, no flood wave "
             "travels and the water it brings may be lost; F 36 = 5 or 6 carries the wave\n",
             g, kWaterVolumePerMass * given, kWaterVolumePerMass * GroupDischarge[g], Time, SurfaceMethodChoice.code);
    return;
  }
}

// The kinematic levels (F 36 = 50) carry no weight of the water: over an
// uneven bed the pressure drives a flow that their open top lets grow, so
// still water drifts and diverges at steps well below the gravity-wave
// limit (a surveyed lake diverged after 1 341 to 1 545 steps at 0.52, 0.26
// and 0.13 s, its limit 0.52 s), and no step is known to be safe.
//
// F 36 = 11 sets the pressure of every top cell from the cell below it (the
// hydrostatic share of its height under a surface of pressure 0) and lets
// the flow pass through the top faces: that rule of the flow, not the
// surface, limits its step in columns of thin layers, and its limit is not
// known in closed form. Measured on a flat channel 150 m x 12 m, 1.2 m deep,
// columns of 5 m x 2 m, from its converged flow (the surface's bound 1.84 s):
// 2 layers ran at 1.8 s, 4 layers diverged in the first time step at 0.36 s
// and ran at 0.33 s, 8 layers diverged at 0.15 s and ran at 0.1 s; the
// column size changed little (10 m x 2 m and 5 m x 4 m: between 0.35 and
// 0.5 s with 4 layers).
const char* stepLimitCaution(int code) {
  if (code == 11)
    return ": a bound of the surface alone: under F 36 = 11 the flow sets each top cell's pressure from the cell "
           "below it, which limits the step further in columns of thin layers (measured: 1.2 m deep in 5 m x 2 m "
           "columns, 2 layers ran at 1.8 s, 4 layers diverged in the first step above 0.35 s, 8 layers above "
           "0.1 s)";
  return code == 50 ? ": a bound, not a safe step: over an uneven bed still water under F 36 = 50 drifts and "
                      "diverges at any step (a lake on a surveyed bed after about 1 500 steps at a quarter of its "
                      "limit as at the limit), as no weight of the water holds its levels"
                    : "";
}

// The limit is said once, at the first time step, with its column.
void stateStepLimit(const ExplicitStepLimit& l) {
  const int code = SurfaceMethodChoice.code;
  char share[96] = "";
  if (explicitStepShare(code, SurfaceRelaxation) != 1.0)
    std::snprintf(share, sizeof share, ", with F 175 = %g of each change applied", SurfaceRelaxation);
  logWrite("F 36 = %d moves the levels explicitly: its time step limit here is %g s%s (%s, %g m deep and %g m "
           "across)%s; the run's step is %g s\n",
           code, l.limit, share, columnText(l.i, l.j).c_str(), l.depth, l.cellSize, stepLimitCaution(code), TimeStep);
}

void warnAboveStepLimit() {
  if (stepLimitWarned || !explicitSurfaceMethod(SurfaceMethodChoice.code)) return;
  const ExplicitStepLimit l = smallestExplicitStepLimit(SurfaceMethodChoice.code, SurfaceRelaxation);
  if (!stepLimitStated && l.i >= 0) stateStepLimit(l), stepLimitStated = true;
  if (!(TimeStep > l.limit)) return;
  stepLimitWarned = true;
  logWrite("Warning: F 36 = %d moves the levels explicitly, and its time step of %g s is above its limit of %g s at "
           "time step %d: %s, %g m deep and %g m across, carries a gravity wave of "
           "%g m/s over more than one column per step; the levels may rock from column to column and diverge\n",
           SurfaceMethodChoice.code, TimeStep, l.limit, Iter, columnText(l.i, l.j).c_str(), l.depth, l.cellSize,
           l.waveSpeed);
}

// What the first column whose cell count changed says of its cause: a
// column within reach of the one-cell depth of F 94 (1.1 times it) holds
// one cell because of it, and a smaller second value of F 94 keeps its
// layers; a deeper one changed its count by the grid's levels, which F 94
// does not set, and no value of F 94 is advised.
std::string changedColumnText(const std::vector<ColumnShape>& now) {
  if (now.size() != previousColumns.size() || GridZ.size1() == 0) return "";
  for (std::size_t n = 0; n < now.size(); ++n) {
    const ColumnShape& before = previousColumns[n];
    if (now[n].cells == before.cells) continue;
    char text[512];
    const double shallower = std::min(before.height, now[n].height);
    const std::string column =
        columnText(static_cast<int>(n / GridZ.size1()), static_cast<int>(n % GridZ.size1()));
    int used = std::snprintf(text, sizeof text, " (%s went from %d to %d cells as its water went from %.4g to %.4g m "
                             "deep",
                             column.c_str(), before.cells, now[n].cells, before.height, now[n].height);
    if (shallower < 1.1 * OneCellDepth)
      std::snprintf(text + used, sizeof text - used,
                    ", within the one-cell depth of F 94, %g m: a second value of F 94 well below its %.4g m keeps "
                    "its layers)",
                    OneCellDepth, shallower);
    else
      std::snprintf(text + used, sizeof text - used,
                    ", above the one-cell depth of F 94, %g m, which therefore does not set its count)",
                    OneCellDepth);
    return text;
  }
  return "";
}

// Under the surface's storage a column that gains or loses a cell when the
// grid is regenerated disturbs the flow: the values carried onto its new
// cells do not pass on exactly what the old ones did, and what a fixed lid
// would correct unseen becomes a level change. Said once, with the first
// column that changed and what sets its count.
void warnCellCountChanged() {
  if (countWarned || !surfaceStorageInPressureCorrection()) return;
  std::vector<ColumnShape> now = columnShapes();
  if (previousCells > 0 && NoCells != previousCells) {
    countWarned = true;
    logWrite("Warning: the grid regenerated after the surface update at time step %d has %d cells where it had %d: "
             "columns that change their cell count disturb the flow, and under the storage of F 36 = %d the "
             "levels take the disturbance; a flood wave travels cleanly in columns whose cell count holds%s\n",
             Iter, NoCells, previousCells, SurfaceMethodChoice.code, changedColumnText(now).c_str());
  }
  previousCells = NoCells;
  previousColumns = std::move(now);
}

// The water account of a run with a nested block under the surface's
// storage: the water of the cells at the first check, and per time step
// its end time and the given inflow less the given outflow (m3/s).
struct AccountStep {
  double time, net;
};
double accountStartVolume = -1;
std::vector<AccountStep> accountSteps;

double cellsWater() {
  double v = 0;
  for (int c = 1; c <= NoCells; ++c) v += Cvol[c];
  return v;
}

double givenNetInflow() {
  double net = 0;
  // Only the groups with surfaces carry water; a group left unset holds a
  // discharge of -1 that no face takes.
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (d.surfaceCount <= 0 || !(GroupDischarge[g] > 1e-8)) continue;
    net += (d.groupKind == 1 ? 1.0 : -1.0) * kWaterVolumePerMass * GroupDischarge[g];
  }
  return net;
}

// The coupling of a nested block passes the flow of the window's edge to
// the coarse cells; where a wave's water stored in the window is not kept,
// the levels take the difference and the run goes on with water it does
// not have. A run whose cells part from the account by more than 0.1 % of
// the water the discharges brought (and more than a hundred-thousandth of
// the water at the start) ends, with the figures.
constexpr double kAccountShare = 1e-3;
constexpr double kAccountFloor = 1e-5;

void checkNestedWaterAccount() {
  if (NoNestBoundSurf < 1 || !surfaceStorageInPressureCorrection()) return;
  if (accountStartVolume < 0) {
    accountStartVolume = cellsWater();
    accountSteps.clear();
  }
  accountSteps.push_back({Time, givenNetInflow()});
  // The levels hold the water stored up to the last surface update.
  double brought = 0;
  bool updated = false;
  for (const AccountStep& step : accountSteps) {
    if (step.time > SurfaceUpdateTime + 1e-9 * TimeStep) break;
    brought += step.net * TimeStep;
    updated = true;
  }
  if (!updated) return;
  const double held = cellsWater(), expected = accountStartVolume + brought;
  const double departure = held - expected;
  if (std::fabs(departure) <= std::max(kAccountShare * std::fabs(brought), kAccountFloor * accountStartVolume)) return;
  // A grid algorithm that builds the cells on fixed levels keeps the
  // surface where it is: the water cannot be stored, window or not.
  if (SurfaceHeldBlock > 0)
    stopRun(RefusedStatus,
            "Error: the water of the cells parted from the run's account at time step %d (time %g s): they hold "
            "%.4f m3, where the %.4f m3 of the start and the %+.4f m3 that the given discharges brought until the "
            "surface update at %g s make %.4f m3 (%+.4f m3, more than %g %% of what the discharges brought). The "
            "grid algorithm F 64 = %d builds the cells of block %d on fixed levels, so the surface that F 36 = %d "
            "moves cannot store the water; the run stops. With a nested window F 64 8 or F 137 builds the "
            "cells under the moved surface.\n",
            Iter, Time, held, accountStartVolume, brought, SurfaceUpdateTime, expected, departure,
            100 * kAccountShare, GridAlgorithm, SurfaceHeldBlock, SurfaceMethodChoice.code);
  stopRun(RefusedStatus,
          "Error: the water of the cells parted from the run's account at time step %d (time %g s): they hold "
          "%.4f m3, where the %.4f m3 of the start and the %+.4f m3 that the given discharges brought until the "
          "surface update at %g s make %.4f m3 (%+.4f m3, more than %g %% of what the discharges brought). The "
          "coupling of the nested block (F 130) does not keep the water that the surface's storage (F 36 = %d) "
          "moves across the window's edge; the run stops. A run without the window, or with a fixed surface, "
          "keeps it.\n",
          Iter, Time, held, accountStartVolume, brought, SurfaceUpdateTime, expected, departure, 100 * kAccountShare,
          SurfaceMethodChoice.code);
}

}  // namespace

bool transientFlowDiverging(double largest, int& stepsAbove) {
  stepsAbove = largest > kDivergingStepResidual || !std::isfinite(largest) ? stepsAbove + 1 : 0;
  return stepsAbove >= kDivergingSteps;
}

void startTransientSurfaceChecks() {
  stepsAboveBound = 0;
  stepLimitWarned = stepLimitStated = false;
  waveWarned = countWarned = false;
  previousCells = 0;
  accountStartVolume = -1;
  accountSteps.clear();
  previousColumns.clear();
  forgetSurfaceStorageStart();
  // The limit is said before the first time step, so that a run whose flow
  // diverges within it has it in its log.
  if (!isTransient() || SurfaceUpdateFlag != kSurfaceUpdated || !SurfaceMethodChoice.freeSurface || MpiBlock > 0 ||
      !explicitSurfaceMethod(SurfaceMethodChoice.code))
    return;
  const ExplicitStepLimit l = smallestExplicitStepLimit(SurfaceMethodChoice.code, SurfaceRelaxation);
  if (l.i >= 0) stateStepLimit(l), stepLimitStated = true;
}

void checkTransientSurfaceStep(double largest) {
  if (!isTransient() || SurfaceUpdateFlag != kSurfaceUpdated || !SurfaceMethodChoice.freeSurface || MpiBlock > 0) return;
  warnAboveStepLimit();
  warnWaveNotCarried();
  warnCellCountChanged();
  checkNestedWaterAccount();
  if (!transientFlowDiverging(largest, stepsAboveBound)) return;
  stopRun(RefusedStatus,
          "Error: the flow diverged with the free surface moved by F 36 = %d: the largest residual stayed above %g at "
          "the end of %d time steps in a row, %g at time step %d (time %g s), in %s. The run stops.\n",
          SurfaceMethodChoice.code, kDivergingStepResidual, kDivergingSteps, largest, Iter, Time, cellColumnText(DefMaxCell).c_str());
}

}  // namespace quelm
