// F data sets 110 to 159. Every one of them is refused when a value is
// missing; the error text of F 134 on ends with a line end.
#include "control/fsets_1_159.h"
#include "control/reader.h"
#include "control/table_checks.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control::fsets {

namespace {

// A value of F `key` within the range of its value-table record.
bool fits(int key, int position, double v) { return fitsRecord('F', key, position, v); }

// One integer or real of F `key` within its record's range.
bool readIntFits(int key, int& v) { return readInt(v) && fits(key, 1, v); }
// The && keeps the range test from running when nothing was read. The number goes straight into
// the caller's variable, so on a false result the variable may already hold a value outside its
// range; the callers below refuse in that case.
bool readDoubleFits(int key, double& v) { return readDouble(v) && fits(key, 1, v); }

// F 131: the cohesion of one sediment size.
void readCohesion() {
  // The size is read into a local first because it is the subscript of the table. It must pass the
  // range of position 1 before Cohesion[size] is touched; refuse does not come back, so a bad
  // index never reaches the next statement.
  int size = 0;
  if (!readInt(size) || !fits(131, 1, size)) refuse(1, "Error for F 131 in control - index\n");
  // The cohesion is read directly into its table entry and tested there against position 2. Each F
  // 131 line fills one size, so several sizes need several lines, and a repeated size keeps the
  // last value.
  if (!readDouble(FSets.Cohesion[size]) || !fits(131, 2, FSets.Cohesion[size]))
    refuse(1, "Error for F 131 in control - negative cohesion\n");
}

// F 139: the two lower limits of u+, each with its own refusal.
void readMinUplus() {
  // Two separate reads, not one readFormat, let each refusal say which parameter failed. The
  // second read goes on where the first stopped, so the values must stand in this order on the
  // line.
  if (!readDouble(FSets.MinUplus) || !fits(139, 1, FSets.MinUplus)) refuse(1, "Error for F 139 in control, 1st. parameter\n");
  if (!readDouble(FSets.MinUplus2) || !fits(139, 2, FSets.MinUplus2)) refuse(1, "Error for F 139 in control, 2nd. parameter\n");
}

}  // namespace

