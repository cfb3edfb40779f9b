// The two flow solutions on the depth-averaged layer (F 68): SIMPLE
// iterations on the layer's cells, one per water column, then either the
// layer pressure carried down the columns with the three-dimensional
// velocities solved under it and W from continuity (the hydrostatic
// solution), or all the layer's values copied down the columns (the 2D
// block). Both share one frame of outer and inner iterations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/hooks.h"
#include "flow/steps/outer_iteration.h"
#include "flow/turbulence/turbulence.h"
#include "flow/variants/depth_averaged.h"
#include "flow/variants/variants.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "io/timeo.h"
#include "results/result_dispatch.h"

namespace quelm {

namespace {

enum class LayerSolution { Hydrostatic, Block2D };

// The layer runs this many inner iterations for each of F 33.
constexpr int kLayerInnerFactor = 20;
constexpr double kContinuityLimit = 1e-6;

const char* solutionName(LayerSolution s) {
  return s == LayerSolution::Hydrostatic ? "depth-averaged and hydrostatic flow solution (F 68 = 1)"
                                         : "2D-block flow solution (F 68 = 3)";
}

// Inside the sediment loop one call is one time step: the loop counts the
// steps itself.
bool oneStepPerCall() { return FSets.FlagTSC != kSedimentSteady; }

bool turbulenceSolved() { return turbulenceEquationsSolved(FSets.TurbulenceModel); }

// Cf and Cf_old as the driver found them: the pressure correction works in
// the array Cf held on entry.
struct EquationPointers {
  Row<double> cf = Cf, cfOld = Cf_old;
  void restore() const {
    Cf = cf;
    Cf_old = cfOld;
  }
};

void selectAll() {
  FirstCell = 1, LastCell = NoCells;
  FirstSurface = 1, LastSurface = NoSurface;
}

void selectLayer() {
  const Block& k = Blocks[depthAveragedLayerBlock()];
  FirstCell = k.firstCell, LastCell = k.lastCell;
  FirstSurface = k.firstSurface, LastSurface = k.lastSurface;
}

// The three-dimensional cells and surfaces: everything up to the block
// before the layer.
void selectThreeDimensional() {
  const Block& k = Blocks[depthAveragedLayerBlock() - 1];
  FirstCell = 1, LastCell = k.lastCell;
  FirstSurface = 1, LastSurface = k.lastSurface;
}

void markLayerCells() {
  for (int c = 0; c <= NoCells; ++c) Ckind[c] = 0;
  const Block& k = Blocks[depthAveragedLayerBlock()];
  for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c) Ckind[c] = 1;
}

void startSolution() {
  metric();
  setResidualNorms();
  if (FlowFieldReady == 0) {
    boundary();
    computeFluxes(FirstSurface, LastSurface);
  }
  FlowFieldReady = 1;
  startTimeSeries();
  markLayerCells();
}

// The surface methods are called by the three-dimensional solvers; these
// solutions compute under the surface the grid has. A run that asks for a
// moving surface is told so at the start of the flow computation (once in
// the sediment loop, which calls for every time step).
bool NotedFixedSurface = false;

void noteFixedSurface(LayerSolution solution) {
  const bool moving = SurfaceMethodChoice.freeSurface || (SurfaceMethodChoice.code == 0 && SurfaceRefCell > 0);
  if (!moving || (oneStepPerCall() && NotedFixedSurface)) return;
  NotedFixedSurface = true;
  logWrite("Note: the %s does not move the water surface: the surface method F 36 = %d%s is not applied, and the "
           "surface stays where the grid puts it%s. For a moving surface compute with F 68 = 0\n",
           solutionName(solution), SurfaceMethodChoice.code,
           SurfaceMethodChoice.code == 0 ? " with its reference cell (G 6)" : "",
           isTransient() ? "; in this transient run every cell passes on what it receives, so water that the "
                           "groups bring in beyond what they take out (or take beyond what they bring) is not kept"
                         : "");
}

void stopFlow(const char* status) {
  std::snprintf(StatusText, sizeof StatusText, "%s", status);
  ErrorFlag = 1;
  WaterFlowFlag = 0;
}

// The residual report of a layer inner iteration and the two stops. False
// when the solution must end.
bool checkLayerIteration(int n) {
  int equation = 0;
  const double largest = largestOfResiduals(&equation);
  if (n == FSets.InnerIterMax && QuietFlag == 0)
    logResidualLine();
  std::snprintf(StatusText, sizeof StatusText, "%d ResMax: %8.2e for eq: %d", Iter, largest, equation);
  updateStatus();
  bool notANumber = false;
  for (int e = 1; e <= 6; ++e) notANumber = notANumber || std::isnan(MaxResidual[e]);
  if (largest > FSets.DivergenceLimit || notANumber) {
    logWrite("Solution diverged\n");
    char reason[300];
    std::snprintf(reason, sizeof reason,
                  "Error: the flow solution diverged at outer iteration %d, the largest residual %.3g in equation %d; "
                  "try lower relaxation factors (K 3)\n",
                  Iter, largest, equation);
    FlowStopReason = reason;
    stopFlow("Solution diverged  ");
    return false;
  }
  // The pressure correction of the layer must keep its mass balance, as it
  // must in the three-dimensional solver.
  if (std::fabs(ContDefect) > kContinuityLimit * ResidualNorm[4] && !SurfaceMethodChoice.freeSurface &&
      !continuityErrorIgnored()) {
    logWrite("Error in continuity, depth-averaged layer. Defect = %lf l/s\n", ContDefect);
    char reason[200];
    std::snprintf(reason, sizeof reason, "Error in continuity at outer iteration %d: a mass defect of %g l/s\n", Iter,
                  ContDefect);
    FlowStopReason = std::string(reason) + groupBalanceText();
    stopFlow("Error in continuity  ");
    return false;
  }
  return true;
}

// The SIMPLE iterations of the layer. False when the solution stopped.
bool solveLayer(const EquationPointers& entry) {
  for (int n = 1; n <= kLayerInnerFactor * FSets.InnerIterMax; ++n) {
    if (RemetricFlag == 1) {
      RemetricFlag = 0;
      metric();
      setResidualNorms();
      boundary();
      computeFluxes(FirstSurface, LastSurface);
    }
    if (!(Iter == 1 && n == 1)) boundary();
    selectLayer();
    Equation = 1;
    computeEddyViscosity(FirstCell, LastCell);
    computeCoefficients(FirstSurface, LastSurface);
    solveMomentumColumns(2);
    entry.restore();
    solvePressureCorrection(n);
    if (turbulenceSolved()) {
      solveTurbulence(5);
      solveTurbulence(6);
    }
    entry.restore();
    if (!checkLayerIteration(n)) return false;
    if (isTransient() && largestOfResiduals() < FSets.TransientConvergence) break;
  }
  return true;
}

double fluxOf(int s) { return isSurface(s) ? Fflux[s] : 0.0; }

// The horizontal fluxes of the three-dimensional range, held to the layer's
// so that every column carries what its layer cell carries, and the
// horizontal inflow of each cell (with its discharge-group faces) in Csource
// for the vertical fluxes.
void columnFluxesFromLayer() {
  computeFluxes(FirstSurface, LastSurface);
  holdColumnFluxesToLayer(LastSurface);
  for (int c = FirstCell; c <= LastCell; ++c)
    Csource[c] = fluxOf(Csurfw[c]) - fluxOf(Csurfe[c]) + fluxOf(Csurfs[c]) - fluxOf(Csurfn[c]);
  addGroupFacesToColumnInflow();
}

// The velocity shifts that last held the columns to the layer, with the grid
// they were made on: the three-dimensional stage iterates on its own
// solution, and the shifts only give the columns the layer's discharge.
struct HeldShifts {
  int cells = 0, firstLayerCell = 0, lastLayerCell = 0;
  ColumnShifts shifts;
  bool onThisGrid() const {
    const Block& k = Blocks[depthAveragedLayerBlock()];
    return cells == NoCells && firstLayerCell == k.firstCell && lastLayerCell == k.lastCell;
  }
};
HeldShifts LastShifts;

void holdVelocitiesToLayer() {
  const Block& k = Blocks[depthAveragedLayerBlock()];
  LastShifts = {NoCells, k.firstCell, k.lastCell, holdColumnVelocitiesToLayer()};
}

void undoVelocityShifts() {
  if (LastShifts.onThisGrid()) shiftColumnVelocities(LastShifts.shifts, -1);
  LastShifts = {};
}

// The three-dimensional cells under the layer pressure: U and V (and k and
// epsilon) solved without a pressure correction, then the columns held to
// the layer, and the vertical fluxes and W from continuity.
void solveUnderLayerPressure(const EquationPointers& entry) {
  selectThreeDimensional();
  undoVelocityShifts();
  std::snprintf(StatusText2, sizeof StatusText2, " MB-Flow 3D-Hystat    ");
  for (int n = 1; n <= FSets.InnerIterMax; ++n) {
    Equation = 1;
    computeEddyViscosity(FirstCell, LastCell);
    computeCoefficients(FirstSurface, LastSurface);
    solveMomentumColumns(3);
    if (turbulenceSolved()) {
      solveTurbulence(5);
      solveTurbulence(6);
    }
    entry.restore();
  }
  holdVelocitiesToLayer();
  columnFluxesFromLayer();
  setVerticalFluxesFromInflow(FSets.WContinuityOption, LastCell);
  if (FSets.NoComponents >= 1) {
    // The component step forms the fluxes again from the velocities; the
    // results keep the fluxes held to the layer.
    const std::vector<double> held(&Fflux[FirstSurface], &Fflux[LastSurface] + 1);
    flowHooks().solveComponentsInFlow();
    std::copy(held.begin(), held.end(), &Fflux[FirstSurface]);
    entry.restore();
    if (numberedOutputOn() && multipleOf(Iter, PSets.NumberedOutput)) if (writeCompres() > 0) stopRun(-3);
  }
}

// One outer iteration. False when the solution stopped.
bool outerIteration(LayerSolution solution, const EquationPointers& entry) {
  setIterationQuietFlag();
  selectAll();
  if (isTransient()) advanceTime();
  std::snprintf(StatusText2, sizeof StatusText2, " MB-Flow 2D ");
  if (!solveLayer(entry)) return false;
  if (solution == LayerSolution::Hydrostatic) {
    copyLayerDown(LayerCopy::Pressure);
    solveUnderLayerPressure(entry);
  } else {
    copyLayerDown(LayerCopy::AllFields);
    selectThreeDimensional();
    // The copied flow's fluxes, for the results and the components; the
    // cells keep the W the copy gave them.
    const std::vector<double> w(&W[FirstCell], &W[LastCell] + 1);
    columnFluxesFromLayer();
    setVerticalFluxesFromInflow(FSets.WContinuityOption, LastCell);
    std::copy(w.begin(), w.end(), &W[FirstCell]);
  }
  if (PSets.ResultInterval != 0 && multipleOf(Iter, PSets.ResultInterval)) writeResults();
  if (timeSeriesDue()) writeTimeSeries();
  return true;
}

// The surface stays where the grid puts it while a layer solution runs
// (see noteFixedSurface): the pressure correction takes no storage of a
// moving surface. With it, a transient run under the column volume balance
// (F 36 = 5) let the layer's continuity go and carried up to 1.9 times the
// inflow through the middle of a channel whose surface never rose.
struct SurfaceHeld {
  SurfaceHeld() { SurfaceHeldBySolution = true; }
  ~SurfaceHeld() { SurfaceHeldBySolution = false; }
};

void solveOnLayer(LayerSolution solution) {
  requireDepthAveragedLayer(solutionName(solution));
  noteFixedSurface(solution);
  const SurfaceHeld held;
  const EquationPointers entry;
  startSolution();
  if (!oneStepPerCall()) {
    Iter = 1;
    if (isTransient()) startTransientClock();
  }
  while (oneStepPerCall() || Iter <= KSets.iterGlobalMax) {
    if (!outerIteration(solution, entry)) return;
    if (oneStepPerCall()) break;
    // The last moment reaches the time series also between its intervals.
    // Iter stays at the last step computed, which the end report counts.
    if (Iter == KSets.iterGlobalMax) {
      endTimeSeries();
      break;
    }
    ++Iter;
  }
  WaterFlowFlag = 0;
}

}  // namespace

void solveFlowHydrostatic() { solveOnLayer(LayerSolution::Hydrostatic); }

void solveFlow2DBlock() { solveOnLayer(LayerSolution::Block2D); }

}  // namespace quelm
