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
      // Both ends belong to the range: 100 and 500 stop the walk, 99 and 501 do not.
      return algorithm >= 100 && algorithm <= 500;
  }
}

// Rules beside the value table (control/value_table_f1.cpp), each keeping
// the allowed values its refusal has always noted.

// F 51 and F 80: the Coriolis parameter's range is symmetric; its magnitude
// is tested.
bool coriolisFits(int key) { return atMost(std::fabs(FSets.CoriolisParameter), highestOf('F', key, 1)); }

// F 52: the two wind direction components together.
bool windDirectionsFit() { return atMost(std::fabs(FSets.Wind[1]) + std::fabs(FSets.Wind[2]), highestOf('F', 52, 2)); }

// F 65: the capacities of cells, surfaces and points, tested together.
bool sizesFit() {
  // The table's order is cells, surfaces, points, matching MaxCeller, MaxFlater and MaxPoints. One
  // joint test lets a single refusal state all three minimums, whichever was missed.
  const double cells = lowestOf('F', 65, 1), surfaces = lowestOf('F', 65, 2), points = lowestOf('F', 65, 3);
  return holds(FSets.MaxPoints >= points && FSets.MaxCeller >= cells && FSets.MaxFlater >= surfaces,
               "cells at least %g, surfaces at least %g, points at least %g", cells, surfaces, points);
}

// F 106: the magnitude of the active-layer thickness, at least 1e-10 (its
// sign says whether it is used).
bool activeLayerFits() { return within(std::fabs(FSets.ActiveLayerThickness), 1e-10, highestOf('F', 106, 1)); }

// F 53: four integers, the first, third and fourth at least 1. The third is
// used by nothing and its default 0 is refused, so the defaults cannot be
// written as they are: a refusal gives the line to write, made of the values
// read that fit and the defaults of the others.
bool printIntervalsFit(int n) {
  // The count is tested first, so a parameter that was not read is not judged by the value it held
  // before.
  if (counted(n, 4) && fitsRecord('F', 53, 1, FSets.PrintInterval) && fitsRecord('F', 53, 3, FSets.F53Int3) &&
      fitsRecord('F', 53, 4, FSets.TimeoInterval))
    return true;
  const int first = n >= 1 && FSets.PrintInterval >= 1 ? FSets.PrintInterval : 100;
  // The second number has no lower limit, so it is taken over whenever it was read.
  const int second = n >= 2 ? FSets.F53Int2 : 0;
  const int fourth = n >= 4 && FSets.TimeoInterval >= 1 ? FSets.TimeoInterval : 1;
  // Passing false makes this the failing result and attaches the corrected line to it. The third
  // number is written as a fixed 1, the lowest value that is accepted.
  return holds(false,
               "4 integers, the first, third and fourth at least 1 (the third is not used): write F 53 %d %d 1 %d",
               first, second, fourth);
}

// F 101: element 0 is the smallest interval of at least 1, or 1000000.
void setSmallestInterval() {
  // Also works as an upper cap. Intervals 0, 5, 20 and -1 give 5; four zeros give 1000000, and so
  // does a single interval above that number.
  int smallest = 1000000;
  for (int e = 1; e <= 4; ++e)
    if (FSets.F101Intervals[e] >= 1) smallest = std::min(smallest, FSets.F101Intervals[e]);
  FSets.F101Intervals[0] = smallest;
}

}  // namespace

