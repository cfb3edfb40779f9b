// The water account of a transient run whose surface moves (see
// water_account.h).
#include "flow/watchers/water_account.h"

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/steps/outer_iteration.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

struct Account {
  bool on = false, warned = false;
  double startWater = 0, startTime = 0;
  double in = 0, out = 0;  // m3 brought in and taken out since the start
  // m3 brought in and taken out until the latest step that moved the levels
  double inMoved = 0, outMoved = 0;
  double water = 0;  // the latest measure of the reach's water
  int steps = 0;
  // Steps whose surface update was due but left the levels where they
  // stood (an update held by its residual limit), and the net water (m3)
  // the groups brought over them.
  int dueSteps = 0, heldSteps = 0;
  double heldNet = 0;
  // In the sediment loop: the bed level of every grid point at the start,
  // and whether the latest step measured the water.
  std::vector<double> startBed;
  bool measuredLast = false;
};
Account account;

bool inBlockChain() { return MpiBlock > 0 && NoProcesses > 1 && !mpiFinished(); }

double chainSum(double v) {
  double sum = v;
  if (inBlockChain()) MPI_Allreduce(&v, &sum, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return sum;
}

// Whether the levels moved in this time step. A method moved by the
// surface update of the flow solvers (F 36 = 0, 2 to 10) moves them at the
// steps whose update found a reference, every F 105 steps; the levels hold
// the water of the latest of them, so the account compares at those. The
// other methods move them every step.
bool levelsMovedThisStep() {
  const SurfaceMethodTraits& m = SurfaceMethodChoice;
  const bool byUpdate = m.afterOuterIterations || m.method == SurfaceMethod::ColumnBalanceInside ||
                        m.method == SurfaceMethod::ReferenceCell;
  return !byUpdate || SurfaceUpdateTime == Time;
}

// Whether the surface update was due in this time step: at every step for
// F 36 = 6 (every F 105 steps in the sediment loop), every F 105 steps for
// the methods moved after the outer iterations. The reference-cell update
// (F 36 = 0) waits for its residual and has no due step. A step that was
// due compares the levels with every step's discharges, moved or not: a
// surface held where it stood under a changing discharge parts from them.
bool levelsDueThisStep() {
  const SurfaceMethodTraits& m = SurfaceMethodChoice;
  if (m.method == SurfaceMethod::ColumnBalanceInside)
    return surfaceUpdateDue(SurfaceUpdateSchedule::EveryFlowIteration);
  return m.afterOuterIterations && Iter != 0 && multipleOf(Iter, FSets.SurfaceMethodInterval);
}

// The process that writes the chain's account: the first.
bool writesAccount() { return !inBlockChain() || MpiRank == 0; }

// Plan area (m2) of the quadrilateral of column (i, j).
double columnArea(int i, int j) {
  const double x[4] = {GridX[i - 1][j - 1], GridX[i][j - 1], GridX[i][j], GridX[i - 1][j]};
  const double y[4] = {GridY[i - 1][j - 1], GridY[i][j - 1], GridY[i][j], GridY[i - 1][j]};
  double twice = 0;
  for (int k = 0; k < 4; ++k) twice += x[k] * y[(k + 1) % 4] - x[(k + 1) % 4] * y[k];
  return 0.5 * std::fabs(twice);
}

double cornerDepth(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// Depth up to which a grid corner is at its bed (dry), as the surface's
// column balance takes it.
constexpr double kCornerAtBed = 1e-6;

// A column without cells and with a corner at its bed holds the water its
// wet corners stand in (the edge of the wet area): counting it only once it
// has cells made water when a bank wetted. One whose corners are all wet
// (a nested window's coarse column) holds none of its own.
double columnWater(int i, int j) {
  if (GridZ[i][j][0] <= 0 && cornerDepth(i, j) > kCornerAtBed && cornerDepth(i - 1, j) > kCornerAtBed &&
      cornerDepth(i, j - 1) > kCornerAtBed && cornerDepth(i - 1, j - 1) > kCornerAtBed)
    return 0;
  const double depth = 0.25 * (cornerDepth(i, j) + cornerDepth(i - 1, j) + cornerDepth(i, j - 1) + cornerDepth(i - 1, j - 1));
  return columnArea(i, j) * std::max(depth, 0.0);
}

// The discharges of the reach's groups over the latest time step (m3/s in
// and out; on a chain of blocks the chain's groups): the given discharge of
// a group that imposes it; for an outflow group that follows the flow, what
// its faces let out, as taken before the step's surface update. The update
// rebuilds the cells under the moved levels, and the cells beside the faces
// no longer pass on what the faces carried over the step.
void groupDischarges(double& in, double& out) {
  in = out = 0;
  for (const GroupCarriage& r : chainGroupCarriages()) {
    if (r.faces == 0) continue;
    const double q = r.imposed ? r.given : r.through;
    (r.inflow ? in : out) += q;
  }
}

// What the sediment loop's account adds to the water of the levels.
const char* bedNote() { return account.startBed.empty() ? "" : " with the volume its bed rose by since the start"; }

void logAccount(const char* when) {
  if (!writesAccount()) return;
  const double gained = account.water - account.startWater, cameIn = account.inMoved - account.outMoved;
  logWrite("Water account %s, time %g s: the reach holds %.4f m3%s, %+.4f m3 since the start (%.4f m3 at %g s); the "
           "discharge groups brought %.4f m3 in and took %.4f m3 out, %+.4f m3 net: %+.4f m3 apart (%+.3f %% of the "
           "water at the start)\n",
           when, Time, account.water, bedNote(), gained, account.startWater, account.startTime, account.inMoved,
           account.outMoved, cameIn, gained - cameIn, 100 * (gained - cameIn) / std::max(account.startWater, 1e-20));
}

}  // namespace

const char* waterAccountRemedy(SurfaceMethod method) {
  if (method == SurfaceMethod::ColumnBalance || method == SurfaceMethod::ColumnBalanceInside)
    return "The column volume balance that this run uses keeps the water only in columns whose cell count holds: "
           "where the grid rebuilt after an update gives a column more or fewer cells, the levels take the "
           "difference";
  return "The column volume balance, F 36 = 5 and 6, keeps the water (in columns whose cell count holds)";
}

namespace {

void warnOnce() {
  const double gained = account.water - account.startWater, cameIn = account.inMoved - account.outMoved;
  if (account.warned || !waterAccountOff(gained, cameIn, account.startWater)) return;
  account.warned = true;
  WaterAccountOff = true;
  if (!writesAccount()) return;
  char held[400];
  std::snprintf(held, sizeof held,
                "Its levels stood still at %d of the %d time steps whose surface update was due, while the discharge "
                "groups brought %+.4f m3 net over them: a surface held where it stands cannot store the water",
                account.heldSteps, account.dueSteps, account.heldNet);
  const char* remedy = account.heldSteps > 0 ? held : waterAccountRemedy(SurfaceMethodChoice.method);
  char text[1600];
  std::snprintf(text, sizeof text,
                "Warning: F 36 = %d does not keep the water of the reach: at time %g s (time step %d) its levels hold "
                "%.4f m3%s, %+.4f m3 since the start (%.4f m3), where the discharge groups brought %+.4f m3 net: %+.4f "
                "m3 apart, more than %.4f m3, the larger of %g %% of the water that came in and %g %% of the water at the "
                "start. %s\n",
                SurfaceMethodChoice.code, Time, Iter, account.water, bedNote(), gained, account.startWater, cameIn,
                gained - cameIn, waterAccountLimit(cameIn, account.startWater), 100 * kWaterAccountInflowShare,
                100 * kWaterAccountReachShare, remedy);
  logWrite("%s", text);
  std::fputs(text, stderr);
}

// The coupling of a nested block (F 130) passes the flow of the window's
// edge to the coarse cells; where a wave's water stored in the window is
// not kept, the levels take the difference and the run would go on with
// water it does not have. Under the surface's storage such a run ends when
// the account parts by more than 0.1 % of the water the groups brought (and
// more than a hundred-thousandth of the water at the start).
constexpr double kWindowInflowShare = 1e-3;
constexpr double kWindowReachShare = 1e-5;

bool windowUnderStorage() { return NoNestBoundSurf >= 1 && surfaceStorageInPressureCorrection(); }

void stopWhenWindowLosesWater() {
  const double gained = account.water - account.startWater, cameIn = account.inMoved - account.outMoved;
  const double apart = gained - cameIn;
  if (!windowUnderStorage() ||
      std::fabs(apart) <= std::max(kWindowInflowShare * std::fabs(cameIn), kWindowReachShare * account.startWater))
    return;
  // A grid algorithm that builds the cells on fixed levels keeps the
  // surface where it is: the water cannot be stored, window or not.
  if (SurfaceHeldBlock > 0)
    stopRun(RefusedStatus,
            "Error: the water of the reach parted from the run's account at time step %d (time %g s): its levels "
            "hold %.4f m3, where the %.4f m3 of the start and the %+.4f m3 that the discharge groups brought until "
            "the surface update at %g s make %.4f m3 (%+.4f m3, more than %g %% of what the groups brought). The "
            "grid algorithm F 64 = %d builds the cells of block %d on fixed levels, so the surface that F 36 = %d "
            "moves cannot store the water; the run stops. With a nested window F 64 8 or F 137 builds the cells "
            "under the moved surface.\n",
            Iter, Time, account.water, account.startWater, cameIn, SurfaceUpdateTime, account.startWater + cameIn,
            apart, 100 * kWindowInflowShare, FSets.GridAlgorithm, SurfaceHeldBlock, SurfaceMethodChoice.code);
  stopRun(RefusedStatus,
          "Error: the water of the reach parted from the run's account at time step %d (time %g s): its levels hold "
          "%.4f m3, where the %.4f m3 of the start and the %+.4f m3 that the discharge groups brought until the "
          "surface update at %g s make %.4f m3 (%+.4f m3, more than %g %% of what the groups brought). The "
          "coupling of the nested block (F 130) does not keep the water that the surface's storage (F 36 = %d) "
          "moves across the window's edge; the run stops. A run without the window, or with a fixed surface, "
          "keeps it.\n",
          Iter, Time, account.water, account.startWater, cameIn, SurfaceUpdateTime, account.startWater + cameIn, apart,
          100 * kWindowInflowShare, SurfaceMethodChoice.code);
}

}  // namespace

double reachWaterFromLevels() {
  double water = 0;
  if (GridZ.allocated() && GridX.allocated() && GridY.allocated()) {
    for (int bn = 1; bn <= NoBlocks && bn < MaxBlocks; ++bn) {
      const Block& b = Blocks[bn];
      if (b.skipFlag != 0 || b.blockType != 0) continue;
      // After the first, each process of a chain shares its first column
      // line with the process upstream, which counts it.
      const int first = b.iFirst + (inBlockChain() && MpiRank > 0 && bn == 1 ? 1 : 0);
      for (int i = first; i <= b.iLast; ++i)
        for (int j = b.jFirst; j <= b.jLast; ++j) water += columnWater(i, j);
    }
  }
  return chainSum(water);
}

namespace {

std::size_t pointAt(int i, int j) { return static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j; }

std::vector<double> bedLevels() {
  std::vector<double> bed(static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2), 0.0);
  if (GridZ.allocated())
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) bed[pointAt(i, j)] = GridZ[i][j][1];
  return bed;
}

