// The values the run changes start from the control values read.
#include <algorithm>
#include <iterator>

#include "control/control.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Both arrays must deduce the same T and N, so tables that differ in element type or length fail
// to compile instead of being cut short or overrun.
template <class T, std::size_t N>
void copyTable(const T (&from)[N], T (&to)[N]) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

// Overwrites the working variables with the control values, so it has to run after the data sets
// are read and before the run changes anything; a second call would discard those changes.
void startRunValues() {
  Roughness = FSets.RoughnessGiven;
  TimeStep = FSets.TimeStepGiven;
  RhieChowRelax = FSets.RhieChowRelaxGiven;
  OutputOption = FSets.OutputOptionGiven;
  iPres = FSets.iPresGiven;
  jPres = FSets.jPresGiven;
  DryDepth = FSets.DryDepthGiven;
  OneCellDepth = FSets.OneCellDepthGiven;
  FluxScheme = FSets.FluxSchemeGiven;
  MultiNeighbourFlag = FSets.MultiNeighbourFlagGiven;
  PauseFlag = FSets.PauseFlagGiven;
  // The choices ending in Choice are derived from the options by a function, not copied.
  SurfaceMethodChoice = surfaceMethodOf(FSets.FreeSurfaceOption);
  BedConcFormulaChoice = bedConcFormulaOf(FSets.SedimentFormula);
  PressureDebugDump = FSets.F183Int1;
  FlowSolverChoice = flowSolverOf(FSets.ModularSolverFlag, FSets.FastSolverFlag, FSets.Hydrostatic, FSets.NoFlowLevels);
  // Takes the FlowSolverChoice set just above, so these two assignments must keep their order.
  CoupledSweepChoice = coupledSweepOf(FlowSolverChoice, FSets.FastSolverFlag);
  DebugDumpFlag = FSets.DebugDumpFlagGiven;
  BedAngleFileFlag = FSets.BedAngleFileFlagGiven;
  MpiLevelExchange = FSets.MpiLevelExchangeGiven;
  SurfaceRefCell = GSets.SurfaceRefCellGiven;
  SurfaceRefCell2 = GSets.SurfaceRefCell2Given;
  copyTable(GSets.OutputVariableGiven, OutputVariable);
  NoOutputVariables = GSets.NoOutputVariablesGiven;
  NoBlockGroupEntries = GSets.NoBlockGroupEntriesGiven;
  copyTable(GSets.BlockGroupGiven, BlockGroup);
  // Without a data set that changes it, element 1 arrives as -1 and the others as 0.
  copyTable(GSets.divisionMPIGiven, divisionMPI);
  copyTable(KSets.SchemeFlagGiven, SchemeFlag);
  Plot2DLetter = PSets.Plot2DLetterGiven;
  copyTable(WSets.NoMovePointIGiven, NoMovePointI);
  copyTable(WSets.NoMovePointJGiven, NoMovePointJ);
  NoMovePointCount = WSets.NoMovePointCountGiven;
}

}  // namespace quelm::control
