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

// The table gives the single values; the lists, the records and the values
// G 62 shares with G 6 are set here.
void setDefaultsG() {
  setTableDefaults('G');

  fillAll(VerticalDistribution, 0.0);
  for (int k = 1; k <= 11; ++k) VerticalDistribution[k] = (k - 1) / 10.0;

  fillAll(G5Values, 0.0);
  fillAll(G10Record, G10Rec{});
  NoG10 = 0;
  fillAll(G13Box, G13Rec{});
  NoG13 = 0;
  fillAll(G14Record, G14Rec{});
  NoG14 = 0;

  SurfaceRefGroup2 = 0;
  fillAll(G7Record, G7Rec{});
  NoG7 = 0;
  fillAll(G12Record, G12Rec{});
  NoG12 = 0;
  fillAll(InitFlowValues, InitFlowRec{});
  NoInitFlowValues = 0;
  fillAll(OutputVariableGiven, OutputVariableRec{});
  fillAll(BlockGroupGiven, 0);
  fillAll(BlockSurfaceFlag, 1);
  BlockSurfaceFlag[0] = 0;
  BlockSurfaceFlag[99] = 0;
  fillAll(divisionMPIGiven, 0);
  divisionMPIGiven[1] = -1;
  std::memset(InitTempProfile, 0, sizeof InitTempProfile);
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
  setTableDefaults('P');
  P6Given = 0;
  fillAll(P12Values, 0);
  fillAll(P13Values, 0);
}

void setDefaultsW() {
  setTableDefaults('W');
  W1Given = 0;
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