// Two patterns run through the cases. The older-style one reads and then tests what the parameter
// holds, so a missing value passes if the held one fits; the other joins the read or its count to
// the range test with &&, so a missing value is refused. Values are stored before they are tested,
// which does no harm because requireF does not return on failure. 55, 57, 59, 97, 100, 107 and 108
// have no case and give false.
bool handleF50to109(int key) {
  switch (key) {
    case 50:
      readInt(FSets.NoComponents);
      requireF(50, fitsRecord('F', 50, 1, FSets.NoComponents));
      return true;
    case 51:
      readDouble(FSets.CoriolisParameter);
      // The key selects which record supplies the limit: F 51 and F 80 write the same parameter,
      // but each is tested against its own range.
      requireF(51, coriolisFits(51));
      FSets.CoriolisFlag = 1;
      return true;
    case 52: {
      int n = readFormat("%lf %lf %lf", &FSets.Wind[0], &FSets.Wind[1], &FSets.Wind[2]);
      // The magnitudes are added, so opposite signs do not cancel: 0.6 and -0.8 count as 1.4
      // against the upper limit of the second value.
      requireF(52, counted(n, 3) && windDirectionsFit() && fitsRecord('F', 52, 1, FSets.Wind[0]));
      return true;
    }
    case 53: {
      int n = readFormat("%d %d %d %d", &FSets.PrintInterval, &FSets.F53Int2, &FSets.F53Int3, &FSets.TimeoInterval);
      // n is passed on because the refusal builds its suggested line from the numbers that were
      // really read.
      requireF(53, printIntervalsFit(n));
      return true;
    }
    case 54:
      readDouble(FSets.TransientConvergence);
      requireF(54, fitsRecord('F', 54, 1, FSets.TransientConvergence));
      return true;
    case 56: {
      int n = readFormat("%d %lf", &FSets.SandSlideOption, &FSets.SandSlideSlope);
      // The count stands first in the chain, so the ranges are tested once both numbers are known
      // to come from this line.
      requireF(56, counted(n, 2) && fitsRecord('F', 56, 1, FSets.SandSlideOption) && fitsRecord('F', 56, 2, FSets.SandSlideSlope));
      return true;
    }
    case 58:
      // A line may stop early: the count is not looked at, and the parameters behind the last
      // number read keep their values and are tested with the rest.
      readFormat("%d %d %d %d %lf %lf %lf %lf %lf %lf", &FSets.F58Int1, &FSets.F58Int2, &FSets.F58Int3, &FSets.SurfacePointMethod,
                 &FSets.F58Real5, &FSets.F58Real6, &FSets.F58Real7, &FSets.F58Real8, &FSets.F58Real9, &FSets.F58Real10);
      requireF(58, fitsRecord('F', 58, 1, FSets.F58Int1) && fitsRecord('F', 58, 2, FSets.F58Int2) && fitsRecord('F', 58, 3, FSets.F58Int3) &&
                       fitsRecord('F', 58, 4, FSets.SurfacePointMethod) && fitsRecord('F', 58, 5, FSets.F58Real5) &&
                       fitsRecord('F', 58, 6, FSets.F58Real6) && fitsRecord('F', 58, 7, FSets.F58Real7) && fitsRecord('F', 58, 8, FSets.F58Real8) &&
                       fitsRecord('F', 58, 9, FSets.F58Real9) && fitsRecord('F', 58, 10, FSets.F58Real10));
      return true;
    case 60: {
      int n = readFormat("%d %d", &FSets.RefLevelOption, &FSets.F60Int2);
      requireF(60, counted(n, 2) && fitsRecord('F', 60, 1, FSets.RefLevelOption) && fitsRecord('F', 60, 2, FSets.F60Int2));
      return true;
    }
    case 61:
      readDouble(FSets.TimeWeight);
      requireF(61, fitsRecord('F', 61, 1, FSets.TimeWeight));
      return true;
    case 62:
      readInt(FSets.TransientComponentsFlag);
      requireF(62, fitsRecord('F', 62, 1, FSets.TransientComponentsFlag));
      return true;
    case 63:
      readInt(FSets.ConcSecondOrderFlag);
      requireF(63, fitsRecord('F', 63, 1, FSets.ConcSecondOrderFlag));
      // The value 1 also sets the scheme flags 8 and 9 in KSets. Another value leaves those two as
      // they are.
      if (FSets.ConcSecondOrderFlag == 1) KSets.SchemeFlagGiven[8] = KSets.SchemeFlagGiven[9] = 1;
      return true;
    case 64:
      readInt(FSets.GridAlgorithm);
      requireF(64, fitsRecord('F', 64, 1, FSets.GridAlgorithm));
      // The flag is cleared here but not raised again, so a second F 64 with a different algorithm
      // does not bring the walk back.
      if (stopsColumnWalkUp(FSets.GridAlgorithm)) FSets.ColumnWalkUp = 0;
      return true;
    case 65:
      readFormat("%d %d %d %d %d", &FSets.MaxCeller, &FSets.MaxFlater, &FSets.MaxPoints, &FSets.MaxNestBoundSurf, &FSets.MaxConnSurfaces);
      // Has its own message, so it calls refuse directly and not through requireF.
      if (!sizesFit()) refuse(1, "Error for F 65 in control: too low numbers");
      // The last two sizes are not refused when low but lifted to 2: a given 0 or 1 becomes 2, a 5
      // stays 5.
      FSets.MaxNestBoundSurf = std::max(FSets.MaxNestBoundSurf, 2);
      FSets.MaxConnSurfaces = std::max(FSets.MaxConnSurfaces, 2);
      return true;
    case 66:
      readDouble(FSets.ParentBlendWeight);
      requireF(66, fitsRecord('F', 66, 1, FSets.ParentBlendWeight));
      return true;
    case 67:
      readInt(FSets.TemperatureFlag);
      requireF(67, fitsRecord('F', 67, 1, FSets.TemperatureFlag));
      if (FSets.TemperatureFlag == 1) {
        // Temperature takes component 0, replacing the name held there. snprintf keeps within the
        // array and ends the text with a null even if it had to be cut.
        std::snprintf(QSets.ComponentName[0], sizeof QSets.ComponentName[0], "%s", "Temperature        ");
        // Component 0 has to be counted once it is named: 0 components become 1, while a larger
        // number already set, such as 3, stays.
        FSets.NoComponents = std::max(FSets.NoComponents, 1);
      }
      return true;
    case 68:
      readInt(FSets.Hydrostatic);
      requireF(68, fitsRecord('F', 68, 1, FSets.Hydrostatic));
      return true;
    case 69:
      // All seven integers have to be present, but the fourth alone has a range test.
      requireF(69, counted(readFormat("%d %d %d %d %d %d %d", &FSets.DensitySourceMethod, &FSets.PressureDensityVariant, &FSets.BedFaceCorrection, &FSets.WContinuityOption,
                                      &FSets.BoundaryPressureGradientOrder, &FSets.DensityCorrectedFlux, &FSets.TempInitMethod),
                           7) &&
                       fitsRecord('F', 69, 4, FSets.WContinuityOption));
      return true;
    case 70:
      // The read is the left side of &&, so a failed read refuses the data set before the range is
      // looked at. The data sets with a single value from here on follow this form.
      requireF(70, readInt(FSets.WallSublayerOption) && fitsRecord('F', 70, 1, FSets.WallSublayerOption));
      return true;
    case 71:
      requireF(71, readInt(FSets.TurbDensFlag) && fitsRecord('F', 71, 1, FSets.TurbDensFlag));
      return true;
    case 72:
      requireF(72, readDouble(FSets.MinGamma) && fitsRecord('F', 72, 1, FSets.MinGamma));
      return true;
    case 73:
      requireF(73, readInt(FSets.WindDragFormula) && fitsRecord('F', 73, 1, FSets.WindDragFormula));
      return true;
    case 74:
      requireF(74, readInt(FSets.TransientAfterRelaxFlag) && fitsRecord('F', 74, 1, FSets.TransientAfterRelaxFlag));
      return true;
    case 75:
      requireF(75, readDouble(FSets.RefTemperature) && fitsRecord('F', 75, 1, FSets.RefTemperature));
      // Raised by the presence of F 75, whatever accepted temperature it gives.
      FSets.TempDensityFlag = 1;
      return true;
    case 76: {
      int n = readFormat("%lf %lf %lf", &FSets.DiffFactorHoriz, &FSets.DiffFactorVert, &FSets.DampingSplit);
      requireF(76, counted(n, 3) && fitsRecord('F', 76, 1, FSets.DiffFactorHoriz) && fitsRecord('F', 76, 2, FSets.DiffFactorVert) &&
                       fitsRecord('F', 76, 3, FSets.DampingSplit));
      return true;
    }
    case 77: {
      int n = readFormat("%lf %lf", &FSets.ConstViscHoriz, &FSets.ConstViscVert);
      requireF(77, counted(n, 2) && fitsRecord('F', 77, 1, FSets.ConstViscHoriz) && fitsRecord('F', 77, 2, FSets.ConstViscVert));
      return true;
    }
    case 78: {
      int n = readFormat("%d %lf", &FSets.SlopeFluxOption, &FSets.SlopeFluxCoef);
      // The count covers both numbers, the range test the option alone; the coefficient is
      // accepted as read.
      requireF(78, counted(n, 2) && fitsRecord('F', 78, 1, FSets.SlopeFluxOption));
      return true;
    }
    case 79: {
      // The second number goes to GSets, so this F data set also changes a parameter of another
      // group.
      int n = readFormat("%d %d", &FSets.NoBedWQArrays, &GSets.NoSizes);
      requireF(79, counted(n, 2) && fitsRecord('F', 79, 1, FSets.NoBedWQArrays) && fitsRecord('F', 79, 2, GSets.NoSizes));
      return true;
    }
    case 80: {
      int n = readFormat("%lf %lf", &FSets.CoriolisParameter, &FSets.CoriolisDamping);
      requireF(80, counted(n, 2) && fitsRecord('F', 80, 2, FSets.CoriolisDamping) && coriolisFits(80));
      // Set after the test, as for F 51, so either data set is enough to raise the flag.
      FSets.CoriolisFlag = 1;
      return true;
    }
    case 81:
      requireF(81, readInt(FSets.MaxTimeSteps) && fitsRecord('F', 81, 1, FSets.MaxTimeSteps));
      return true;
    case 82: {
      int n = readFormat("%lf %lf %lf %lf", &FSets.DampExpVisc, &FSets.DampCoefVisc, &FSets.DampExpDiff, &FSets.DampCoefDiff);
      requireF(82, counted(n, 4) && fitsRecord('F', 82, 1, FSets.DampExpVisc) && fitsRecord('F', 82, 3, FSets.DampExpDiff) &&
                       fitsRecord('F', 82, 2, FSets.DampCoefVisc) && fitsRecord('F', 82, 4, FSets.DampCoefDiff));
      return true;
    }
    case 83:
      // Four coefficients with no range test; the data set is refused for a missing number and
      // nothing else.
      requireF(83, counted(readFormat("%lf %lf %lf %lf", &FSets.BedLoadCoef, &FSets.BedLoadExpShear, &FSets.BedLoadExpGrain,
                              &FSets.BedLoadExpDiam), 4));
      return true;
    case 84:
      requireF(84, readInt(FSets.BedLoadOption) && fitsRecord('F', 84, 1, FSets.BedLoadOption));
      return true;
    case 85:
      requireF(85, readInt(FSets.IgnoreContinuityError) && fitsRecord('F', 85, 1, FSets.IgnoreContinuityError));
      return true;
    case 86:
      requireF(86, readDouble(FSets.MinWaterDepth) && fitsRecord('F', 86, 1, FSets.MinWaterDepth));
      // One depth sets three parameters: 0.04 gives a dry depth of 0.01 and a one-cell depth of
      // 0.04. F 94 writes the same three, so the later of the two data sets decides all of them.
      FSets.DryDepthGiven = 0.25 * FSets.MinWaterDepth;
      FSets.OneCellDepthGiven = FSets.MinWaterDepth;
      return true;
    case 87:
      requireF(87, readDouble(FSets.CellCountExponent) && fitsRecord('F', 87, 1, FSets.CellCountExponent));
      return true;
    case 88:
      requireF(88, readDouble(FSets.MaxGamma) && fitsRecord('F', 88, 1, FSets.MaxGamma));
      return true;
    case 89:
      requireF(89, readDouble(FSets.MaxCornerFraction) && fitsRecord('F', 89, 1, FSets.MaxCornerFraction));
      return true;
    case 90:
      requireF(90, readInt(FSets.RoughnessOption) && fitsRecord('F', 90, 1, FSets.RoughnessOption));
      return true;
    case 91:
      // The count guards both indices: with one number given, jPresGiven would still hold its
      // earlier value.
      requireF(91, counted(readFormat("%d %d", &FSets.iPresGiven, &FSets.jPresGiven), 2) && fitsRecord('F', 91, 1, FSets.iPresGiven) && fitsRecord('F', 91, 2, FSets.jPresGiven));
      return true;
    case 92:
      requireF(92, readInt(FSets.RoughnessLayerOption) && fitsRecord('F', 92, 1, FSets.RoughnessLayerOption));
      return true;
    case 93:
      requireF(93, readDouble(FSets.F93Real1) && fitsRecord('F', 93, 1, FSets.F93Real1));
      FSets.SupercriticalFlag = 1;
      return true;
    case 94:
      // The range test covers the second depth; the first is taken as read.
      requireF(94, counted(readFormat("%lf %lf", &FSets.DryDepthGiven, &FSets.OneCellDepthGiven), 2) && fitsRecord('F', 94, 2, FSets.OneCellDepthGiven));
      // Keeps the minimum depth equal to the one-cell depth, the same relation that F 86 sets up
      // from the other side.
      FSets.MinWaterDepth = FSets.OneCellDepthGiven;
      return true;
    case 95: {
      int n = readFormat("%lf %lf", &FSets.RoughnessLayerFactor, &FSets.RoughnessDragCoef);
      requireF(95, counted(n, 2) && fitsRecord('F', 95, 1, FSets.RoughnessLayerFactor) && fitsRecord('F', 95, 2, FSets.RoughnessDragCoef));
      // Giving the layer values selects option 2 if none is chosen yet. A non-zero option from an
      // earlier F 92 is kept, and an F 92 that follows replaces the 2.
      if (FSets.RoughnessLayerOption == 0) FSets.RoughnessLayerOption = 2;
      return true;
    }
    case 96:
      requireF(96, readInt(FSets.FixedCellFlag) && fitsRecord('F', 96, 1, FSets.FixedCellFlag));
      return true;
    case 98:
      requireF(98, readInt(FSets.BlockCorrectionMode) && fitsRecord('F', 98, 1, FSets.BlockCorrectionMode));
      return true;
    case 99:
      requireF(99, readInt(FSets.GridUpdateInterval) && fitsRecord('F', 99, 1, FSets.GridUpdateInterval));
      return true;
    case 101:
      // The line fills elements 1 to 4 and leaves 0 for the derived minimum. Zero and negative
      // intervals are accepted and skipped when the minimum is formed.
      requireF(101, counted(readFormat("%d %d %d %d", &FSets.F101Intervals[1], &FSets.F101Intervals[2], &FSets.F101Intervals[3],
                               &FSets.F101Intervals[4]), 4));
      // Has to follow the count test, since it works on all four elements and would otherwise mix
      // new intervals with old ones.
      setSmallestInterval();
      return true;
    case 102:
      requireF(102, readInt(FSets.WetDryEdgeMode) && fitsRecord('F', 102, 1, FSets.WetDryEdgeMode));
      return true;
    case 103:
      requireF(103, readInt(FSets.BedFormOption) && fitsRecord('F', 103, 1, FSets.BedFormOption));
      return true;
    case 104:
      requireF(104, readInt(FSets.IsolatedCellDamping) && fitsRecord('F', 104, 1, FSets.IsolatedCellDamping));
      return true;
    case 105:
      requireF(105, readInt(FSets.SurfaceMethodInterval) && fitsRecord('F', 105, 1, FSets.SurfaceMethodInterval));
      return true;
    case 106:
      // Negative thicknesses are accepted and stored with their sign: -0.05 is tested as 0.05.
      // Zero fails the lower limit of 1e-10.
      requireF(106, readDouble(FSets.ActiveLayerThickness) && activeLayerFits());
      return true;
    case 109: {
      int n = readFormat("%lf %lf %lf", &FSets.SlopeCotNeg, &FSets.SlopeCotPos, &FSets.MinSlopeFactor);
      // All three numbers are required and tested in the order of the line, so the first one out
      // of range ends the chain.
      requireF(109, counted(n, 3) && fitsRecord('F', 109, 1, FSets.SlopeCotNeg) && fitsRecord('F', 109, 2, FSets.SlopeCotPos) &&
                       fitsRecord('F', 109, 3, FSets.MinSlopeFactor));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quelm::control::fsets
