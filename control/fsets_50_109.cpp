// F data sets 50 to 109. F 50, 51, 54, 58 and 61 to 68 count no values (a
// value that cannot be read leaves its parameter as it was); F 52, 53, 56,
// 60 and every data set from F 69 on are refused when a value is missing.
// The ranges are the value table's (control/value_table_f1.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/fsets_1_159.h"
#include "control/reader.h"
#include "control/table_checks.h"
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

// Rules beside the value table (control/value_table_f1.cpp), each keeping
// the allowed values its refusal has always noted.

// F 51 and F 80: the Coriolis parameter's range is symmetric; its magnitude
// is tested.
bool coriolisFits(int key) { return atMost(std::fabs(CoriolisParameter), highestOf('F', key, 1)); }

// F 52: the two wind direction components together.
bool windDirectionsFit() { return atMost(std::fabs(Wind[1]) + std::fabs(Wind[2]), highestOf('F', 52, 2)); }

// F 65: the capacities of cells, surfaces and points, tested together.
bool sizesFit() {
  const double cells = lowestOf('F', 65, 1), surfaces = lowestOf('F', 65, 2), points = lowestOf('F', 65, 3);
  return holds(MaxPoints >= points && MaxCeller >= cells && MaxFlater >= surfaces,
               "cells at least %g, surfaces at least %g, points at least %g", cells, surfaces, points);
}

// F 106: the magnitude of the active-layer thickness, at least 1e-10 (its
// sign says whether it is used).
bool activeLayerFits() { return within(std::fabs(ActiveLayerThickness), 1e-10, highestOf('F', 106, 1)); }