// The volume (m3) the bed of the wet columns rose by since the start: the
// water the reach holds less under a bed that rose, more over one that was
// eroded, which the groups did not bring. Counted over the columns of
// reachWaterFromLevels.
double wetBedRise(const std::vector<double>& startBed) {
  double rise = 0;
  if (GridZ.allocated() && GridX.allocated() && GridY.allocated() &&
      startBed.size() == static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2)) {
    auto raised = [&](int i, int j) { return GridZ[i][j][1] - startBed[pointAt(i, j)]; };
    for (int bn = 1; bn <= NoBlocks && bn < MaxBlocks; ++bn) {
      const Block& b = Blocks[bn];
      if (b.skipFlag != 0 || b.blockType != 0) continue;
      const int first = b.iFirst + (inBlockChain() && MpiRank > 0 && bn == 1 ? 1 : 0);
      for (int i = first; i <= b.iLast; ++i)
        for (int j = b.jFirst; j <= b.jLast; ++j)
          if (columnWater(i, j) > 0)
            rise += columnArea(i, j) * 0.25 *
                    (raised(i, j) + raised(i - 1, j) + raised(i, j - 1) + raised(i - 1, j - 1));
    }
  }
  return chainSum(rise);
}

// The water the account compares: the reach's, and in the sediment loop
// also what the bed's change since the start displaced.
double accountedWater() {
  const double water = reachWaterFromLevels();
  return account.startBed.empty() ? water : water + wetBedRise(account.startBed);
}

}  // namespace

