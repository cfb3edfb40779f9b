#include "model/params_pending.h"

namespace quelm {

void setDefaultsPending() {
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
