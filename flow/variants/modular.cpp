// The modular flow solver (F 328 = 1): the outer and inner iterations of
// the three-dimensional solver, each inner iteration made of the equation
// steps of the solver variants (momentum, pressure correction, k and
// epsilon), which assemble their equations in thread parts. The grid indexes
// are renumbered at every start, no water-quality components are carried in
// the iterations and the SIMPLER-type couplings (F 171 = 2..5) have no steps
// here.
#include "common/constants.h"
#include "common/log.h"
#include "flow/flow.h"
#include "flow/steps/outer_iteration.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/steps/steps.h"
#include "flow/variants/variants.h"
#include "flow/drivers/watersolve.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "io/timeo.h"

namespace quelm {

namespace {

// Cf and Cf_old as the solver found them: put back before each pressure
// correction, after the steps and updates that point them elsewhere, and on
// every way out of the solver.
class EntryPointers {
 public:
  EntryPointers() : cf_(Cf), cfOld_(Cf_old) {}
  ~EntryPointers() { restore(); }
  EntryPointers(const EntryPointers&) = delete;
  EntryPointers& operator=(const EntryPointers&) = delete;
  void restore() const {
    Cf = cf_;
    Cf_old = cfOld_;
  }

 private:
  Row<double> cf_, cfOld_;
};

bool solvesTurbulence() { return turbulenceEquationsSolved(FSets.TurbulenceModel); }

// The equations of inner iteration f. Returns 1 when the F 36 = 6 surface
// update ran: the time step ends there (a sediment step's solver returns).
int solveEquations(int f, double previousLargest, const EntryPointers& entry) {
  if (FSets.DebugLetter == 'A') checkGridConnectivity();
  stamp(kTimeMomentumCoefficients);
  solveMomentum(f);
  stamp(kTimeMomentumSolved);
  entry.restore();
  if (solvePressureCorrectionModular(f, previousLargest) == 1) return 1;
  stamp(kTimePressureStepDone);
  if (solvesTurbulence()) {
    solveTurbulence(5);
    solveTurbulence(6);
  }
  stamp(kTimeTurbulenceDone);
  return 0;
}

// F 171 = 2 to 5 have no pressure equation here, and their corrections
// leave the pressure alone: the residuals stall. Said once per process.
void warnOfCouplingWithoutPressure() {
  static bool warned = false;
  if (FSets.CouplingOption < kCouplingWithoutPressureFirst || warned) return;
  warned = true;
  logWrite("Warning: the modular flow solver (F 328 = 1) has no pressure equation for F 171 = %d: "
           "the pressure is not corrected\n",
           FSets.CouplingOption);
}

}  // namespace

void watersolveModular() {
  const EntryPointers entry;
  double largest = 10000;
  DefMaxCell = 0;
  ContDefect = 0;
  FlushCount = 0;

  const int outerIterations = startFlowSolution(true);
  warnOfCouplingWithoutPressure();

  for (int j = 1; j <= outerIterations; ++j) {
    beginOuterIteration(j);
    int done = 0;
    for (int f = 1; f <= FSets.InnerIterMax; ++f) {
      beginInnerIteration(f);
      if (solveEquations(f, largest, entry) == 1) {
        if (!timeStepGoesOnAfterInsideUpdate()) return;
        done = f;
        break;
      }
      done = f;

      largest = largestOfResiduals();
      entry.restore();
      countTriangleResidual(f);
      if (checkConvergence(f) == 1) {
        endTimeSeries();
        return;
      }
      updateSurfaceAtReferenceCell(largest, HeldMove::Uncounted);
      entry.restore();
      // Every process of a block-mode chain runs every inner iteration, so
      // that the exchanges of the steps stay in step.
      if (isTransient() && FSets.TransientConvergence > largest && MpiBlock == 0) break;
    }
    gatherKinematicChangeAfterEarlyEnd(done, largest);
    afterInnerIterations(done, largest);
    entry.restore();
  }
  endTimeSeries();
  endOuterIterations();
}

}  // namespace quelm
