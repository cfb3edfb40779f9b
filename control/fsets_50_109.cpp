// F data sets 50 to 109. F 50, 51, 54, 58 and 61 to 68 count no values (a
// value that cannot be read leaves its parameter as it was); F 52, 53, 56,
// 60 and every data set from F 69 on are refused when a value is missing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/fsets_1_159.h"
#include "control/reader.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control::fsets {

namespace {

// F 64: grid algorithms whose columns are not walked up from their bottom cell.
bool stopsColumnWalkUp(int algorithm) {
  switch (algorithm) {
    case 3: case 4: case 8: case 10: case 11: case 12: case 13: case 33: case 38:
      return true;
    default:
      return algorithm >= 100 && algorithm <= 500;
  }
}

// F 101: element 0 is the smallest interval of at least 1, or 1000000.
void setSmallestInterval() {
  int smallest = 1000000;
  for (int e = 1; e <= 4; ++e)
    if (F101Intervals[e] >= 1) smallest = std::min(smallest, F101Intervals[e]);
  F101Intervals[0] = smallest;
}

}  // namespace

bool handleF50to109(int key) {
  switch (key) {
    case 50:
      readInt(NoComponents);
      requireF(50, within(NoComponents, 0, 10));
      return true;
    case 51:
      readDouble(CoriolisParameter);
      requireF(51, atMost(std::fabs(CoriolisParameter), 2));
      CoriolisFlag = 1;
      return true;
    case 52: {
      int n = readFormat("%lf %lf %lf", &Wind[0], &Wind[1], &Wind[2]);
      requireF(52, counted(n, 3) && atMost(std::fabs(Wind[1]) + std::fabs(Wind[2]), 2) && within(Wind[0], 1e-7, 1000));
      return true;
    }
    case 53: {
      int n = readFormat("%d %d %d %d", &PrintInterval, &F53Int2, &F53Int3, &TimeoInterval);
      requireF(53, counted(n, 4) && atLeast(PrintInterval, 1) && atLeast(F53Int3, 1) && atLeast(TimeoInterval, 1));
      return true;
    }
    case 54:
      readDouble(TransientConvergence);
      requireF(54, atLeast(TransientConvergence, 0));
      return true;
    case 56: {
      int n = readFormat("%d %lf", &SandSlideOption, &SandSlideSlope);
      requireF(56, counted(n, 2) && atLeast(SandSlideOption, 0) && within(SandSlideSlope, 0.01, 50));
      return true;
    }
    case 58:
      readFormat("%d %d %d %d %lf %lf %lf %lf %lf %lf", &F58Int1, &F58Int2, &F58Int3, &SurfacePointMethod,
                 &F58Real5, &F58Real6, &F58Real7, &F58Real8, &F58Real9, &F58Real10);
      requireF(58, within(F58Int1, 0, 1) && within(F58Int2, 0, 1) && within(F58Int3, 0, 1) &&
                       within(SurfacePointMethod, 0, 1) && atLeast(F58Real5, 0) && within(F58Real6, 0, 5) &&
                       within(F58Real7, 0, 5) && within(F58Real8, -0.0001, 5) && within(F58Real9, -0.0001, 5) &&
                       atLeast(F58Real10, 0));
      return true;
    case 60: {
      int n = readFormat("%d %d", &RefLevelOption, &F60Int2);
      requireF(60, counted(n, 2) && within(RefLevelOption, 0, 10) && within(F60Int2, 0, 10));
      return true;
    }
    case 61:
      readDouble(TimeWeight);
      requireF(61, within(TimeWeight, 0, 1));
      return true;
    case 62:
      readInt(TransientComponentsFlag);
      requireF(62, within(TransientComponentsFlag, 0, 1));
      return true;
    case 63:
      readInt(ConcSecondOrderFlag);
      requireF(63, within(ConcSecondOrderFlag, 0, 10));
      if (ConcSecondOrderFlag == 1) SchemeFlagGiven[8] = SchemeFlagGiven[9] = 1;
      return true;
    case 64:
      readInt(GridAlgorithm);
      requireF(64, within(GridAlgorithm, 0, 500));
      if (stopsColumnWalkUp(GridAlgorithm)) ColumnWalkUp = 0;
      return true;
    case 65:
      readFormat("%d %d %d %d %d", &MaxCeller, &MaxFlater, &MaxPoints, &MaxNestBoundSurf, &MaxConnSurfaces);
      if (!holds(MaxPoints >= 6 && MaxCeller >= 1 && MaxFlater >= 6,
                 "cells at least 1, surfaces at least 6, points at least 6"))
        refuse(1, "Error for F 65 in control: too low numbers");
      MaxNestBoundSurf = std::max(MaxNestBoundSurf, 2);
      MaxConnSurfaces = std::max(MaxConnSurfaces, 2);
      return true;
    case 66:
      readDouble(ParentBlendWeight);
      requireF(66, within(ParentBlendWeight, 0, 1));
      return true;
    case 67:
      readInt(TemperatureFlag);
      requireF(67, within(TemperatureFlag, 0, 1));
      if (TemperatureFlag == 1) {
        std::snprintf(ComponentName[0], sizeof ComponentName[0], "%s", "Temperature        ");
        NoComponents = std::max(NoComponents, 1);
      }
      return true;
    case 68:
      readInt(Hydrostatic);
      requireF(68, within(Hydrostatic, 0, 10));
      return true;
    case 69:
      requireF(69, counted(readFormat("%d %d %d %d %d %d %d", &DensitySourceMethod, &F69Int2, &F69Int3, &WContinuityOption,
                              &F69Int5, &F69Int6, &TempInitMethod), 7));
      return true;
    case 70:
      requireF(70, readInt(WallSublayerOption) && within(WallSublayerOption, 0, 100));
      return true;
    case 71:
      requireF(71, readInt(TurbDensFlag) && within(TurbDensFlag, 0, 100));
      return true;
    case 72:
      requireF(72, readDouble(MinGamma) && within(MinGamma, 0, 100));
      return true;
    case 73:
      requireF(73, readInt(WindDragFormula) && within(WindDragFormula, 0, 100));
      return true;
    case 74:
      requireF(74, readInt(TransientAfterRelaxFlag) && within(TransientAfterRelaxFlag, 0, 2));
      return true;
    case 75:
      requireF(75, readDouble(RefTemperature) && within(RefTemperature, -0.5, 40));
      TempDensityFlag = 1;
      return true;
    case 76: {
      int n = readFormat("%lf %lf %lf", &DiffFactorHoriz, &DiffFactorVert, &DampingSplit);
      requireF(76, counted(n, 3) && within(DiffFactorHoriz, 0, 1000) && within(DiffFactorVert, 0, 1000) &&
                       within(DampingSplit, 0, 1));
      return true;
    }
    case 77: {
      int n = readFormat("%lf %lf", &ConstViscHoriz, &ConstViscVert);
      requireF(77, counted(n, 2) && atLeast(ConstViscHoriz, 0) && atLeast(ConstViscVert, 0));
      return true;
    }
    case 78: {
      int n = readFormat("%d %lf", &SlopeFluxOption, &SlopeFluxCoef);
      requireF(78, counted(n, 2) && atLeast(SlopeFluxOption, 0));
      return true;
    }
    case 79: {
      int n = readFormat("%d %d", &NoBedWQArrays, &NoSizes);
      requireF(79, counted(n, 2) && within(NoBedWQArrays, 0, 10) && within(NoSizes, 0, 50));
      return true;
    }
    case 80: {
      int n = readFormat("%lf %lf", &CoriolisParameter, &F80Real2);
      requireF(80, counted(n, 2) && atLeast(F80Real2, 0) && atMost(std::fabs(CoriolisParameter), 2));
      CoriolisFlag = 1;
      return true;
    }
    case 81:
      requireF(81, readInt(MaxTimeSteps) && atLeast(MaxTimeSteps, 1));
      return true;
    case 82: {
      int n = readFormat("%lf %lf %lf %lf", &DampExpVisc, &DampCoefVisc, &DampExpDiff, &DampCoefDiff);
      requireF(82, counted(n, 4) && atMost(DampExpVisc, 0) && atMost(DampExpDiff, 0) && atLeast(DampCoefVisc, 0) &&
                       atLeast(DampCoefDiff, 0));
      return true;
    }
    case 83:
      requireF(83, counted(readFormat("%lf %lf %lf %lf", &BedLoadCoef, &BedLoadExpShear, &BedLoadExpGrain,
                              &BedLoadExpDiam), 4));
      return true;
    case 84:
      requireF(84, readInt(BedLoadOption) && atLeast(BedLoadOption, 0));
      return true;
    case 85:
      requireF(85, readInt(IgnoreContinuityError) && atLeast(IgnoreContinuityError, 0));
      return true;
    case 86:
      requireF(86, readDouble(MinWaterDepth) && within(MinWaterDepth, 0, 10));
      DryDepthGiven = 0.25 * MinWaterDepth;
      OneCellDepthGiven = MinWaterDepth;
      return true;
    case 87:
      requireF(87, readDouble(CellCountExponent) && within(CellCountExponent, 0, 10));
      return true;
    case 88:
      requireF(88, readDouble(MaxGamma) && atLeast(MaxGamma, 0));
      return true;
    case 89:
      requireF(89, readDouble(MaxCornerFraction) && within(MaxCornerFraction, 0.001, 1));
      return true;
    case 90:
      requireF(90, readInt(RoughnessOption) && within(RoughnessOption, 0, 10));
      return true;
    case 91:
      requireF(91, counted(readFormat("%d %d", &iPresGiven, &jPresGiven), 2) && atLeast(iPresGiven, 0) && atLeast(jPresGiven, 0));
      return true;
    case 92:
      requireF(92, readInt(RoughnessLayerOption) && atLeast(RoughnessLayerOption, 0));
      return true;
    case 93:
      requireF(93, readDouble(F93Real1) && within(F93Real1, 0, 1000));
      SupercriticalFlag = 1;
      return true;
    case 94:
      requireF(94, counted(readFormat("%lf %lf", &DryDepthGiven, &OneCellDepthGiven), 2) && atLeast(OneCellDepthGiven, 0));
      MinWaterDepth = OneCellDepthGiven;
      return true;
    case 95: {
      int n = readFormat("%lf %lf", &RoughnessLayerFactor, &RoughnessDragCoef);
      requireF(95, counted(n, 2) && atLeast(RoughnessLayerFactor, 0) && atLeast(RoughnessDragCoef, 0));
      if (RoughnessLayerOption == 0) RoughnessLayerOption = 2;
      return true;
    }
    case 96:
      requireF(96, readInt(FixedCellFlag) && atLeast(FixedCellFlag, 0));
      return true;
    case 98:
      requireF(98, readInt(BlockCorrectionMode) && atLeast(BlockCorrectionMode, 0));
      return true;
    case 99:
      requireF(99, readInt(GridUpdateInterval) && atLeast(GridUpdateInterval, 1));
      return true;
    case 101:
      requireF(101, counted(readFormat("%d %d %d %d", &F101Intervals[1], &F101Intervals[2], &F101Intervals[3],
                               &F101Intervals[4]), 4));
      setSmallestInterval();
      return true;
    case 102:
      requireF(102, readInt(WetDryEdgeMode) && atLeast(WetDryEdgeMode, 0));
      return true;
    case 103:
      requireF(103, readInt(BedFormOption) && atLeast(BedFormOption, 0));
      return true;
    case 104:
      requireF(104, readInt(IsolatedCellDamping) && atLeast(IsolatedCellDamping, 0));
      return true;
    case 105:
      requireF(105, readInt(SurfaceMethodInterval) && atLeast(SurfaceMethodInterval, 1));
      return true;
    case 106:
      requireF(106, readDouble(ActiveLayerThickness) && within(std::fabs(ActiveLayerThickness), 1e-10, 1e5));
      return true;
    case 109: {
      int n = readFormat("%lf %lf %lf", &SlopeCotNeg, &SlopeCotPos, &MinSlopeFactor);
      requireF(109, counted(n, 3) && atLeast(SlopeCotNeg, 0) && atLeast(SlopeCotPos, 0) && within(MinSlopeFactor, 0, 1));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quelm::control::fsets
