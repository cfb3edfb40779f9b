// The checks of a transient run whose surface moves, made after the inner
// iterations of every time step: the gravity-wave time-step limit of the
// explicit surface methods, and the end of a run whose flow no longer
// settles within its time steps.
#include "flow/watchers/transient_surface_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/steps/outer_iteration.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "flow/watchers/explicit_step.h"
#include "flow/flow.h"
#include "flow/discretisation/surface_storage.h"

namespace quelm {

namespace {

int stepsAboveBound = 0;
bool stepLimitWarned = false, stepLimitStated = false;
// F 36 = 11 warned of its start from still water into a flowing reach.
bool stillStartWarned = false;
// A group discharge above this (m3/s, 1 l/s) makes the water flow.
constexpr double kStillStartDischarge = 0.001;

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

// Only the column volume balance and the kinematic levels store water under
// the surface while the flow computes: under the other methods the flow's
// continuity holds every cell to what it passes on, so a change of a
// group's discharge reaches the whole reach within a time step and no flood
// wave travels. Said once.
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
             "travels and the water it brings may be lost; F 36 = 5, 6 or 50 carries the wave\n",
             g, kWaterVolumePerMass * given, kWaterVolumePerMass * GroupDischarge[g], Time, SurfaceMethodChoice.code);
    return;
  }
}

// F 36 = 11 sets the pressure of every top cell from the cell below it (the
// hydrostatic share of its height under a surface of pressure 0) and lets
// the flow pass through the top faces: in flowing water that rule of the
// flow, not the surface, limits its step in columns of thin layers
// (topCellRuleStepLimit). Measured from converged flows: a surveyed channel
// 90 m x 6 m (columns of 5 m x 2 m, 1 to 1.3 m deep, 3 m3/s), whose
// surface's bound is 1.85 s, ran at 0.5 s in 4 layers and diverged in the
// first step at 0.6 s, 6 layers 0.2 / 0.3 s, 8 layers 0.12 / 0.15 s; a
// flat channel 2 m deep in 5 layers 0.4 / 0.7 s; 150 m x 12 m, 1.2 m deep,
// 4 layers 0.33 / 0.36 s, 8 layers 0.1 / 0.15 s.
std::string stepLimitCaution(const ExplicitStepLimit& l, int code) {
  char text[600];
  if (code == 11 && l.topCellRule) {
    std::snprintf(text, sizeof text,
                  ": the top-cell rule's: under F 36 = 11 the flow sets each top cell's pressure from the cell below "
                  "it, and in flowing water a step may let a gravity wave cross the top cell's height (%g m of %d "
                  "cells here) at most %g times (measured: from 3.6 times on, the flow diverged); the surface's own "
                  "bound is %g s",
                  l.topCellHeight, l.cells, kTopCellRuleCrossings, l.surfaceLimit);
    return text;
  }
  if (code == 11) {
    if (!(l.flowingLimit < 1e299)) return ": a bound of the surface alone (columns of one cell)";
    std::snprintf(text, sizeof text,
                  ": a bound of the surface alone, as the water stands still: once it flows, the top-cell rule of F "
                  "36 = 11 (each top cell's pressure set from the cell below it) limits the step to %g s, %g times "
                  "the time a gravity wave takes to cross a top cell's height",
                  l.flowingLimit, kTopCellRuleCrossings);
    return text;
  }
  return "";
}

// The largest discharge a group brings or takes at the start (m3/s).
double largestGroupDischarge() {
  double largest = 0;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    largest = std::max({largest, std::fabs(DischargeGroups[g].discharge), std::fabs(GroupDischarge[g])});
  return kWaterVolumePerMass * largest;
}

// F 36 = 11 started from still water into a reach whose groups carry water:
// the water must start to flow, and no step was found that carries that
// start. A surveyed channel 90 m x 6 m of 4 layers from rest, 3 m3/s coming
// in, diverged within 0.4 to 0.7 s of its start at every step from 0.01 to
// 0.1 s, below the 0.175 s its top-cell rule gives once it flows; from its
// converged flow it runs at 0.15 s. A lake (groups of no discharge) runs.
bool stillStartIntoFlow(const ExplicitStepLimit& l, double discharge) {
  return !l.topCellRule && l.flowingLimit < 1e299 && discharge > kStillStartDischarge;
}

void warnStillStart(const ExplicitStepLimit& l) {
  const double discharge = largestGroupDischarge();
  if (!stillStartIntoFlow(l, discharge)) return;
  stillStartWarned = true;
  char text[900];
  std::snprintf(text, sizeof text,
                "Warning: F 36 = 11 starts from still water while its discharge groups carry up to %g m3/s: the "
                "water must start to flow, and no time step was found that carries such a start (a surveyed "
                "channel of 4 layers diverged within 0.7 s at every step from 0.01 to 0.1 s, below the limit of "
                "its top-cell rule); start F 36 = 11 from the converged flow under the fixed surface (the result "
                "file of a steady run, read with letter R), where a step below the stated limit runs\n",
                discharge);
  logWrite("%s", text);
  if (MpiRank == 0) std::fputs(text, stderr);
}

