// F data sets 110 to 159. Every one of them is refused when a value is
// missing; the error text of F 134 on ends with a line end.
#include "control/fsets_1_159.h"
#include "control/reader.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control::fsets {

namespace {

// F 131: the cohesion of one sediment size.
void readCohesion() {
  int size = 0;
  if (!readInt(size) || !within(size, 1, MaxCohesionIndex)) refuse(1, "Error for F 131 in control - index\n");
  if (!readDouble(Cohesion[size]) || !atLeast(Cohesion[size], 0))
    refuse(1, "Error for F 131 in control - negative cohesion\n");
}

// F 139: the two lower limits of u+, each with its own refusal.
void readMinUplus() {
  if (!readDouble(MinUplus) || !atLeast(MinUplus, 0)) refuse(1, "Error for F 139 in control, 1st. parameter\n");
  if (!readDouble(MinUplus2) || !atLeast(MinUplus2, 0)) refuse(1, "Error for F 139 in control, 2nd. parameter\n");
}

}  // namespace

bool handleF110to159(int key) {
  switch (key) {
    case 110: {
      int n = readFormat("%lf %lf", &MaxProfileExponent, &MinProfileFactor);
      requireF(110, RefLevelOption == 1 && counted(n, 2) && atLeast(MaxProfileExponent, 0) &&
                        within(MinProfileFactor, 0, 1));
      return true;
    }
    case 111:
      requireF(111, readInt(SedFormulaHookFlag) && within(SedFormulaHookFlag, 0, 1));
      return true;
    case 112:
      requireF(112, readInt(InitialRegridFlag) && within(InitialRegridFlag, 0, 100));
      return true;
    case 113:
      requireF(113, readInt(FluxSchemeGiven) && within(FluxSchemeGiven, 0, 100));
      FluxSchemeInput = FluxSchemeGiven;
      return true;
    case 114:
      requireF(114, readInt(PressureGradientScheme) && within(PressureGradientScheme, 0, 100));
      return true;
    case 115:
      requireF(115, readInt(VegetationOption) && within(VegetationOption, 0, 500));
      return true;
    case 116:
      requireF(116, readInt(Surface2DLLOption) && atLeast(Surface2DLLOption, 0));
      return true;
    case 120:
      requireF(120, readInt(F120Int1) && atLeast(F120Int1, 0));
      WallLawType = 1000;
      return true;
    case 121:
      requireF(121, readInt(SkipTurbSourcesFlag) && atLeast(SkipTurbSourcesFlag, 0));
      return true;
    case 125:
      requireF(125, readInt(F125Int1) && atLeast(F125Int1, 0));
      return true;
    case 126:
      requireF(126, readInt(SkipZoneFluxFlag) && atLeast(SkipZoneFluxFlag, 0));
      return true;
    case 128:
      requireF(128, readInt(PressureAfterSurfaceOption));
      return true;
    case 129:
      requireF(129, readInt(GeoInterpMethod) && atLeast(GeoInterpMethod, 0));
      return true;
    case 130: {
      // The window is tested against the G 1 sizes read so far.
      int n = readFormat("%d %d %d %d", &NestI1, &NestI2, &NestJ1, &NestJ2);
      requireF(130, counted(n, 4) && holds(NestI1 >= 2 && NestI1 <= NestI2 && NestI2 <= NoGridI && NestJ1 >= 2 &&
                                               NestJ1 <= NestJ2 && NestJ2 <= NoGridJ,
                                           "2 <= i1 <= i2 <= %d, 2 <= j1 <= j2 <= %d (G 1)", NoGridI, NoGridJ));
      return true;
    }
    case 131:
      readCohesion();
      return true;
    case 132:
      if (!readDouble(LimitFroude) || !atLeast(LimitFroude, 0))
        refuse(1, "Error for F 132 in control - negative value\n");
      return true;
    case 134:
      requireF(134, readInt(NoBedLayers) && within(NoBedLayers, 2, 50));
      return true;
    case 135:
      requireF(135, readInt(SurfaceSlopeForceFlag) && atLeast(SurfaceSlopeForceFlag, 0));
      return true;
    case 136:
      requireF(136, readDouble(EdgeSlope) && atLeast(EdgeSlope, 0));
      return true;
    case 137:
      requireF(137, readInt(MultiNeighbourFlagGiven) && atLeast(MultiNeighbourFlagGiven, 0));
      return true;
    case 138:
      requireF(138, readDouble(MinKinen) && atLeast(MinKinen, 0));
      return true;
    case 139:
      readMinUplus();
      return true;
    case 140:
      requireF(140, readInt(F140Int1) && atLeast(F140Int1, 0));
      return true;
    case 141:
      requireF(141, readDouble(F141Real1) && atLeast(F141Real1, 0));
      return true;
    case 143:
      requireF(143, readInt(SurfacePresAveraging) && atLeast(SurfacePresAveraging, 0));
      return true;
    case 144:
      requireF(144, counted(readFormat("%d %lf", &BedSmoothOption, &BedSmoothCoef), 2) && atLeast(BedSmoothOption, 0));
      return true;
    case 147: {
      int n = readFormat("%d %d %d %lf %lf %lf", &NoExtrapolationSweeps, &RegridInterpMethod, &ExtrapolationOption,
                         &NewCellVelFactor, &NewCellKFactor, &NewCellEpsFactor);
      requireF(147, counted(n, 6) && atLeast(NoExtrapolationSweeps, 0) && atLeast(NewCellVelFactor, 0) &&
                        atLeast(NewCellKFactor, 0) && atLeast(NewCellEpsFactor, 0));
      return true;
    }
    case 148:
      requireF(148, readDouble(MaxSurfaceSlope) && atLeast(MaxSurfaceSlope, 0));
      return true;
    case 149: {
      int n = readFormat("%lf %lf", &ViscVertFactor, &ViscHorizFactor);
      requireF(149, counted(n, 2) && atLeast(ViscVertFactor, 0) && atLeast(ViscHorizFactor, 0));
      return true;
    }
    case 150:
      requireF(150, counted(readFormat("%d %d", &F150Int1, &KappaConstFlag), 2) && atLeast(F150Int1, 0) && atLeast(KappaConstFlag, 0));
      return true;
    case 152:
      requireF(152, readInt(NoFlowLevels) && within(NoFlowLevels, 0, 10));
      return true;
    case 153:
      requireF(153, readInt(ResFieldFlag) && within(ResFieldFlag, 0, 10));
      return true;
    case 154:
      requireF(154, counted(readFormat("%d %lf", &SurfaceSmoothingOption, &SurfaceSmoothingWeight), 2) &&
                        atLeast(SurfaceSmoothingOption, 0));
      return true;
    case 156:
      requireF(156, readInt(PauseFlagGiven) && atLeast(PauseFlagGiven, 0));
      return true;
    case 157:
      requireF(157, readInt(F157Int1) && atLeast(F157Int1, 0));
      return true;
    case 159: {
      int n = readFormat("%d %d %d %d %d", &F159Int1, &F159Int2, &F159Int3, &F159Int4, &F159Int5);
      if (!holds(n == 5 && F159Int1 >= 0 && F159Int2 >= 0 && F159Int3 >= 0 && F159Int4 >= 0 && F159Int5 >= 0,
                 "five integers, each at least 0"))
        refuse(1, "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n");
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quelm::control::fsets