// Returns true when the number has a case here and its values were accepted, and false when it has
// none. Values are mostly read straight into FSets and tested afterwards; that works because a
// refusal does not return, so no later data set is handled with a value that failed.
bool handleF110to159(int key) {
  switch (key) {
    // The test of F 60 comes before the reading, so a misplaced F 110 is refused for its position
    // whatever its two numbers are.
    case 110: {
      // The profile factor's limits act on the reference level of F 60 1
      // only, so F 110 before or without it would be read and never used.
      if (FSets.RefLevelOption != 1)
        refuse(1, "Error for F 110 in control: F 110 sets the limits of the concentration profile factor of F 60 1, "
                  "and needs F 60 1 on a line before it (F 60 is %d here)\n",
               FSets.RefLevelOption);
      int n = readFormat("%lf %lf", &FSets.MaxProfileExponent, &FSets.MinProfileFactor);
      // The count is the first term of the &&: with only one number on the line n is 1, and the
      // range tests are not reached. The cases below with several values follow the same order.
      requireF(110, counted(n, 2) && fits(110, 1, FSets.MaxProfileExponent) && fits(110, 2, FSets.MinProfileFactor));
      return true;
    }
    case 111:
      requireF(111, readIntFits(111, FSets.SedFormulaHookFlag));
      return true;
    case 112:
      requireF(112, readIntFits(112, FSets.InitialRegridFlag));
      return true;
    case 113:
      requireF(113, readIntFits(113, FSets.FluxSchemeGiven));
      // The given scheme is copied so that both fields agree after F 113. setDefaultsF160to337
      // makes the same copy for a control file without F 113; a change to one place needs the
      // other.
      FSets.FluxSchemeInput = FSets.FluxSchemeGiven;
      return true;
    case 114:
      requireF(114, readIntFits(114, FSets.PressureGradientScheme));
      return true;
    case 115:
      requireF(115, readIntFits(115, FSets.VegetationOption));
      return true;
    case 116:
      requireF(116, readIntFits(116, FSets.Surface2DLLOption));
      return true;
    case 120:
      requireF(120, readIntFits(120, FSets.F120Int1));
      // The wall law follows from the presence of the data set, not from its integer: any accepted
      // F 120 sets the type to 1000.
      FSets.WallLawType = 1000;
      return true;
    case 121:
      requireF(121, readIntFits(121, FSets.SkipTurbSourcesFlag));
      return true;
    case 125:
      requireF(125, readIntFits(125, FSets.F125Int1));
      return true;
    case 126:
      requireF(126, readIntFits(126, FSets.SkipZoneFluxFlag));
      return true;
    case 128:
      requireF(128, readIntFits(128, FSets.PressureAfterSurfaceOption));
      return true;
    case 129:
      requireF(129, readIntFits(129, FSets.GeoInterpMethod));
      return true;
    case 130: {
      // The window is tested against the G 1 sizes read so far.
      int n = readFormat("%d %d %d %d", &FSets.NestI1, &FSets.NestI2, &FSets.NestJ1, &FSets.NestJ2);
      // Only the lower ends go through the value table; the upper ends are bounded by the lower
      // end and the grid. With a grid of 50 by 20, the window 10 30 5 12 passes, 30 10 5 12 fails
      // on i1 <= i2, and 10 60 5 12 fails on i2 <= 50.
      requireF(130, counted(n, 4) && holds(insideRecord('F', 130, 1, FSets.NestI1) && FSets.NestI1 <= FSets.NestI2 && FSets.NestI2 <= GSets.NoGridI &&
                                               insideRecord('F', 130, 3, FSets.NestJ1) && FSets.NestJ1 <= FSets.NestJ2 &&
                                               FSets.NestJ2 <= GSets.NoGridJ,
                                           "2 <= i1 <= i2 <= %d, 2 <= j1 <= j2 <= %d (G 1)", GSets.NoGridI, GSets.NoGridJ));
      return true;
    }
    case 131:
      readCohesion();
      return true;
    case 132:
      if (!readDoubleFits(132, FSets.LimitFroude))
        refuse(1, "Error for F 132 in control - negative value\n");
      return true;
    case 134:
      requireF(134, readIntFits(134, FSets.NoBedLayers));
      return true;
    case 135:
      requireF(135, readIntFits(135, FSets.SurfaceSlopeForceFlag));
      return true;
    case 136:
      requireF(136, readDoubleFits(136, FSets.EdgeSlope));
      return true;
    case 137:
      requireF(137, readIntFits(137, FSets.MultiNeighbourFlagGiven));
      return true;
    case 138:
      requireF(138, readDoubleFits(138, FSets.MinKinen));
      return true;
    case 139:
      readMinUplus();
      return true;
    case 140:
      requireF(140, readIntFits(140, FSets.F140Int1));
      return true;
    case 141:
      requireF(141, readDoubleFits(141, FSets.F141Real1));
      return true;
    case 143:
      requireF(143, readIntFits(143, FSets.SurfacePresAveraging));
      return true;
    case 144:
      // The read stands inside the condition. It is an argument of counted, the left side of the
      // &&, so both fields are filled before the range tests look at them.
      requireF(144, counted(readFormat("%d %lf", &FSets.BedSmoothOption, &FSets.BedSmoothCoef), 2) && fits(144, 1, FSets.BedSmoothOption) &&
                        fits(144, 2, FSets.BedSmoothCoef));
      return true;
    case 147: {
      // Three integers come first, then three reals, and all six are needed. The addresses must
      // keep the order and the types of the format, %d for an int and %lf for a double, and the
      // positions 1 to 6 below follow the same order.
      int n = readFormat("%d %d %d %lf %lf %lf", &FSets.NoExtrapolationSweeps, &FSets.RegridInterpMethod, &FSets.ExtrapolationOption,
                         &FSets.NewCellVelFactor, &FSets.NewCellKFactor, &FSets.NewCellEpsFactor);
      requireF(147, counted(n, 6) && fits(147, 1, FSets.NoExtrapolationSweeps) && fits(147, 2, FSets.RegridInterpMethod) &&
                        fits(147, 3, FSets.ExtrapolationOption) && fits(147, 4, FSets.NewCellVelFactor) &&
                        fits(147, 5, FSets.NewCellKFactor) && fits(147, 6, FSets.NewCellEpsFactor));
      return true;
    }
    case 148:
      requireF(148, readDoubleFits(148, FSets.MaxSurfaceSlope));
      return true;
    case 149: {
      int n = readFormat("%lf %lf", &FSets.ViscVertFactor, &FSets.ViscHorizFactor);
      requireF(149, counted(n, 2) && fits(149, 1, FSets.ViscVertFactor) && fits(149, 2, FSets.ViscHorizFactor));
      return true;
    }
    case 150:
      requireF(150, counted(readFormat("%d %d", &FSets.F150Int1, &FSets.KappaConstFlag), 2) && fits(150, 1, FSets.F150Int1) &&
                        fits(150, 2, FSets.KappaConstFlag));
      return true;
    case 152:
      requireF(152, readIntFits(152, FSets.NoFlowLevels));
      return true;
    case 153:
      requireF(153, readIntFits(153, FSets.ResFieldFlag));
      return true;
    case 154:
      requireF(154, counted(readFormat("%d %lf", &FSets.SurfaceSmoothingOption, &FSets.SurfaceSmoothingWeight), 2) &&
                        fits(154, 1, FSets.SurfaceSmoothingOption) && fits(154, 2, FSets.SurfaceSmoothingWeight));
      return true;
    case 156:
      requireF(156, readIntFits(156, FSets.PauseFlagGiven));
      return true;
    case 157:
      requireF(157, readIntFits(157, FSets.VelocityCorrectionVariant));
      return true;
    case 159: {
      // All five integers are needed, even to change just the last one. With four on the line n is
      // 4, the && ends at once, and the refusal shows the default line as a pattern to copy.
      int n = readFormat("%d %d %d %d %d", &FSets.FixedColumnSweeps, &FSets.DryLineVariant, &FSets.StandingColumnClip, &FSets.ColumnSettling, &FSets.CornerLevelRule);
      if (!holds(n == 5 && insideRecord('F', 159, 1, FSets.FixedColumnSweeps) && insideRecord('F', 159, 2, FSets.DryLineVariant) &&
                     insideRecord('F', 159, 3, FSets.StandingColumnClip) && insideRecord('F', 159, 4, FSets.ColumnSettling) &&
                     insideRecord('F', 159, 5, FSets.CornerLevelRule),
                 "five integers, each at least 0"))
        refuse(1, "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n");
      return true;
    }
    default:
      // A number without a case, such as 117, ends here with nothing read from its line, so the
      // caller can still offer it to another handler.
      return false;
  }
}

}  // namespace quelm::control::fsets
