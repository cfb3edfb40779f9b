// Set a method the way a run does: the control value as read and the choice
// made from it after reading.
#pragma once

#include "model/params.h"
#include "support/control_values.h"

namespace quelm::test {

inline void useSurfaceMethod(int code) {
  FreeSurfaceOption = code;
  SurfaceMethodChoice = surfaceMethodOf(code);
}

inline void useSedimentFormula(char letter) {
  SedimentFormula = letter;
  BedConcFormulaChoice = bedConcFormulaOf(letter);
}

inline void useFastSolverFlag(int flag) {
  FastSolverFlag = flag;
  FlowSolverChoice = flowSolverOf(ModularSolverFlag, FastSolverFlag, Hydrostatic, NoFlowLevels);
  CoupledSweepChoice = coupledSweepOf(FlowSolverChoice, FastSolverFlag);
}

}  // namespace quelm::test
