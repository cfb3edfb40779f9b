// One inner iteration of the flow solver: the fixed sequence of the equation
// steps (flow/steps.h) that the coupling option and the turbulence model
// select.
#include "flow/inner_iteration.h"

#include "flow/flow.h"
#include "flow/steps.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

int runEquationSequence(int f, double previousLargest) {
  if (CouplingOption == 2 || CouplingOption == 4 || CouplingOption == 5) pseudoVelocityStep(f);
  if (CouplingOption == 5) velocityUpdateStep();
  if (DebugLetter == 'A') checkGridConnectivity();
  if (CouplingOption != 5) momentumStep(f);
  if (CouplingOption != 4 && CouplingOption != 5) {
    if (pressureCorrectionStep(f, previousLargest) == 1) return 1;
  }
  if (CouplingOption == 3) secondCorrectorStep(f);
  if (turbulenceEquationsSolved(TurbulenceModel)) turbulenceStep(f);
  if (NoComponents > 0) componentStep(f);
  return 0;
}

}  // namespace quelm