// A method that applies only F 175 of each level change moves the surface
// slower than the water: in a transient run a long wave runs 1 / sqrt(F 175)
// times slow. Said once, with the limit.
void warnRelaxedWave(int code) {
  const double share = explicitStepShare(code, FSets.SurfaceRelaxation);
  if (!(share < 1) || !(share > 0)) return;
  char text[900];
  std::snprintf(text, sizeof text,
                "Warning: F 36 = %d applies F 175 = %g of each level change: its surface moves by that share of "
                "what the water brings it, and a long wave (a flood wave, a seiche) runs %.2f times slow (a basin "
                "40 m across, 1 m deep, 3 layers, under F 36 = 13: a seiche of 25.7 s at F 175 = 1 against 25.6 s "
                "of the long wave, of 80.8 s at 0.1). F 175 = 1 moves the surface as the water moves it\n",
                code, FSets.SurfaceRelaxation, 1 / std::sqrt(share));
  logWrite("%s", text);
  if (MpiRank == 0) std::fputs(text, stderr);
}

// The limit is said once, at the first time step, with its column.
void stateStepLimit(const ExplicitStepLimit& l) {
  const int code = SurfaceMethodChoice.code;
  char share[96] = "";
  if (explicitStepShare(code, FSets.SurfaceRelaxation) != 1.0)
    std::snprintf(share, sizeof share, ", with F 175 = %g of each change applied", FSets.SurfaceRelaxation);
  logWrite("F 36 = %d moves the levels explicitly: its time step limit here is %g s%s (%s, %g m deep and %g m "
           "across)%s; the run's step is %g s\n",
           code, l.limit, l.topCellRule ? "" : share, columnText(l.i, l.j).c_str(), l.depth, l.cellSize,
           stepLimitCaution(l, code).c_str(), TimeStep);
  if (SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric) warnStillStart(l);
  warnRelaxedWave(code);
}

void warnAboveStepLimit() {
  if (stepLimitWarned || !explicitSurfaceMethod(SurfaceMethodChoice.code)) return;
  const ExplicitStepLimit l = smallestExplicitStepLimit(SurfaceMethodChoice.code, FSets.SurfaceRelaxation);
  if (!stepLimitStated && l.i >= 0) stateStepLimit(l), stepLimitStated = true;
  if (!(TimeStep > l.limit)) return;
  stepLimitWarned = true;
  if (l.topCellRule) {
    logWrite("Warning: F 36 = %d moves the levels explicitly, and its time step of %g s is above the limit of its "
             "top-cell rule, %g s, at time step %d: in %s, %g m deep, the flow sets the pressure of the top cell, %g m "
             "high, from the cell below it, and a gravity wave of %g m/s crosses that height more than %g times in "
             "a step; the flow may diverge (a shorter step, or fewer, thicker layers)\n",
             SurfaceMethodChoice.code, TimeStep, l.limit, Iter, columnText(l.i, l.j).c_str(), l.depth,
             l.topCellHeight, l.waveSpeed, kTopCellRuleCrossings);
    return;
  }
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

}  // namespace

bool transientFlowDiverging(double largest, int& stepsAbove) {
  stepsAbove = largest > kDivergingStepResidual || !std::isfinite(largest) ? stepsAbove + 1 : 0;
  return stepsAbove >= kDivergingSteps;
}

bool blockLevelsStartedStill() { return stillStartWarned; }

void startTransientSurfaceChecks() {
  stepsAboveBound = 0;
  stepLimitWarned = stepLimitStated = stillStartWarned = false;
  waveWarned = countWarned = false;
  previousCells = 0;
  previousColumns.clear();
  forgetSurfaceStorageStart();
  // The limit is said before the first time step, so that a run whose flow
  // diverges within it has it in its log.
  if (!isTransient() || KSets.SurfaceUpdateFlag != kSurfaceUpdated || !SurfaceMethodChoice.freeSurface || MpiBlock > 0 ||
      !explicitSurfaceMethod(SurfaceMethodChoice.code))
    return;
  const ExplicitStepLimit l = smallestExplicitStepLimit(SurfaceMethodChoice.code, FSets.SurfaceRelaxation);
  if (l.i >= 0) stateStepLimit(l), stepLimitStated = true;
}

void checkTransientSurfaceStep(double largest) {
  if (!isTransient() || KSets.SurfaceUpdateFlag != kSurfaceUpdated || !SurfaceMethodChoice.freeSurface || MpiBlock > 0) return;
  warnAboveStepLimit();
  warnWaveNotCarried();
  warnCellCountChanged();
  if (!transientFlowDiverging(largest, stepsAboveBound)) return;
  stopRun(RefusedStatus,
          "Error: the flow diverged with the free surface moved by F 36 = %d: the largest residual stayed above %g at "
          "the end of %d time steps in a row, %g at time step %d (time %g s), in %s. The run stops.\n",
          SurfaceMethodChoice.code, kDivergingStepResidual, kDivergingSteps, largest, Iter, Time, cellColumnText(DefMaxCell).c_str());
}

}  // namespace quelm
