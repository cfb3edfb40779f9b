// Set a method the way a run does: the control value as read and the choice
// made from it after reading.
#pragma once

#include "model/params.h"
#include "support/control_values.h"

namespace quelm::test {

inline void useSurfaceMethod(int code) {
  FSets.FreeSurfaceOption = code;
  SurfaceMethodChoice = surfaceMethodOf(code);
}

inline void useSedimentFormula(char letter) {
  FSets.SedimentFormula = letter;
  BedConcFormulaChoice = bedConcFormulaOf(letter);
}

inline void useFastSolverFlag(int flag) {
  FSets.FastSolverFlag = flag;
  FlowSolverChoice = flowSolverOf(FSets.ModularSolverFlag, FSets.FastSolverFlag, FSets.Hydrostatic, FSets.NoFlowLevels);
  CoupledSweepChoice = coupledSweepOf(FlowSolverChoice, FSets.FastSolverFlag);
}

}  // namespace quelm::test
