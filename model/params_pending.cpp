#include "model/params_pending.h"

namespace quelm {

void setDefaultsPending() {
  NoComponents = 0;
  NoBedWQArrays = 0;
  MaxCeller = 50000;
  MaxFlater = 80000;
  MaxPoints = 50000;
  MaxNestBoundSurf = 10000;
  MaxConnSurfaces = 1000;
  FreeSurfaceOption = 0;
  ConcSecondOrderFlag = 0;
  GridAlgorithm = 0;
  MaxTimeSteps = 200;
  PressureGradientScheme = 0;
  VegetationOption = 0;
  NoBedLayers = 2;
  MultiNeighbourFlag = 0;
  RegridInterpMethod = 2;
  ResFieldFlag = 1;
  NoMultigridLevels = 0;
  CouplingOption = 0;
  VerticalTdmaFlag = 0;
  NoVegVariables = 1;
  NoVegLevels = 4;
  NoVegTimeSteps = 1;
  SecondOrderTimeFlag = 0;
  ColumnPressureOption = 0;
  YieldBlockOption = 0;
  NestedLevelOption = 0;
  BedChangeMethod = 0;
  NestCouplingOption = 0;
  BedChangeContinuity = 0;
  BedAngleFileFlag = 0;
  F277Int1 = 0;
  Layer2DFlag = 0;
}

}  // namespace quelm
