// F data sets 160 to 337.
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"

namespace quelm {

void setDefaultsF160to337() {
  FastSolverFlag = 0;
  NoThreads = 0;
  SlopeStabilityMethod = 0;
  GroundwaterOption = 0;
  ModularSolverFlag = 0;
}

namespace control {

bool handleF160to337(int key) { return false; }

}  // namespace control
}  // namespace quelm