double waterAccountLimit(double cameIn, double reachWater) {
  return std::max(kWaterAccountInflowShare * std::fabs(cameIn), kWaterAccountReachShare * std::fabs(reachWater));
}

bool waterAccountOff(double gained, double cameIn, double reachWater) {
  return std::fabs(gained - cameIn) > waterAccountLimit(cameIn, reachWater);
}

void startWaterAccount() {
  // The sediment loop solves the flow of each of its steps as a flow
  // solution of its own: the account of its first step goes on.
  if (account.on && continuesSedimentSteps()) return;
  account = Account{};
  account.on = isTransient() && KSets.SurfaceUpdateFlag == kSurfaceUpdated && SurfaceMethodChoice.freeSurface;
  if (!account.on) return;
  if (transientSediment()) account.startBed = bedLevels();
  account.startWater = account.water = accountedWater();
}

void accountWaterOfStep(bool logged) {
  if (!account.on) return;
  if (account.steps++ == 0) account.startTime = Time - TimeStep;
  double in = 0, out = 0;
  groupDischarges(in, out);
  account.in += in * TimeStep;
  account.out += out * TimeStep;
  const bool moved = levelsMovedThisStep(), due = levelsDueThisStep();
  if (due) account.dueSteps += 1;
  if (due && !moved) {
    account.heldSteps += 1;
    account.heldNet += (in - out) * TimeStep;
  }
  account.measuredLast = moved || due;
  if (moved || due) {
    account.inMoved = account.in, account.outMoved = account.out;
    account.water = accountedWater();
    stopWhenWindowLosesWater();
    warnOnce();
  }
  if (logged) logAccount("at the result write");
}

void logWaterAccountAtEnd() {
  if (account.on && account.steps > 0) logAccount("at the end");
}

void closeSedimentWaterAccount() {
  if (!account.on || account.steps == 0 || account.startBed.empty()) return;
  // Measured again after the last step's bed change, when that step
  // measured the water: the levels then hold all that came in.
  if (account.measuredLast) {
    account.water = accountedWater();
    warnOnce();
  }
  logAccount("at the end");
}

}  // namespace quelm
