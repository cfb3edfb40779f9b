// The values the run changes start from the control values read.
#include <algorithm>
#include <iterator>

#include "control/control.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

template <class T, std::size_t N>
void copyTable(const T (&from)[N], T (&to)[N]) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

void startRunValues() {
  Roughness = RoughnessGiven;
  TimeStep = TimeStepGiven;
  RhieChowRelax = RhieChowRelaxGiven;
  OutputOption = OutputOptionGiven;
  iPres = iPresGiven;
  jPres = jPresGiven;
  DryDepth = DryDepthGiven;
  OneCellDepth = OneCellDepthGiven;
  FluxScheme = FluxSchemeGiven;
  MultiNeighbourFlag = MultiNeighbourFlagGiven;
  PauseFlag = PauseFlagGiven;
  SurfaceMethodChoice = surfaceMethodOf(FreeSurfaceOption);
  BedConcFormulaChoice = bedConcFormulaOf(SedimentFormula);
  PressureDebugDump = F183Int1;
  FlowSolverChoice = flowSolverOf(ModularSolverFlag, FastSolverFlag, Hydrostatic, NoFlowLevels);
  CoupledSweepChoice = coupledSweepOf(FlowSolverChoice, FastSolverFlag);
  DebugDumpFlag = DebugDumpFlagGiven;
  BedAngleFileFlag = BedAngleFileFlagGiven;
  MpiLevelExchange = MpiLevelExchangeGiven;
  SurfaceRefCell = SurfaceRefCellGiven;
  SurfaceRefCell2 = SurfaceRefCell2Given;
  copyTable(OutputVariableGiven, OutputVariable);
  NoOutputVariables = NoOutputVariablesGiven;
  NoBlockGroupEntries = NoBlockGroupEntriesGiven;
  copyTable(BlockGroupGiven, BlockGroup);
  copyTable(divisionMPIGiven, divisionMPI);
  copyTable(SchemeFlagGiven, SchemeFlag);
  Plot2DLetter = Plot2DLetterGiven;
  copyTable(NoMovePointIGiven, NoMovePointI);
  copyTable(NoMovePointJGiven, NoMovePointJ);
  NoMovePointCount = NoMovePointCountGiven;
}

}  // namespace quelm::control
