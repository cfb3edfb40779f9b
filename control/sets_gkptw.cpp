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

  fillAll(GSets.VerticalDistribution, 0.0);
  for (int k = 1; k <= 11; ++k) GSets.VerticalDistribution[k] = (k - 1) / 10.0;

  fillAll(GSets.G5Values, 0.0);
  fillAll(GSets.G10Record, G10Rec{});
  GSets.NoG10 = 0;
  fillAll(GSets.G13Box, G13Rec{});
  GSets.NoG13 = 0;
  fillAll(GSets.G14Record, G14Rec{});
  GSets.NoG14 = 0;

  GSets.SurfaceRefGroup2 = 0;
  fillAll(GSets.G7Record, G7Rec{});
  GSets.NoG7 = 0;
  fillAll(GSets.G12Record, G12Rec{});
  GSets.NoG12 = 0;
  fillAll(GSets.InitFlowValues, InitFlowRec{});
  GSets.NoInitFlowValues = 0;
  fillAll(GSets.OutputVariableGiven, OutputVariableRec{});
  fillAll(GSets.BlockGroupGiven, 0);
  fillAll(GSets.BlockSurfaceFlag, 1);
  GSets.BlockSurfaceFlag[0] = 0;
  GSets.BlockSurfaceFlag[99] = 0;
  fillAll(GSets.divisionMPIGiven, 0);
  GSets.divisionMPIGiven[1] = -1;
  std::memset(GSets.InitTempProfile, 0, sizeof GSets.InitTempProfile);
  GSets.NoInitConcProfiles = 0;
  fillAll(GSets.InitConcVariable, 0);
  fillAll(GSets.NoInitConcPoints, 0);
  std::memset(GSets.InitConcProfile, 0, sizeof GSets.InitConcProfile);
  std::memset(GSets.G42Pair, 0, sizeof GSets.G42Pair);
  GSets.NoG42 = 0;
  fillAll(GSets.OmpSwitches, 0);
  GSets.OmpSwitches[10] = 1;  // F 269
  GSets.OmpSwitches[11] = 1;
}

void setDefaultsK() {
  // Elements past the six equations (the sediment sizes) keep these.
  fillAll(KSets.Relax, 0.0);
  fillAll(KSets.SolverSweeps, 1);
  fillAll(KSets.SolverChoice, 0);
  fillAll(KSets.SchemeFlagGiven, 0);
  setTableDefaults('K');
}

void setDefaultsP() {
  setTableDefaults('P');
  PSets.P6Given = 0;
  fillAll(PSets.P12Values, 0);
  fillAll(PSets.P13Values, 0);
}

void setDefaultsW() {
  setTableDefaults('W');
  WSets.W1Given = 0;
  fillAll(WSets.W2Values, 0);
  fillAll(WSets.MWall, MWallRec{});
  WSets.MWallNo = 0;
  fillAll(WSets.NoMovePointIGiven, 0);
  fillAll(WSets.NoMovePointJGiven, 0);
  WSets.NoMovePointCountGiven = 0;
  fillAll(WSets.Attractor, AttractorRec{});
  WSets.NoAttractors = 0;
}

}  // namespace

void setDefaultsGKPTW() {
  setDefaultsG();
  setDefaultsK();
  setDefaultsP();
  fillAll(TSets.Title, '\0');
  setDefaultsW();
}

}  // namespace quelm::control
