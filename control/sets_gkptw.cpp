// Defaults of the G, K, P, T and W data sets. The handlers are in gsets.cpp
// and kptw_sets.cpp.
#include <cstring>

#include "model/params.h"
#include "control/value_table.h"
#include "control/values.h"

namespace quelm::control {

namespace {

template <class T, std::size_t N>
void fillAll(T (&table)[N], const T& value) {
  for (T& x : table) x = value;
}

void setDefaultsG() {
  NoGridI = 300;
  NoGridJ = 300;
  NoGridK = 11;
  NoSizes = 1;

  fillAll(VerticalDistribution, 0.0);
  for (int k = 1; k <= 11; ++k) VerticalDistribution[k] = (k - 1) / 10.0;

  G2Int1 = G2Int2 = G2Int3 = G2Int4 = 0;
  G5Int1 = G5Int2 = G5Int3 = G5Int4 = G5Int5 = G5Int6 = 0;
  fillAll(G5Values, 0.0);
  G9Int1 = 0;
  fillAll(G10Record, G10Rec{});
  NoG10 = 0;
  fillAll(G13Box, G13Rec{});
  NoG13 = 0;
  fillAll(G14Record, G14Rec{});
  NoG14 = 0;

  SurfaceRefCellGiven = SurfaceRefCell2Given = SurfaceRefGroup1 = SurfaceRefGroup2 = 0;
  SurfaceRefRelax = 0.1;
  SurfaceRefResidual = 0.01;
  fillAll(G7Record, G7Rec{});
  NoG7 = 0;
  fillAll(G12Record, G12Rec{});
  NoG12 = 0;
  fillAll(InitFlowValues, InitFlowRec{});
  NoInitFlowValues = 0;
  fillAll(OutputVariableGiven, OutputVariableRec{});
  NoOutputVariablesGiven = 0;
  NoBlockGroupEntriesGiven = 0;
  fillAll(BlockGroupGiven, 0);
  fillAll(BlockSurfaceFlag, 1);
  BlockSurfaceFlag[0] = 0;
  BlockSurfaceFlag[99] = 0;
  NoBlockSurfaceFlag = 0;
  fillAll(divisionMPIGiven, 0);
  divisionMPIGiven[1] = -1;
  std::memset(InitTempProfile, 0, sizeof InitTempProfile);
  NoInitTempPoints = 0;
  NoInitConcProfiles = 0;
  fillAll(InitConcVariable, 0);
  fillAll(NoInitConcPoints, 0);
  std::memset(InitConcProfile, 0, sizeof InitConcProfile);
  std::memset(G42Pair, 0, sizeof G42Pair);
  NoG42 = 0;
  fillAll(OmpSwitches, 0);
  OmpSwitches[10] = 1;  // F 269
  OmpSwitches[11] = 1;
}

void setDefaultsK() {
  // Elements past the six equations (the sediment sizes) keep these.
  fillAll(Relax, 0.0);
  fillAll(SolverSweeps, 1);
  fillAll(SolverChoice, 0);
  fillAll(SchemeFlagGiven, 0);
  setTableDefaults('K');
}

void setDefaultsP() {
  P2Real1 = P2Real2 = P2Real3 = 1;
  P2Real4 = P2Real5 = 0;
  P3Int1 = 2;
  PlotJ = 2;
  PlotLevel = 2;
  PlotSize = 1;
  Plot2DLetterGiven = 'g';
  P5Int1 = 0;
  P6Real1 = P6Real2 = 0;
  P6Given = 0;
  P7Char1 = 0;
  P8Int1 = NumberedOutput = ResultInterval = MonitorType = 0;
  P12Int1 = NoP12Values = 0;
  fillAll(P12Values, 0);
  P13Int1 = NoP13Values = 0;
  fillAll(P13Values, 0);
  P14Real1 = 0;
  DebugResultIter = 0;
  P16Int1 = P16Int2 = P16Int3 = P16Int4 = 0;
}

void setDefaultsW() {
  StricklerCoef = 50;
  W1Real2 = 1.0;
  InitWaterLevel = 1.0;
  W1Given = 0;
  NoW2Values = 0;
  fillAll(W2Values, 0);
  fillAll(MWall, MWallRec{});
  MWallNo = 0;
  fillAll(NoMovePointIGiven, 0);
  fillAll(NoMovePointJGiven, 0);
  NoMovePointCountGiven = 0;
  fillAll(Attractor, AttractorRec{});
  NoAttractors = 0;
}

}  // namespace

void setDefaultsGKPTW() {
  setDefaultsG();
  setDefaultsK();
  setDefaultsP();
  fillAll(Title, '\0');
  setDefaultsW();
}

}  // namespace quelm::control
