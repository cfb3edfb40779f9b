/*
 * Tests how F data sets in a control text reach the global parameters, and how bad ones are
 * refused. A table of pointers with default and expected values serves two tests: one scans a text
 * full of data sets, the other scans that text and then one without data sets. Two parameterized
 * suites scan short texts, the accepted ones in the test's own process and the refused ones in a
 * child process that must exit. The last two tests start the engine on a control file. The
 * parameters are globals that outlive a test, so the fixtures reset those of other groups before
 * each scan test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "control/refusal_cases.h"
#include "model/params.h"
#include "support/control_stream.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;
using test::scanControlText;

using Ref = std::variant<int*, double*, char*>;

// Brings int, double and char parameters to one type, so that a single table and a single
// comparison serve them all. A letter becomes its character code, so 'D' in a table row and 'D' in
// the parameter compare as equal numbers. The pointer is followed at the time of the call, which
// is why a table built before a scan still shows the values after it.
double valueOf(const Ref& ref) {
  return std::visit([](auto* p) { return static_cast<double>(*p); }, ref);
}

// One row of the parameter table. The same row is checked against fileValue after FullFile and
// against defaultValue after a text without data sets, so both numbers must be kept right when a
// default or the text changes.
struct Param {
  // Points to the string literal made by the macros below, so it needs no owner. It is printed
  // when a comparison fails, since the numbers alone do not tell which row is wrong.
  const char* name;
  // Address of the global itself, not a copy of its value. The row does not own it.
  Ref ref;
  double defaultValue;
  double fileValue;         // after reading FullFile
  bool ownDefault = true;   // false: the default belongs to a data set of another group
};

// Takes the variable once and makes both its printed name and its address from it, so the two
// cannot disagree. The type of the address picks the alternative in Ref: a parameter that is not
// an int, double or char does not compile here until Ref gets its pointer type.
#define PARAM(var, def, val) Param{#var, &(var), def, val}
// For a parameter that an F data set changes but whose default is set elsewhere. The value after
// FullFile is still checked. The default column is not, because EmptyFileLeavesEveryDefault skips
// rows with ownDefault false.
#define FOREIGN(var, def, val) Param{#var, &(var), def, val, false}

// One data set of every handler, each with a value other than its default.
// Where two data sets share a parameter, the one whose value is expected
// stands later.
const char* const FullFile =
    "F 1 D\nF 3 2.5\nF 4 0.6 40 0.02\nF 5 2\nF 6 0.02 1.6 0.4\nF 7 BEG\nF 8 0.5\nF 9 5\nF 10 Y\n"
    "F 11 2.5 0.05\nF 12 2\nF 13 1\nF 14 10\nF 120 3\nF 15 5\nF 16 0.05\nF 17 1\nF 18 0.5\nF 19 3\n"
    "F 20 2\nF 21 0.5\nF 25 0.3 2.5 0.6 0.7 4\nF 22 0.4 3\nF 23 0.5 2\nF 24 1\nF 26 0.6\nF 27 1\n"
    "F 28 1 2 3 50\nF 30 1 2 3 4 5 6\nF 31 1 2\nF 32 100\nF 33 0.1 5\nF 34 0.01\nF 35 0.5\nF 36 11\n"
    "F 37 1\nF 38 100\nF 39 2\nF 40 1\nF 42 5\nF 41 3\nF 47 0.1 500\nF 48 15\n"
    "F 67 1\nF 50 3\nF 80 0.0001 0.3\nF 51 0.00012\nF 52 5 0.5 0.5\nF 53 50 2 3 4\nF 54 0.01\nF 56 3 0.8\n"
    "F 58 1 0 1 0 1 2 3 4 4 6\nF 60 1 2\nF 61 0.5\nF 62 1\nF 63 1\nF 64 12\n"
    "F 65 60000 90000 70000 500 600\nF 66 0.5\nF 68 1\nF 69 1 2 3 4 5 6 7\nF 70 3\nF 71 2\nF 72 0.01\n"
    "F 73 1\nF 74 1\nF 75 10\nF 76 2 3 0.5\nF 77 2 3\nF 78 1 0.7\nF 79 2 5\nF 81 300\n"
    "F 82 -0.4 9 -1.4 3\nF 83 0.06 2 0.4 1.4\nF 84 2\nF 85 1\nF 86 0.02\nF 87 0.7\nF 88 500\nF 89 0.6\n"
    "F 90 2\nF 91 5 6\nF 92 1\nF 93 2\nF 94 0.003 0.05\nF 95 0.6 0.3\nF 96 1\nF 98 1\nF 99 5\n"
    "F 101 50 20 0 30\nF 102 1\nF 103 2\nF 104 3\nF 105 20\nF 106 0.2\nF 109 1.3 0.8 0.3\n"
    "F 110 1.5 0.02\nF 111 1\nF 112 1\nF 113 7\nF 114 5\nF 115 2\nF 116 3\nF 121 1\nF 125 2\nF 126 1\n"
    "F 128 -1\nF 129 1\nF 130 3 10 4 12\nF 131 3 2.5\nF 132 0.8\nF 134 5\nF 135 1\nF 136 0.1\nF 137 1\n"
    "F 138 1e-6\nF 139 2 3\nF 140 4\nF 141 0.5\nF 143 2\nF 144 1 0.5\nF 147 10 0 2 0.3 0.9 0.8\n"
    "F 148 0.5\nF 149 2 3\nF 150 1 2\nF 152 2\nF 153 0\nF 154 2 0.4\nF 156 1\nF 157 4\nF 159 0 1 1 2 3\n";

// Every parameter of F 1 to 159 with its default and its value after FullFile.
const std::vector<Param>& params() {
  // Built once, on the first call. Rows depend on the order of the data sets in FullFile. F 17
  // gives TimeStep 1, but F 33 comes later, so 0.1 is expected. F 42 stands before F 41, so
  // FixedBedChoice ends at 41. F 36 11 alone would leave VelocityCorrectionVariant at 30, but the
  // later F 157 makes it 4. F 101 50 20 0 30 puts the smallest interval above zero, 20, in element
  // 0 and the four inputs from element 1 on. Moving a data set in the text can therefore change
  // rows here.
  static const std::vector<Param> table = {
      PARAM(FSets.DebugLetter, 'N', 'D'), PARAM(FSets.F3Real1, 0, 2.5), PARAM(FSets.F4Real1, 0.5, 0.6),
      PARAM(FSets.SedIterations, 50, 40), PARAM(FSets.F4Real3, 0.01, 0.02), PARAM(FSets.SlopeCorrAngle, 1.0, 2),
      PARAM(FSets.BedConcCoef, 0.015, 0.02), PARAM(FSets.BedConcExpShear, 1.5, 1.6), PARAM(FSets.BedConcExpGrain, 0.3, 0.4),
      PARAM(FSets.SinkCellFix, 0, 1), PARAM(FSets.F7OptionPG, 0, 2), PARAM(FSets.F8Real1, 0.1, 0.5), PARAM(FSets.F9Real1, 1.0, 5),
      PARAM(FSets.SedimentFormula, 'R', 'Y'), PARAM(FSets.SedDensity, 2.65, 2.5), PARAM(FSets.ShieldsCritical, -0.047, 0.05),
      PARAM(FSets.F12Real1, 1.0, 2), PARAM(FSets.F13Real1, 0, 1), PARAM(FSets.ArtViscosity, 0, 10), PARAM(FSets.WallLawType, 0, 5),
      PARAM(Roughness, -2.0, 0.05), PARAM(TimeStep, 1e-20, 0.1), PARAM(FSets.ConcBuoyancyFactor, 0, 0.5),
      PARAM(FSets.F19Real1, 0, 3), PARAM(FSets.NoRunRepetitions, 1, 2), PARAM(RhieChowRelax, 1.0, 0.5),
      PARAM(FSets.F23Real1, 0, 0.5), PARAM(FSets.F23Real2, 0, 2), PARAM(FSets.TurbulenceModel, 0, 1), PARAM(FSets.F25Real1, 0.35, 0.4),
      PARAM(FSets.F25Real2, 2.0, 3), PARAM(FSets.F25Real3, 0.5, 0.6), PARAM(FSets.F25Real4, 0.8, 0.7), PARAM(FSets.F25Int5, 5, 4),
      PARAM(FSets.SolidFraction, 0.5, 0.6), PARAM(FSets.F27Int1, 0, 1), PARAM(FSets.F28Int1, 0, 1), PARAM(FSets.F28Int2, 0, 2),
      PARAM(FSets.F28Int3, 0, 3), PARAM(FSets.F28Real4, 0, 50), PARAM(FSets.BedConcFlags[0], 0, 1), PARAM(FSets.BedConcFlags[5], 0, 6),
      PARAM(FSets.F31Real1, 0, 1), PARAM(FSets.F31Real2, 0, 2), PARAM(FSets.F32Real1, 0, 100), PARAM(FSets.InnerIterMax, 1, 5),
      PARAM(FSets.ArtEddyVisc, 0, 0.01), PARAM(FSets.F35Real1, 0, 0.5), PARAM(FSets.FreeSurfaceOption, 0, 11), PARAM(FSets.FlagTSC, 0, 1),
      PARAM(FSets.ResPrintFactor, 1e12, 100), PARAM(FSets.F39Real1, 0, 2), PARAM(FSets.BuoyancyFactor, 0, 1),
      PARAM(FSets.FixedBedDepth, 0, 3), PARAM(FSets.FixedBedLevel, 0, 5), PARAM(FSets.FixedBedChoice, 0, 41),
      PARAM(FSets.GeoExactDistance, 0.05, 0.1), PARAM(FSets.GeoSearchRadius, 1e10, 500), PARAM(OutputOption, 0, 15),
      PARAM(FSets.NoComponents, 0, 3), PARAM(FSets.CoriolisParameter, 0, 0.00012), PARAM(FSets.CoriolisFlag, 0, 1),
      PARAM(FSets.Wind[0], 0, 5), PARAM(FSets.Wind[1], 0, 0.5), PARAM(FSets.Wind[2], 0, 0.5), PARAM(FSets.PrintInterval, 100, 50),
      PARAM(FSets.F53Int2, 0, 2), PARAM(FSets.F53Int3, 0, 3), PARAM(FSets.TimeoInterval, 1, 4), PARAM(FSets.TransientConvergence, 0.002, 0.01),
      PARAM(FSets.SandSlideOption, 0, 3), PARAM(FSets.SandSlideSlope, 1.0, 0.8), PARAM(FSets.F58Int1, 0, 1), PARAM(FSets.F58Int2, 0, 0),
      PARAM(FSets.F58Int3, 0, 1), PARAM(FSets.SurfacePointMethod, 1, 0), PARAM(FSets.F58Real5, 0, 1), PARAM(FSets.F58Real6, 0, 2),
      PARAM(FSets.F58Real7, 0, 3), PARAM(FSets.F58Real8, 0, 4), PARAM(FSets.F58Real9, 0, 4), PARAM(FSets.F58Real10, 0, 6),
      PARAM(FSets.RefLevelOption, 0, 1), PARAM(FSets.F60Int2, 0, 2), PARAM(FSets.TimeWeight, 0, 0.5),
      PARAM(FSets.TransientComponentsFlag, 0, 1), PARAM(FSets.ConcSecondOrderFlag, 0, 1), PARAM(FSets.GridAlgorithm, 0, 12),
      PARAM(FSets.ColumnWalkUp, 1, 0), PARAM(FSets.MaxCeller, 50000, 60000), PARAM(FSets.MaxFlater, 80000, 90000),
      PARAM(FSets.MaxPoints, 50000, 70000), PARAM(FSets.MaxNestBoundSurf, 10000, 500), PARAM(FSets.MaxConnSurfaces, 1000, 600),
      PARAM(FSets.ParentBlendWeight, 0, 0.5), PARAM(FSets.TemperatureFlag, 0, 1), PARAM(FSets.Hydrostatic, 0, 1),
      PARAM(FSets.DensitySourceMethod, 0, 1), PARAM(FSets.PressureDensityVariant, 0, 2), PARAM(FSets.BedFaceCorrection, 0, 3), PARAM(FSets.WContinuityOption, 0, 4),
      PARAM(FSets.BoundaryPressureGradientOrder, 0, 5), PARAM(FSets.DensityCorrectedFlux, 0, 6), PARAM(FSets.TempInitMethod, 0, 7), PARAM(FSets.WallSublayerOption, 0, 3),
      PARAM(FSets.TurbDensFlag, 0, 2), PARAM(FSets.MinGamma, 0.001, 0.01), PARAM(FSets.WindDragFormula, 0, 1),
      PARAM(FSets.TransientAfterRelaxFlag, 0, 1), PARAM(FSets.RefTemperature, 0, 10), PARAM(FSets.TempDensityFlag, 0, 1),
      PARAM(FSets.DiffFactorHoriz, 1.0, 2), PARAM(FSets.DiffFactorVert, 1.0, 3), PARAM(FSets.DampingSplit, 0, 0.5),
      PARAM(FSets.ConstViscHoriz, 1.0, 2), PARAM(FSets.ConstViscVert, 1.0, 3), PARAM(FSets.SlopeFluxOption, 0, 1),
      PARAM(FSets.SlopeFluxCoef, 0.6, 0.7), PARAM(FSets.NoBedWQArrays, 0, 2), PARAM(FSets.CoriolisDamping, 0, 0.3),
      PARAM(FSets.MaxTimeSteps, 200, 300), PARAM(FSets.DampExpVisc, -0.5, -0.4), PARAM(FSets.DampCoefVisc, 10, 9),
      PARAM(FSets.DampExpDiff, -1.5, -1.4), PARAM(FSets.DampCoefDiff, 3.33, 3), PARAM(FSets.BedLoadCoef, 0.053, 0.06),
      PARAM(FSets.BedLoadExpShear, 2.1, 2), PARAM(FSets.BedLoadExpGrain, 0.3, 0.4), PARAM(FSets.BedLoadExpDiam, 1.5, 1.4),
      PARAM(FSets.BedLoadOption, 0, 2), PARAM(FSets.IgnoreContinuityError, 0, 1), PARAM(FSets.MinWaterDepth, 0.001, 0.05),
      PARAM(FSets.CellCountExponent, 0.6, 0.7), PARAM(FSets.MaxGamma, 1000, 500), PARAM(FSets.MaxCornerFraction, 0.5, 0.6),
      PARAM(FSets.RoughnessOption, 0, 2), PARAM(iPres, 0, 5), PARAM(jPres, 0, 6), PARAM(FSets.RoughnessLayerOption, 0, 1),
      PARAM(FSets.F93Real1, 1.0, 2), PARAM(FSets.SupercriticalFlag, 0, 1), PARAM(DryDepth, -0.001, 0.003),
      PARAM(OneCellDepth, 0.01, 0.05), PARAM(FSets.RoughnessLayerFactor, 0.5, 0.6), PARAM(FSets.RoughnessDragCoef, 0.2, 0.3),
      PARAM(FSets.FixedCellFlag, 0, 1), PARAM(FSets.BlockCorrectionMode, 0, 1), PARAM(FSets.GridUpdateInterval, 1, 5),
      PARAM(FSets.F101Intervals[0], 0, 20), PARAM(FSets.F101Intervals[1], 0, 50), PARAM(FSets.F101Intervals[3], 0, 0),
      PARAM(FSets.F101Intervals[4], 0, 30), PARAM(FSets.WetDryEdgeMode, 0, 1), PARAM(FSets.BedFormOption, 0, 2),
      PARAM(FSets.IsolatedCellDamping, 0, 3), PARAM(FSets.SurfaceMethodInterval, 10, 20), PARAM(FSets.ActiveLayerThickness, -1.0, 0.2),
      PARAM(FSets.SlopeCotNeg, 1.23, 1.3), PARAM(FSets.SlopeCotPos, 0.78, 0.8), PARAM(FSets.MinSlopeFactor, 0.2, 0.3),
      PARAM(FSets.MaxProfileExponent, 2.0, 1.5), PARAM(FSets.MinProfileFactor, 0.01, 0.02), PARAM(FSets.SedFormulaHookFlag, 0, 1),
      PARAM(FSets.InitialRegridFlag, 0, 1), PARAM(FluxScheme, 0, 7), PARAM(FSets.FluxSchemeInput, 0, 7),
      PARAM(FSets.PressureGradientScheme, 0, 5), PARAM(FSets.VegetationOption, 0, 2), PARAM(FSets.Surface2DLLOption, 0, 3),
      PARAM(FSets.F120Int1, 0, 3), PARAM(FSets.SkipTurbSourcesFlag, 0, 1), PARAM(FSets.F125Int1, 0, 2), PARAM(FSets.SkipZoneFluxFlag, 0, 1),
      PARAM(FSets.PressureAfterSurfaceOption, 0, -1), PARAM(FSets.GeoInterpMethod, 0, 1), PARAM(FSets.NestI1, 0, 3),
      PARAM(FSets.NestI2, 0, 10), PARAM(FSets.NestJ1, 0, 4), PARAM(FSets.NestJ2, 0, 12), PARAM(FSets.Cohesion[3], 0, 2.5),
      PARAM(FSets.Cohesion[4], 0, 0), PARAM(FSets.LimitFroude, 0, 0.8), PARAM(FSets.NoBedLayers, 2, 5),
      PARAM(FSets.SurfaceSlopeForceFlag, 0, 1), PARAM(FSets.EdgeSlope, 0, 0.1), PARAM(MultiNeighbourFlag, 0, 1),
      PARAM(FSets.MinKinen, 1e-20, 1e-6), PARAM(FSets.MinUplus, 1.0, 2), PARAM(FSets.MinUplus2, 1.0, 3), PARAM(FSets.F140Int1, 0, 4),
      PARAM(FSets.F141Real1, 0, 0.5), PARAM(FSets.SurfacePresAveraging, 0, 2), PARAM(FSets.BedSmoothOption, 0, 1),
      PARAM(FSets.BedSmoothCoef, 0, 0.5), PARAM(FSets.NoExtrapolationSweeps, 20, 10), PARAM(FSets.RegridInterpMethod, 2, 0),
      PARAM(FSets.ExtrapolationOption, 1, 2), PARAM(FSets.NewCellVelFactor, 0.2, 0.3), PARAM(FSets.NewCellKFactor, 1.0, 0.9),
      PARAM(FSets.NewCellEpsFactor, 1.0, 0.8), PARAM(FSets.MaxSurfaceSlope, -0.1, 0.5), PARAM(FSets.ViscVertFactor, 1.0, 2),
      PARAM(FSets.ViscHorizFactor, 1.0, 3), PARAM(FSets.F150Int1, 0, 1), PARAM(FSets.KappaConstFlag, 0, 2), PARAM(FSets.NoFlowLevels, 0, 2),
      PARAM(FSets.ResFieldFlag, 1, 0), PARAM(FSets.SurfaceSmoothingOption, 0, 2), PARAM(FSets.SurfaceSmoothingWeight, 0, 0.4),
      PARAM(PauseFlag, 0, 1), PARAM(FSets.VelocityCorrectionVariant, 0, 4), PARAM(FSets.FixedColumnSweeps, 1, 0), PARAM(FSets.DryLineVariant, 0, 1),
      PARAM(FSets.StandingColumnClip, 0, 1), PARAM(FSets.ColumnSettling, 1, 2), PARAM(FSets.CornerLevelRule, 0, 3),
      // Set by these data sets, defaulted with their own.
      FOREIGN(GSets.NoSizes, 1, 5), FOREIGN(FSets.SlopeCorrectionOption, 0, 1), FOREIGN(FSets.GravityOption, 0, 1),
      FOREIGN(FSets.InflowRoughness, 0, 0.05), FOREIGN(SchemeFlag[8], 0, 1), FOREIGN(SchemeFlag[9], 0, 1),
  };
  return table;
}

// Values of other groups that these data sets change; their own defaults
// are not set here, so each test starts from them.
void resetForeign() {
  // F 7 with the letter E and F 36 with 1 or 11 set these two to 1. A case such as
  // f36_18_sets_neither expects 0, and would see the 1 left by the case before it without this
  // reset.
  FSets.SlopeCorrectionOption = 0;
  FSets.GravityOption = 0;
  // F 16 stores its roughness here as well as in Roughness, so -3 from one case would otherwise
  // still be here in the next.
  FSets.InflowRoughness = 0;
  // F 63 1 sets elements 8 and 9. The whole array is cleared because the cases also check that a
  // neighbour, element 7, stays 0.
  for (int& s : SchemeFlag) s = 0;
  // Ending the string at its first character makes the name empty, so the temperature name
  // expected after FullFile has to come from that scan and not from an earlier test.
  QSets.ComponentName[0][0] = '\0';
}

// Fixture of the two table tests. It resets only the parameters of other groups, as the scan gives
// the F parameters their defaults itself; EmptyFileLeavesEveryDefault is the proof of that.
class FDataSets : public ::testing::Test {
 protected:
  void SetUp() override { resetForeign(); }
};

// Scans FullFile once and compares the whole table, including the rows of other groups. Since a
// single scan covers all the data sets, a handler that reads too few or too many values can also
// show up as a wrong value in the data set after it.
TEST_F(FDataSets, EachHandlerStoresItsValues) {
  CaseDir dir;  // F 27 writes a log line
  // Declared after dir, so it is destroyed before it. Keep this order in the other tests too.
  InDir in(dir);
  scanControlText(FullFile);
  // The comparison allows for rounding in the last digits only, so values such as 0.6 match their
  // literals, while integers and letters have to be exact.
  for (const Param& p : params()) EXPECT_DOUBLE_EQ(valueOf(p.ref), p.fileValue) << p.name;
  // Element 0 is skipped. F 7 takes up to eight characters after its number and stops after the
  // end of the line: here a blank, B, E, G and the newline make five, and the other three keep the
  // blanks of the default. The F 8 of the next line must not appear in them.
  EXPECT_EQ(std::string(FSets.RunOptions + 1, 8), " BEG\n   ");
  // The name is stored padded, and the trailing blanks are part of what is compared.
  EXPECT_STREQ(QSets.ComponentName[0], "Temperature        ");
  // Nothing is refused here although the helper is named for it: the scan has returned, and the
  // line in the log is the one that F 27 writes while its value is accepted.
  test::expectRefusalLog(dir, "Using SOU scheme for sediment calculations\n");
}

// Shows that a scan sets the defaults itself. FullFile is scanned first to move the parameters
// away from their defaults; F9Real1, for example, goes to 5 and must come back to 1. Without that
// first scan, a parameter that the scan forgets to default could pass just because no test had
// changed it yet. A few rows have the same number in both columns, such as F58Int2, and these
// cannot show it.
TEST_F(FDataSets, EmptyFileLeavesEveryDefault) {
  {
    // The directory is needed for the log line of F 27 only, so it ends with this block. The
    // second text has no data set that logs.
    CaseDir dir;
    InDir in(dir);
    scanControlText(FullFile);
  }
  scanControlText("no values given\n");
  for (const Param& p : params()) {
    // The second scan need not restore these, and SetUp reset them only before the first one.
    if (!p.ownDefault) continue;
    EXPECT_DOUBLE_EQ(valueOf(p.ref), p.defaultValue) << p.name;
  }
  // The table has rows for elements 3 and 4 only, so the whole array is checked here. FullFile put
  // 2.5 in element 3, which must be 0 again.
  for (int e = 0; e < CohesionTableSize; ++e) EXPECT_EQ(FSets.Cohesion[e], 0) << e;
  // Starts at element 0, unlike the check after FullFile. The letters BEG and the newline stored
  // by the first scan must have been overwritten with blanks.
  EXPECT_EQ(std::string(FSets.RunOptions, 20), std::string(20, ' '));
  EXPECT_EQ(std::string(FSets.RunChoice, 20), std::string(20, ' '));
}

// Accepted data sets: boundary values, values not tested, and what a data
// set does beside storing its values.
struct Accepted {
  // Used as the last part of the test's name, so it has to be unique in the suite and may hold
  // only letters, digits and underscores.
  const char* name;
  // Scanned as it stands. Where a text has two data sets, the second often shows that the first
  // stopped reading at the right place, or which of the two wins.
  const char* text;
  // Only the parameters listed are checked. The addresses are taken when the tests are registered,
  // and the values behind them are read after the scan.
  std::vector<std::pair<Ref, double>> expect;
};

// GoogleTest finds this overload by the namespace of Accepted, so it must stay beside the type.
// Without it, failure messages would show the bytes of the struct instead of the case name.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

// The cases run in one process and share the globals, so each needs the same reset as the table
// tests.
class AcceptedDataSets : public ::testing::TestWithParam<Accepted> {
 protected:
  void SetUp() override { resetForeign(); }
};

// The scan must return for these cases; an exit inside it would end the whole test program and not
// just the case. Parameters that the text does not name are expected at their defaults, as in
// f47_one_value, where the search radius stays 1e10.
TEST_P(AcceptedDataSets, StoreTheirValues) {
  scanControlText(GetParam().text);
  int n = 0;
  for (const auto& [ref, value] : GetParam().expect) EXPECT_DOUBLE_EQ(valueOf(ref), value) << "value " << n++;
}

// Some expected values are derived. F 65 raises its last two numbers to at least 2, so 0 and 1
// both become 2. F 101 with no interval above zero gives 1000000 in element 0. F 67 1 lifts the
// number of components to at least 1: 0 becomes 1, but 4 stays 4. F 86 0.02 also sets DryDepth, to
// 0.005, until a later F 94 replaces it. F 95 selects roughness layer option 2 unless F 92 has
// already chosen 1. F 64 stops the walk up for 12 and 100 but not for 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedDataSets,
    ::testing::Values(
        Accepted{"f1_letter_on_next_line", "F 1\n\n  D\n", {{&FSets.DebugLetter, 'D'}}},
        Accepted{"f7_letters_b_and_e", "F 7 BE\nF 20 3\n",
                 {{&FSets.SlopeCorrectionOption, 1}, {&FSets.SinkCellFix, 1}, {&FSets.F7OptionPG, 0}, {&FSets.NoRunRepetitions, 3}}},
        Accepted{"f7_other_letters_change_nothing", "F 7 NVXIAZCDJ\n",
                 {{&FSets.SlopeCorrectionOption, 0}, {&FSets.SinkCellFix, 0}, {&FSets.F7OptionPG, 0}}},
        Accepted{"f7_reads_eight_characters_only", "F 7 NNNNNNNF 20 4\n", {{&FSets.NoRunRepetitions, 4}}},
        Accepted{"f7_p_then_g", "F 7 PG\n", {{&FSets.F7OptionPG, 2}}},
        Accepted{"f9_bounds", "F 9 0.1\nF 8 0 F 12 5", {{&FSets.F9Real1, 0.1}, {&FSets.F8Real1, 0}, {&FSets.F12Real1, 5}}},
        Accepted{"f16_lowest_roughness", "F 16 -3\n", {{&Roughness, -3}, {&FSets.InflowRoughness, -3}}},
        Accepted{"f18_lowest_factor", "F 18 1e-4\n", {{&FSets.ConcBuoyancyFactor, 1e-4}}},
        Accepted{"f33_small_time_step", "F 33\n1e-12\n2\n", {{&TimeStep, 1e-12}, {&FSets.InnerIterMax, 2}}},
        Accepted{"f33_after_f17", "F 17 5 F 33 2 3\n", {{&TimeStep, 2}}},
        Accepted{"f36_11_sets_gravity_and_f157", "F 36 11\n", {{&FSets.GravityOption, 1}, {&FSets.VelocityCorrectionVariant, 30}}},
        Accepted{"f36_1_sets_gravity_only", "F 36 1\n", {{&FSets.GravityOption, 1}, {&FSets.VelocityCorrectionVariant, 0}}},
        Accepted{"f36_18_sets_neither", "F 36 18\n", {{&FSets.GravityOption, 0}, {&FSets.VelocityCorrectionVariant, 0}}},
        Accepted{"f157_after_f36", "F 36 11 F 157 2\n", {{&FSets.VelocityCorrectionVariant, 2}}},
        Accepted{"f41_then_f42", "F 41 2 F 42 -3\n", {{&FSets.FixedBedChoice, 42}, {&FSets.FixedBedLevel, -3}}},
        Accepted{"f42_then_f41", "F 42 -3 F 41 2\n", {{&FSets.FixedBedChoice, 41}, {&FSets.FixedBedDepth, 2}}},
        Accepted{"f47_one_value", "F 47 0.2\nF 48 5\n",
                 {{&FSets.GeoExactDistance, 0.2}, {&FSets.GeoSearchRadius, 1e10}, {&OutputOption, 5}}},
        Accepted{"f30_bounds", "F 30 0 6 0 6 0 6\n", {{&FSets.BedConcFlags[1], 6}, {&FSets.BedConcFlags[5], 6}}},
        Accepted{"f53_second_value_not_tested", "F 53 100 0 1 1\n", {{&FSets.F53Int2, 0}}},
        Accepted{"f58_five_values", "F 58 0 1 0 1 0.5\n", {{&FSets.SurfacePointMethod, 1}, {&FSets.F58Real5, 0.5},
                                                           {&FSets.F58Real6, 0}}},
        Accepted{"f63_sets_scheme_flags", "F 63 1\n", {{&SchemeFlag[8], 1}, {&SchemeFlag[9], 1}, {&SchemeFlag[7], 0}}},
        Accepted{"f63_2_leaves_scheme_flags", "F 63 2\n", {{&SchemeFlag[8], 0}}},
        Accepted{"f64_12_stops_walk_up", "F 64 12\n", {{&FSets.ColumnWalkUp, 0}}},
        Accepted{"f64_20_keeps_walk_up", "F 64 20\n", {{&FSets.ColumnWalkUp, 1}}},
        Accepted{"f64_100_stops_walk_up", "F 64 100\n", {{&FSets.ColumnWalkUp, 0}}},
        Accepted{"f65_raises_last_two", "F 65 1000 2000 2000 0 1\n",
                 {{&FSets.MaxCeller, 1000}, {&FSets.MaxNestBoundSurf, 2}, {&FSets.MaxConnSurfaces, 2}}},
        Accepted{"f65_three_values", "F 65 1000 2000 2000\nF 20 3\n",
                 {{&FSets.MaxPoints, 2000}, {&FSets.MaxNestBoundSurf, 10000}, {&FSets.MaxConnSurfaces, 1000}, {&FSets.NoRunRepetitions, 3}}},
        Accepted{"f67_then_f50", "F 67 1\nF 50 0\n", {{&FSets.NoComponents, 0}, {&FSets.TemperatureFlag, 1}}},
        Accepted{"f50_then_f67", "F 50 0\nF 67 1\n", {{&FSets.NoComponents, 1}}},
        Accepted{"f67_keeps_more_components", "F 50 4\nF 67 1\n", {{&FSets.NoComponents, 4}}},
        Accepted{"f80_sets_coriolis_flag", "F 80 -1.5e-4 0\n", {{&FSets.CoriolisParameter, -1.5e-4}, {&FSets.CoriolisFlag, 1}}},
        Accepted{"f86_sets_depths", "F 86 0.02\n", {{&DryDepth, 0.005}, {&OneCellDepth, 0.02}, {&FSets.MinWaterDepth, 0.02}}},
        Accepted{"f94_after_f86", "F 86 0.02\nF 94 0.003 0.01\n",
                 {{&DryDepth, 0.003}, {&OneCellDepth, 0.01}, {&FSets.MinWaterDepth, 0.01}}},
        Accepted{"f94_negative_dry_depth", "F 94 -5 0\n", {{&DryDepth, -5}, {&OneCellDepth, 0}}},
        Accepted{"f95_without_f92", "F 95 0 0\n", {{&FSets.RoughnessLayerOption, 2}}},
        Accepted{"f95_after_f92", "F 92 1\nF 95 0 0\n", {{&FSets.RoughnessLayerOption, 1}}},
        Accepted{"f101_no_interval", "F 101 0 0 0 0\n", {{&FSets.F101Intervals[0], 1000000}}},
        Accepted{"f101_smallest_interval", "F 101 50 20 0 30\n", {{&FSets.F101Intervals[0], 20}, {&FSets.F101Intervals[1], 50}}},
        Accepted{"f106_negative_magnitude", "F 106 -0.5\n", {{&FSets.ActiveLayerThickness, -0.5}}},
        Accepted{"f110_after_f60", "F 60 1 0\nF 110 0 1\n", {{&FSets.MaxProfileExponent, 0}, {&FSets.MinProfileFactor, 1}}},
        Accepted{"f112_upper_bound", "F 112 100\n", {{&FSets.InitialRegridFlag, 100}}},
        Accepted{"f113_keeps_input", "F 113 7\n", {{&FluxScheme, 7}, {&FSets.FluxSchemeInput, 7}}},
        Accepted{"f120_then_f15", "F 120 0\n", {{&FSets.WallLawType, 1000}}},
        Accepted{"f15_after_f120", "F 120 0\nF 15 5\n", {{&FSets.WallLawType, 5}}},
        Accepted{"f128_not_range_tested", "F 128 -1\n", {{&FSets.PressureAfterSurfaceOption, -1}}},
        Accepted{"f130_against_default_sizes", "F 130 2 300 2 300\n", {{&FSets.NestI2, 300}, {&FSets.NestJ2, 300}}},
        Accepted{"f131_sizes_1_and_20", "F 131 1 0 F 131 20 1.5\n", {{&FSets.Cohesion[1], 0}, {&FSets.Cohesion[20], 1.5}}},
        Accepted{"f134_bounds", "F 134 50\n", {{&FSets.NoBedLayers, 50}}},
        Accepted{"f134_lower_bound", "F 134 2\n", {{&FSets.NoBedLayers, 2}}},
        Accepted{"f144_coefficient_not_tested", "F 144 0 -4\n", {{&FSets.BedSmoothCoef, -4}}},
        Accepted{"f147_methods_not_tested", "F 147 0 -1 -1 0 0 0\n",
                 {{&FSets.NoExtrapolationSweeps, 0}, {&FSets.RegridInterpMethod, -1}, {&FSets.ExtrapolationOption, -1}}},
        Accepted{"f154_weight_not_tested", "F 154 0 -2\n", {{&FSets.SurfaceSmoothingWeight, -2}}}),
    [](const ::testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

// Refused data sets: the log text and the exit code.
struct Refused {
  // Also names the case's working directory, so it must be fit for a path as well as for a test
  // name.
  const char* name;
  const char* text;
  // Written as the program passes it to exit, here -1; the test reduces it to what the system
  // reports.
  int code;
  // Expected log text. It tells apart refusals that share the exit code, such as the index and the
  // negative value of F 131.
  const char* log;
};

// Prints the case name in failure messages, as the overload for Accepted does.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

// Has no SetUp, unlike the accepted cases: the scan runs in a child process, and what it changes
// in the globals is lost when that process ends.
class RefusedDataSets : public ::testing::TestWithParam<Refused> {};

// A refusal ends the process, so it is run as a death test. The child shares no memory with this
// process afterwards, and the log file is what carries its message back.
TEST_P(RefusedDataSets, LogAndExit) {
  const Refused& c = GetParam();
  // Each case gets a directory name of its own, for instance fsets-f8_above_one, which keeps the
  // logs of the cases apart.
  CaseDir dir(std::string("fsets-") + c.name);
  // Must stand before EXPECT_EXIT, so that it is in force in the child when the scan writes its
  // log.
  InDir in(dir);
  // An exit status keeps only the low eight bits, so -1 arrives as 255 and the expected code is
  // cut in the same way. A scan that accepts the text returns instead of exiting, and the check
  // then fails.
  EXPECT_EXIT(scanControlText(c.text), ::testing::ExitedWithCode(c.code & 0xff), "");
  // Runs in the parent, after the child has ended and its log is complete.
  test::expectRefusalLog(dir, c.log);
}

// Shared by two refused cases and by the engine run below, so a change of the message is made in
// one place.
const char* const F7Text = "Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set\n";

// Several cases sit just past a limit that an accepted case meets: F 130 takes 300 but not 301, F
// 134 takes 2 and 50 but not 1 and 51. Values may stand on following lines, so a missing one is
// noticed when the next F is met where a number is due: F 159 with four values runs into F 140. In
// f7_letter_f, the F of F 8 stands on the same line and is read as one of the letters of F 7. The
// step 1e-12 is refused by F 17 although F 33 accepts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDataSets,
    ::testing::Values(
        Refused{"f7_letter_s", "F 7 NS\n", -1, F7Text},
        Refused{"f7_letter_f", "F 7 F 8 0.5\n", -1, F7Text},
        Refused{"f8_above_one", "F 8 1.01\n", -1, "Error for F 8 in control"},
        Refused{"f9_below", "F 9 0.09\n", -1, "Error for F 9 in control"},
        Refused{"f10_letter_x", "F 10 X\n", -1, "Error for F 10 in control"},
        Refused{"f11_light_grains", "F 11 0.9 0.05\n", -1, "Error for F 11 in control"},
        Refused{"f11_shields_above_one", "F 11 2.65 1.5\n", -1, "Error for F 11 in control"},
        Refused{"f12_zero", "F 12 0\n", -1, "Error for F 12 in control"},
        // A range end beyond the largest int is still an end.
        Refused{"f14_above_5e10", "F 14 6e10\n", -1, "Error for F 14 in control"},
        Refused{"f16_below", "F 16 -3.5\n", -1, "Error for F 16 in control"},
        Refused{"f17_tiny_step", "F 17 1e-12\n", -1, "Error for F 17 in control"},
        Refused{"f17_not_a_number", "F 17 nan\n", -1, "Error for F 17 in control: value 1, \"nan\", is not a finite number"},
        Refused{"f18_unread_tests_default", "F 18 x\n", -1, "Error for F 18 in control: value 1, \"x\", is not a number"},
        Refused{"f25_integer_above", "F 25 0.35 2 0.5 0.8 8\n", -1, "Error for F 25 in control"},
        Refused{"f30_third_value", "F 30 1 2 7 0 0 0\n", -1, "Error for F 30 in control"},
        Refused{"f33_one_number", "F 33 0.5\n", -1, "Two numbers are required on F 33 data set\n"},
        Refused{"f33_negative_iterations", "F 33 0.5 -1\n", -1, "Error for F 33 in control"},
        Refused{"f33_step_below", "F 33 1e-21 2\n", -1, "Error for F 33 in control"},
        Refused{"f36_above", "F 36 201\n", -1, "Error for F 36 in control"},
        Refused{"f37_above", "F 37 4\n", -1, "Error for F 37 in control"},
        Refused{"f47_negative", "F 47 -0.1 5\n", -1, "Error for F 47 in control"},
        Refused{"f50_above", "F 50 11\n", -1, "Error for F 50 in control"},
        Refused{"f51_magnitude", "F 51 -2.5\n", -1, "Error for F 51 in control"},
        // Above the Earth's 2 Omega, 1.4584e-4 1/s.
        Refused{"f51_above_the_poles", "F 51 2e-4\n", -1, "Error for F 51 in control"},
        Refused{"f80_damping_above_half", "F 80 0 0.6\n", -1, "Error for F 80 in control"},
        // A solid fraction is above 0 (a volume is divided by it) and at most 1.
        Refused{"f26_no_solid", "F 26 0\n", -1, "Error for F 26 in control"},
        Refused{"f26_above_one", "F 26 1.5\n", -1, "Error for F 26 in control"},
        Refused{"f21_above_two", "F 21 5\n", -1, "Error for F 21 in control"},
        Refused{"f52_two_numbers", "F 52 1 0.5\nF 20 2\n", -1, "Error for F 52 in control"},
        Refused{"f52_no_speed", "F 52 0 1 0\n", -1, "Error for F 52 in control"},
        Refused{"f52_directions", "F 52 1 1.5 -0.6\n", -1, "Error for F 52 in control"},
        Refused{"f53_third_value", "F 53 100 100 0 1\n", -1, "Error for F 53 in control"},
        // Codes inside the range with no wall law would leave the walls frictionless.
        Refused{"f15_code_without_law", "F 15 20\n", -1, "Error for F 15 in control"},
        Refused{"f15_code_between_laws", "F 15 3\n", -1, "Error for F 15 in control"},
        Refused{"f58_int_above_one", "F 58 2\n", -1, "Error for F 58 in control"},
        Refused{"f58_fourth_double", "F 58 0 0 0 1 0 0 0 -0.001\n", -1, "Error for F 58 in control"},
        Refused{"f62_two", "F 62 2\n", -1, "Error for F 62 in control"},
        Refused{"f64_above", "F 64 501\n", -1, "Error for F 64 in control"},
        Refused{"f65_too_low", "F 65 1000 2000 5 10 10\n", -1, "Error for F 65 in control: too low numbers"},
        Refused{"f65_no_cells", "F 65 0 2000 2000 10 10\n", -1, "Error for F 65 in control: too low numbers"},
        Refused{"f69_six_values", "F 69 0 0 0 0 0 0\n", -1, "Error for F 69 in control"},
        // A W option outside 0 to 5 would skip the W equation and leave W unsolved.
        Refused{"f69_w_option_negative", "F 69 0 0 0 -1 0 0 0\n", -1, "Error for F 69 in control"},
        Refused{"f69_w_option_six", "F 69 0 0 0 6 0 0 0\n", -1, "Error for F 69 in control"},
        Refused{"f70_no_value", "F 70 x\n", -1, "Error for F 70 in control: value 1, \"x\", is not a number"},
        Refused{"f75_warm", "F 75 41\n", -1, "Error for F 75 in control"},
        Refused{"f79_too_many_sizes", "F 79 0 51\n", -1, "Error for F 79 in control"},
        Refused{"f82_positive_exponent", "F 82 0.1 10 -1.5 3.33\n", -1, "Error for F 82 in control"},
        Refused{"f83_three_values", "F 83 1 2 3\n", -1, "Error for F 83 in control"},
        Refused{"f86_deep", "F 86 10.5\n", -1, "Error for F 86 in control"},
        Refused{"f99_zero", "F 99 0\n", -1, "Error for F 99 in control"},
        Refused{"f101_three_values", "F 101 1 2 3\n", -1, "Error for F 101 in control"},
        Refused{"f106_zero", "F 106 0\n", -1, "Error for F 106 in control"},
        Refused{"f109_factor_above", "F 109 1 1 1.1\n", -1, "Error for F 109 in control"},
        Refused{"f110_without_f60", "F 110 1 0.5\n", -1, "Error for F 110 in control: F 110 sets the limits of the concentration profile factor of F 60 1, and needs F 60 1 on a line before it (F 60 is 0 here)"},
        Refused{"f110_after_f60_0", "F 60 0 0\nF 110 1 0.5\n", -1, "Error for F 110 in control: F 110 sets the limits of the concentration profile factor of F 60 1, and needs F 60 1 on a line before it (F 60 is 0 here)"},
        Refused{"f111_two", "F 111 2\n", -1, "Error for F 111 in control"},
        Refused{"f112_above", "F 112 101\n", -1, "Error for F 112 in control"},
        Refused{"f128_letter", "F 128 x\n", -1, "Error for F 128 in control: value 1, \"x\", is not a number"},
        Refused{"f130_first_line", "F 130 1 10 2 10\n", -1, "Error for F 130 in control"},
        Refused{"f130_reversed", "F 130 10 5 2 10\n", -1, "Error for F 130 in control"},
        Refused{"f130_beyond_grid", "F 130 2 10 2 301\n", -1, "Error for F 130 in control"},
        Refused{"f131_index_21", "F 131 21 1\n", -1, "Error for F 131 in control - index\n"},
        Refused{"f131_index_0", "F 131 0 1\n", -1, "Error for F 131 in control - index\n"},
        Refused{"f131_negative", "F 131 3 -0.1\n", -1, "Error for F 131 in control - negative cohesion\n"},
        Refused{"f132_negative", "F 132 -1\n", -1, "Error for F 132 in control - negative value\n"},
        Refused{"f134_one", "F 134 1\n", -1, "Error for F 134 in control\n"},
        Refused{"f134_51", "F 134 51\n", -1, "Error for F 134 in control\n"},
        Refused{"f139_first", "F 139 -1 1\n", -1, "Error for F 139 in control, 1st. parameter\n"},
        Refused{"f139_one_value", "F 139 0.5\nF 140 1\n", -1, "Error for F 139 in control, 2nd. parameter\n"},
        Refused{"f147_negative_sweeps", "F 147 -1 2 1 0.2 1 1\n", -1, "Error for F 147 in control\n"},
        Refused{"f148_default_slope", "F 148 x\n", -1, "Error for F 148 in control: value 1, \"x\", is not a number\n"},
        Refused{"f152_above", "F 152 11\n", -1, "Error for F 152 in control\n"},
        Refused{"f159_four_values", "F 159 1 0 0 1\nF 140 1\n", -1,
                "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// Repeats the F 7 refusal through the whole engine with a control file on disk, where the cases
// above call only the scan.
TEST(FDataSetsRun, F7RefusalEndsTheProgramWithMinusOne) {
  CaseDir dir;
  dir.write("control", "F 2 M\nF 7 NS\n");
  auto run = test::runEngine(dir);
  // Compared with -1 itself, not with 255 as in the death test above.
  EXPECT_EQ(run.exitCode, -1);
  std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find(F7Text), std::string::npos);
  // No result file may exist, which shows that the refusal came before any result was written.
  EXPECT_FALSE(dir.exists("result"));
}

// The counterpart of the refusal: F 27 3 writes its line to the log, and the engine must carry on
// past the control file.
TEST(FDataSetsRun, WarningDataSetLetsTheRunGoOn) {
  CaseDir dir;
  dir.write("control", "F 2 H\nF 27 3\n");
  auto run = test::runEngine(dir);
  // This run is expected to end with 1, which differs from the -1 of a refusal.
  EXPECT_EQ(run.exitCode, 1);
  std::string log = dir.read("rezizo.mpi1");
  // Searched for within the log, because a whole run can write other lines there too.
  EXPECT_NE(log.find("Using SOU scheme for sediment calculations\n"), std::string::npos);
  // A file left by the engine, taken as the sign that the run went on after the warning.
  EXPECT_TRUE(dir.exists("unstruc"));
}

}  // namespace
}  // namespace quelm::test
