/*
 * Puts run-state globals, the block table and the discharge groups back to their start values,
 * overwriting what they held. The run-state reset ends by calling the record reset, which can also
 * be called alone. Globals not assigned here, such as Time and NoBlocks, keep their values.
 */
#include "model/state.h"

#include "model/records.h"

namespace quelm {

void setRunStateDefaults() {
  FlowFieldReady = ErrorFlag = NoTimeiSteps = NoTimeoRecords = NoInspaceTimes = 0;
  NoNestBoundSurf = TimeiTimeStepFlag = TimeiPresent = iPres2 = jPres2 = VegdataRead = 0;
  MaxDepth = 0;
  FlowLevel = NoBedCells = FluxesComputed = FracresRead = BedresLayersRead = GridChangeFlag = BoxColumnShift = 0;
  StepValuesKept = false;
  NestWindowElsewhere = false;
  TimeLevelsHeld = 0;
  OldTimeValuesAdvanced = false;
  NoSurfaceUpdateFailures = NoSurfaceUpdates = 0;
  for (int& n : NoErrorsTrekant) n = 0;
  ResultReadOk = CyclicFlag = InflowMaxI = InflowMaxK = CyclicCountBefore = 0;
  CyclicProfileRestored = CyclicProfileHeld = false;
  BedresIter = -1;
  BedStepsBefore = 0;
  SurfaceUpdateTime = SurfaceUpdateTimeOld = GroupDischargeBalance = VolumeChange = 0;
  NoGeoPoints = NoUpstreamCells = NoDownstreamCells = WriteRequest = Iter = 0;
  PlotAngleMode = TSC2Variant = 0;
  PlotLayer = OutputSize = OutputLayer = RoughnessSmoothPasses = 1;
  MinSurfaceDepth = 0.02;
  SurfaceRefCellGroup = -1;
  InterpolLast = -1;
  // The static initialiser is 0, so these entries hold -1 only after this call.
  for (double& q : GroupDischarge) q = -1.0;
  // At -1e20 this lies below the -1e10 limit, so referenceLevelUnset() returns true.
  ZRef = kUnsetReferenceLevel;
  MpiBlock = 0;
  setRecordDefaults();
}

void setRecordDefaults() {
  for (Block& b : Blocks) {
    b = Block{};
    // Block{} leaves initFlag 0, so it must be set after the assignment.
    b.initFlag = 1;
  }
  // Reset field by field: surfaceList and surfaceLevel stay allocated, and old polygon points
  // remain behind an xyCount of 0.
  for (DischargeGroup& g : DischargeGroups) {
    g.groupKind = 1;
    g.boundaryType = 0;
    g.fromLevel = 1;
    g.toLevel = 151;
    g.surfaceCount = 0;
    g.xyCount = 0;
    g.discharge = 0;
  }
}

}  // namespace quelm