// F 53: four integers, the first, third and fourth at least 1. The third is
// used by nothing and its default 0 is refused, so the defaults cannot be
// written as they are: a refusal gives the line to write, made of the values
// read that fit and the defaults of the others.
bool printIntervalsFit(int n) {
  if (counted(n, 4) && fitsRecord('F', 53, 1, PrintInterval) && fitsRecord('F', 53, 3, F53Int3) &&
      fitsRecord('F', 53, 4, TimeoInterval))
    return true;
  const int first = n >= 1 && PrintInterval >= 1 ? PrintInterval : 100;
  const int second = n >= 2 ? F53Int2 : 0;
  const int fourth = n >= 4 && TimeoInterval >= 1 ? TimeoInterval : 1;
  return holds(false,
               "4 integers, the first, third and fourth at least 1 (the third is not used): write F 53 %d %d 1 %d",
               first, second, fourth);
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
      requireF(50, fitsRecord('F', 50, 1, NoComponents));
      return true;
    case 51:
      readDouble(CoriolisParameter);
      requireF(51, coriolisFits(51));
      CoriolisFlag = 1;
      return true;
    case 52: {
      int n = readFormat("%lf %lf %lf", &Wind[0], &Wind[1], &Wind[2]);
      requireF(52, counted(n, 3) && windDirectionsFit() && fitsRecord('F', 52, 1, Wind[0]));
      return true;
    }
    case 53: {
      int n = readFormat("%d %d %d %d", &PrintInterval, &F53Int2, &F53Int3, &TimeoInterval);
      requireF(53, printIntervalsFit(n));
      return true;
    }
    case 54:
      readDouble(TransientConvergence);
      requireF(54, fitsRecord('F', 54, 1, TransientConvergence));
      return true;
    case 56: {
      int n = readFormat("%d %lf", &SandSlideOption, &SandSlideSlope);
      requireF(56, counted(n, 2) && fitsRecord('F', 56, 1, SandSlideOption) && fitsRecord('F', 56, 2, SandSlideSlope));
      return true;
    }
    case 58:
      readFormat("%d %d %d %d %lf %lf %lf %lf %lf %lf", &F58Int1, &F58Int2, &F58Int3, &SurfacePointMethod,
                 &F58Real5, &F58Real6, &F58Real7, &F58Real8, &F58Real9, &F58Real10);
      requireF(58, fitsRecord('F', 58, 1, F58Int1) && fitsRecord('F', 58, 2, F58Int2) && fitsRecord('F', 58, 3, F58Int3) &&
                       fitsRecord('F', 58, 4, SurfacePointMethod) && fitsRecord('F', 58, 5, F58Real5) &&
                       fitsRecord('F', 58, 6, F58Real6) && fitsRecord('F', 58, 7, F58Real7) && fitsRecord('F', 58, 8, F58Real8) &&
                       fitsRecord('F', 58, 9, F58Real9) && fitsRecord('F', 58, 10, F58Real10));
      return true;
    case 60: {
      int n = readFormat("%d %d", &RefLevelOption, &F60Int2);
      requireF(60, counted(n, 2) && fitsRecord('F', 60, 1, RefLevelOption) && fitsRecord('F', 60, 2, F60Int2));
      return true;
    }
    case 61:
      readDouble(TimeWeight);
      requireF(61, fitsRecord('F', 61, 1, TimeWeight));
      return true;
    case 62:
      readInt(TransientComponentsFlag);
      requireF(62, fitsRecord('F', 62, 1, TransientComponentsFlag));
      return true;
    case 63:
      readInt(ConcSecondOrderFlag);
      requireF(63, fitsRecord('F', 63, 1, ConcSecondOrderFlag));
      if (ConcSecondOrderFlag == 1) SchemeFlagGiven[8] = SchemeFlagGiven[9] = 1;
      return true;
    case 64:
      readInt(GridAlgorithm);
      requireF(64, fitsRecord('F', 64, 1, GridAlgorithm));
      if (stopsColumnWalkUp(GridAlgorithm)) ColumnWalkUp = 0;
      return true;
    case 65:
      readFormat("%d %d %d %d %d", &MaxCeller, &MaxFlater, &MaxPoints, &MaxNestBoundSurf, &MaxConnSurfaces);
      if (!sizesFit()) refuse(1, "Error for F 65 in control: too low numbers");
      MaxNestBoundSurf = std::max(MaxNestBoundSurf, 2);
      MaxConnSurfaces = std::max(MaxConnSurfaces, 2);
      return true;
    case 66:
      readDouble(ParentBlendWeight);
      requireF(66, fitsRecord('F', 66, 1, ParentBlendWeight));
      return true;
    case 67:
      readInt(TemperatureFlag);
      requireF(67, fitsRecord('F', 67, 1, TemperatureFlag));
      if (TemperatureFlag == 1) {
        std::snprintf(ComponentName[0], sizeof ComponentName[0], "%s", "Temperature        ");
        NoComponents = std::max(NoComponents, 1);
      }
      return true;
    case 68:
      readInt(Hydrostatic);
      requireF(68, fitsRecord('F', 68, 1, Hydrostatic));
      return true;
    case 69:
      requireF(69, counted(readFormat("%d %d %d %d %d %d %d", &DensitySourceMethod, &F69Int2, &F69Int3, &WContinuityOption,
                                      &F69Int5, &F69Int6, &TempInitMethod),
                           7) &&
                       fitsRecord('F', 69, 4, WContinuityOption));
      return true;
    case 70:
      requireF(70, readInt(WallSublayerOption) && fitsRecord('F', 70, 1, WallSublayerOption));
      return true;
    case 71:
      requireF(71, readInt(TurbDensFlag) && fitsRecord('F', 71, 1, TurbDensFlag));
      return true;
    case 72:
      requireF(72, readDouble(MinGamma) && fitsRecord('F', 72, 1, MinGamma));
      return true;
    case 73:
      requireF(73, readInt(WindDragFormula) && fitsRecord('F', 73, 1, WindDragFormula));
      return true;
    case 74:
      requireF(74, readInt(TransientAfterRelaxFlag) && fitsRecord('F', 74, 1, TransientAfterRelaxFlag));
      return true;
    case 75:
      requireF(75, readDouble(RefTemperature) && fitsRecord('F', 75, 1, RefTemperature));
      TempDensityFlag = 1;
      return true;
    case 76: {
      int n = readFormat("%lf %lf %lf", &DiffFactorHoriz, &DiffFactorVert, &DampingSplit);
      requireF(76, counted(n, 3) && fitsRecord('F', 76, 1, DiffFactorHoriz) && fitsRecord('F', 76, 2, DiffFactorVert) &&
                       fitsRecord('F', 76, 3, DampingSplit));
      return true;
    }
    case 77: {
      int n = readFormat("%lf %lf", &ConstViscHoriz, &ConstViscVert);
      requireF(77, counted(n, 2) && fitsRecord('F', 77, 1, ConstViscHoriz) && fitsRecord('F', 77, 2, ConstViscVert));
      return true;
    }
    case 78: {
      int n = readFormat("%d %lf", &SlopeFluxOption, &SlopeFluxCoef);
      requireF(78, counted(n, 2) && fitsRecord('F', 78, 1, SlopeFluxOption));
      return true;
    }
    case 79: {
      int n = readFormat("%d %d", &NoBedWQArrays, &NoSizes);
      requireF(79, counted(n, 2) && fitsRecord('F', 79, 1, NoBedWQArrays) && fitsRecord('F', 79, 2, NoSizes));
      return true;
    }
    case 80: {
      int n = readFormat("%lf %lf", &CoriolisParameter, &F80Real2);
      requireF(80, counted(n, 2) && fitsRecord('F', 80, 2, F80Real2) && coriolisFits(80));
      CoriolisFlag = 1;
      return true;
    }
    case 81:
      requireF(81, readInt(MaxTimeSteps) && fitsRecord('F', 81, 1, MaxTimeSteps));
      return true;
    case 82: {
      int n = readFormat("%lf %lf %lf %lf", &DampExpVisc, &DampCoefVisc, &DampExpDiff, &DampCoefDiff);
      requireF(82, counted(n, 4) && fitsRecord('F', 82, 1, DampExpVisc) && fitsRecord('F', 82, 3, DampExpDiff) &&
                       fitsRecord('F', 82, 2, DampCoefVisc) && fitsRecord('F', 82, 4, DampCoefDiff));
      return true;
    }
    case 83:
      requireF(83, counted(readFormat("%lf %lf %lf %lf", &BedLoadCoef, &BedLoadExpShear, &BedLoadExpGrain,
                              &BedLoadExpDiam), 4));
      return true;
    case 84:
      requireF(84, readInt(BedLoadOption) && fitsRecord('F', 84, 1, BedLoadOption));
      return true;
    case 85:
      requireF(85, readInt(IgnoreContinuityError) && fitsRecord('F', 85, 1, IgnoreContinuityError));
      return true;
    case 86:
      requireF(86, readDouble(MinWaterDepth) && fitsRecord('F', 86, 1, MinWaterDepth));
      DryDepthGiven = 0.25 * MinWaterDepth;
      OneCellDepthGiven = MinWaterDepth;
      return true;
    case 87:
      requireF(87, readDouble(CellCountExponent) && fitsRecord('F', 87, 1, CellCountExponent));
      return true;
    case 88:
      requireF(88, readDouble(MaxGamma) && fitsRecord('F', 88, 1, MaxGamma));
      return true;
    case 89:
      requireF(89, readDouble(MaxCornerFraction) && fitsRecord('F', 89, 1, MaxCornerFraction));
      return true;
    case 90:
      requireF(90, readInt(RoughnessOption) && fitsRecord('F', 90, 1, RoughnessOption));
      return true;
    case 91:
      requireF(91, counted(readFormat("%d %d", &iPresGiven, &jPresGiven), 2) && fitsRecord('F', 91, 1, iPresGiven) && fitsRecord('F', 91, 2, jPresGiven));
      return true;
    case 92:
      requireF(92, readInt(RoughnessLayerOption) && fitsRecord('F', 92, 1, RoughnessLayerOption));
      return true;
    case 93:
      requireF(93, readDouble(F93Real1) && fitsRecord('F', 93, 1, F93Real1));
      SupercriticalFlag = 1;
      return true;
    case 94:
      requireF(94, counted(readFormat("%lf %lf", &DryDepthGiven, &OneCellDepthGiven), 2) && fitsRecord('F', 94, 2, OneCellDepthGiven));
      MinWaterDepth = OneCellDepthGiven;
      return true;
    case 95: {
      int n = readFormat("%lf %lf", &RoughnessLayerFactor, &RoughnessDragCoef);
      requireF(95, counted(n, 2) && fitsRecord('F', 95, 1, RoughnessLayerFactor) && fitsRecord('F', 95, 2, RoughnessDragCoef));
      if (RoughnessLayerOption == 0) RoughnessLayerOption = 2;
      return true;
    }
    case 96:
      requireF(96, readInt(FixedCellFlag) && fitsRecord('F', 96, 1, FixedCellFlag));
      return true;
    case 98:
      requireF(98, readInt(BlockCorrectionMode) && fitsRecord('F', 98, 1, BlockCorrectionMode));
      return true;
    case 99:
      requireF(99, readInt(GridUpdateInterval) && fitsRecord('F', 99, 1, GridUpdateInterval));
      return true;
    case 101:
      requireF(101, counted(readFormat("%d %d %d %d", &F101Intervals[1], &F101Intervals[2], &F101Intervals[3],
                               &F101Intervals[4]), 4));
      setSmallestInterval();
      return true;
    case 102:
      requireF(102, readInt(WetDryEdgeMode) && fitsRecord('F', 102, 1, WetDryEdgeMode));
      return true;
    case 103:
      requireF(103, readInt(BedFormOption) && fitsRecord('F', 103, 1, BedFormOption));
      return true;
    case 104:
      requireF(104, readInt(IsolatedCellDamping) && fitsRecord('F', 104, 1, IsolatedCellDamping));
      return true;
    case 105:
      requireF(105, readInt(SurfaceMethodInterval) && fitsRecord('F', 105, 1, SurfaceMethodInterval));
      return true;
    case 106:
      requireF(106, readDouble(ActiveLayerThickness) && activeLayerFits());
      return true;
    case 109: {
      int n = readFormat("%lf %lf %lf", &SlopeCotNeg, &SlopeCotPos, &MinSlopeFactor);
      requireF(109, counted(n, 3) && fitsRecord('F', 109, 1, SlopeCotNeg) && fitsRecord('F', 109, 2, SlopeCotPos) &&
                       fitsRecord('F', 109, 3, MinSlopeFactor));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quelm::control::fsets
