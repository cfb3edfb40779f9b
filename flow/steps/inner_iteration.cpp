// One inner iteration of the flow solver: the fixed sequence of the equation
// steps (flow/steps/steps.h) that the coupling option and the turbulence model
// select.
#include "flow/steps/inner_iteration.h"

#include "flow/flow.h"
#include "flow/steps/steps.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

int runEquationSequence(int f, double previousLargest) {
  if (pseudoVelocityCoupling()) pseudoVelocityStep(f);
  if (FSets.CouplingOption == kCouplingVelocityUpdate) velocityUpdateStep();
  if (FSets.DebugLetter == 'A') checkGridConnectivity();
  if (FSets.CouplingOption != kCouplingVelocityUpdate) momentumStep(f);
  if (FSets.CouplingOption == kCouplingPseudoMomentum) measureContinuityOfVelocities();
  if (pressureCorrectionCoupling()) {
    if (pressureCorrectionStep(f, previousLargest) == 1) return 1;
  }
  if (FSets.CouplingOption == kCouplingSecondCorrector) secondCorrectorStep(f);
  if (turbulenceEquationsSolved(FSets.TurbulenceModel)) turbulenceStep(f);
  if (FSets.NoComponents > 0) componentStep(f);
  return 0;
}

}  // namespace quelm
