/*
 * Tests the readers of the side files that give values per grid line crossing: koordina, koomin or
 * koomink, bedrough and bedangle. The fixture builds a small regular grid in the global arrays; a
 * test then usually writes a few lines of text into its own working directory, calls one reader
 * and compares the arrays, the status text and the log. Control values that must be known before
 * the arrays are made go through a second call of makeGrid, which starts again from the defaults.
 * Input that ends the process is tested in a child process, so there only the exit code and the
 * log file on disk can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "control/control.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// A 4 x 3 grid of lines 10 m apart in x and 5 m in y, bed at 1 m, in a
// working directory of its own. `configure` sets control values before the
// arrays are made.
class GridSideFiles : public ::testing::Test {
 protected:
  // An empty name takes the default CaseDir, any other name is handed on to it; the death test
  // fixture below uses the second form.
  explicit GridSideFiles(const std::string& fixedDir = "")
      : dir_(fixedDir.empty() ? std::make_unique<CaseDir>() : std::make_unique<CaseDir>(fixedDir)), in_(*dir_) {}

  // A test that needs other control values calls makeGrid again in its body. That throws away this
  // first grid, so the test must make its own changes to the arrays after the second call.
  void SetUp() override { makeGrid([] {}); }
  // The arrays and flags are globals that outlive a test. MpiBlock and KoosurfFlag decide which
  // koordina file is read, so a value left behind would send a later test to another file name.
  void TearDown() override {
    resetArrayPointers();
    MpiBlock = 0;
    KoosurfFlag = 0;
  }

  template <class F>
  void makeGrid(F configure) {
    dir_->write("rezizo.mpi1", "");
    // The defaults come first because they would overwrite the sizes set below; configure runs
    // after the sizes and can therefore replace both.
    setControlDefaults();
    GSets.NoGridI = 4;
    GSets.NoGridJ = 3;
    GSets.NoGridK = 3;
    FSets.MaxCeller = 50;
    FSets.MaxFlater = 200;
    FSets.MaxPoints = 100;
    configure();
    resetArrayPointers();
    // A failed ASSERT leaves only makeGrid. Called from SetUp it keeps the test body from running,
    // but after a call from a test body the test goes on, with arrays that may not exist.
    ASSERT_EQ(allocateStructuredArrays(), 0);
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
        GridX[i][j] = 10.0 * i;
        GridY[i][j] = 5.0 * j;
        GridZ[i][j][1] = 1.0;
      }
    // The extent is the position of the last border crossing, x = 50 and y = 20. readKoomin
    // depends on it: with a large negative extent it refuses even a line whose position is right.
    UnstrucExtentX = 10.0 * (GSets.NoGridI + 1);
    UnstrucExtentY = 5.0 * (GSets.NoGridJ + 1);
    // Empties the log again after the allocation, so that a test can compare the whole log with
    // the words of its reader alone.
    dir_->write("rezizo.mpi1", "");
  }

  // Read from disk at each call, so it also shows what the child process of a death test has
  // written.
  std::string log() const { return dir_->read("rezizo.mpi1"); }
  double nonErodible(int i, int j) { return Grid2D[grid2d::nonErodibleLevel][i][j]; }

  // Must stay declared before in_: members are built in this order and in_ is made from *dir_.
  // They are destroyed in reverse, so the directory object also outlives in_.
  std::unique_ptr<CaseDir> dir_;
  InDir in_;
};

// Indices up to one line beyond the grid, 5 and 4 here, are stored; a larger one is passed over
// without ending the read. The last line sits exactly on the limits of the level check, which are
// inclusive: 1e6 is stored here, while 1000000.5 ends the process in the damaged line tests.
TEST_F(GridSideFiles, KoordinaSetsPositionsAndLevelsOfTheCrossingsInRange) {
  dir_->write("koordina",
              "2 1 21.5 6.5 0.4 3.2\n"
              "5 4 55.0 22.0 0.7 3.3\n"   // NoGridI + 1, NoGridJ + 1: accepted
              "6 1 66.0 1.0 9.0 9.0\n"    // NoGridI + 2: skipped
              "3 2 31.0 11.0 0.5 3.4\n"
              "4 3 6500000.0 -600000.0 -1e6 1e6\n");  // geo-referenced, levels at the plausible bound
  readKoordina();

  EXPECT_EQ(GridX[2][1], 21.5);
  EXPECT_EQ(GridY[2][1], 6.5);
  // The bed level goes into layer 1 and into the table of initial bed levels, the water level into
  // the layers NoGridK and NoGridK + 1, which are 3 and 4 here.
  EXPECT_EQ(GridZ[2][1][1], 0.4);
  EXPECT_EQ(GridZ[2][1][GSets.NoGridK], 3.2);
  EXPECT_EQ(GridZ[2][1][GSets.NoGridK + 1], 3.2);
  EXPECT_EQ(Grid2D[grid2d::initialBedLevel][2][1], 0.4);
  EXPECT_EQ(GridZ[5][4][1], 0.7);
  EXPECT_EQ(GridX[3][2], 31.0) << "lines after skipped ones are read";
  EXPECT_EQ(GridX[4][3], 6500000.0);
  EXPECT_EQ(GridZ[4][3][1], -1e6);
  EXPECT_EQ(GridZ[4][3][GSets.NoGridK], 1e6);
  EXPECT_EQ(GridZ[1][1][1], 1.0);
  // Searched for rather than compared with the whole log, because this file also leaves out four
  // of the six crossings that the reader expects, and that gives a warning of its own.
  EXPECT_NE(log().find("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n"
                       "you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n"
                       "correct initially.\n\n\n"),
            std::string::npos);
}

// The expected count follows from the range 1..3 by 1..2: six crossings, of which the file names
// (2,1), so five are missing and the first of them is (1,1).
TEST_F(GridSideFiles, KoordinaWarningOnlyWithoutF112AndMissingFileOnlySetsTheStatus) {
  FSets.InitialRegridFlag = 1;
  dir_->write("koordina", "2 1 21.5 6.5 0.4 3.2\n");
  readKoordina();
  // The crossings the file leaves out are named; F 112 is not.
  EXPECT_EQ(log(),
            "Warning: the koordina file gives no levels for 5 of the 6 grid line crossings 1..3, 1..2, the first "
            "(1,1): they keep theirs (bed 1 m, water 0 m there)\n");

  // The common koordina file still exists at this point, so the status text shows that block mode
  // does not fall back on it.
  MpiBlock = 2;
  readKoordina();
  EXPECT_EQ(std::string(StatusText), "have not used koordina.mpi2 file ");
  dir_->write("koordina.mpi2", "2 1 1.0 2.0 3.0 4.0\n");
  readKoordina();
  EXPECT_EQ(GridX[2][1], 1.0) << "block mode reads the per-process name";
  // MpiBlock is still 2, so this flag wins over block mode. The position returns from 1.0 to 21.5,
  // which proves that the common file was read again.
  KoosurfFlag = 1;
  readKoordina();
  EXPECT_EQ(GridX[2][1], 21.5) << "letter A reads the common name";
}

// The level 0.25 lies below the bed at 1 m and is stored as given; 1.5 lies above it and is cut to
// 1.0. Missing crossings are counted over 1..4 by 1..3, a wider range than for koordina: 12 less
// the 2 given leaves 10.
TEST_F(GridSideFiles, KoominLevelAboveTheBedIsLoweredWithAWarning) {
  dir_->write("koomin",
              "2 1 20.0 5.0 0.25\n"
              "3 2 30.0 10.0 1.5\n");
  EXPECT_EQ(readKoomin(), 0);
  EXPECT_EQ(nonErodible(2, 1), 0.25);
  EXPECT_EQ(nonErodible(3, 2), 1.0);
  EXPECT_EQ(log(),
            "Warning, koomin levels above koordina levels at grid line intersection (3,2).\n"
            "Lowering koomin level from 1.500000 m. to 1.000000 m. at this point.\n"
            "Warning: the koomin file gives no non-erodible level for 10 of the 12 grid line crossings 1..4, 1..3, "
            "the first (1,1): they keep theirs (0 m there)\n");
  EXPECT_EQ(nonErodible(1, 1), 0.0) << "crossings no line names keep their level";
}

// With this flag at 1 the level of 1.5 is kept above the bed. The first warning line is still
// written, but the line about lowering is not.
TEST_F(GridSideFiles, KoominLevelAboveTheBedStaysWithF249) {
  FSets.NonErodibleLevelLowered = 1;
  dir_->write("koomin", "3 2 30.0 10.0 1.5\n");
  EXPECT_EQ(readKoomin(), 0);
  EXPECT_EQ(nonErodible(3, 2), 1.5);
  EXPECT_EQ(log(), "Warning, koomin levels above koordina levels at grid line intersection (3,2).\n"
                   "Warning: the koomin file gives no non-erodible level for 11 of the 12 grid line crossings 1..4, "
                   "1..3, the first (1,1): they keep theirs (0 m there)\n");
}

// The two files give different levels for the same crossing. The koomin value would be stored as
// 0.1, so the result of 1.0, which is 1.5 cut to the bed, can only come from koomink.
TEST_F(GridSideFiles, KoominkIsReadInsteadOfKoominWithItsOwnWords) {
  makeGrid([] { FSets.YieldBlockOption = 1; });
  dir_->write("koomink", "2 2 20.0 10.0 1.5 7.0\n");
  dir_->write("koomin", "2 2 20.0 10.0 0.1\n");
  EXPECT_EQ(readKoomin(), 0);
  EXPECT_EQ(nonErodible(2, 2), 1.0);
  // This level ends up 0.1 m above the bed at 1 m; the 7.0 in the last column of the file is not
  // what is stored.
  EXPECT_DOUBLE_EQ(Grid2D[grid2d::interfaceLevel][2][2], 1.1);
  EXPECT_EQ(log(),
            "Warning, koomink levels above koordina levels at grid line intersection (2,2).\n"
            "Lowering koomink level from 1.500000 m. to 1.000000 m. at this point.\n"
            "Warning: the koomink file gives no non-erodible level for 11 of the 12 grid line crossings 1..4, 1..3, "
            "the first (1,1): they keep theirs (0 m there)\n");
}

TEST_F(GridSideFiles, KoominPointOffItsCrossingEndsTheLoadWithMinus58) {
  dir_->write("koomin",
              "2 1 20.0 5.0 0.25\n"
              "3 2 30.001 10.0 0.5\n"
              "4 3 40.0 15.0 0.5\n");
  EXPECT_EQ(readKoomin(), -58);
  EXPECT_EQ(nonErodible(2, 1), 0.25) << "the lines before stay applied";
  EXPECT_EQ(nonErodible(4, 3), 0.0);
  EXPECT_EQ(log(),
            "Error in koomin file for point (3,2)\n"
            "X-values: grid: 30.000000, koomin: 30.001000\n"
            "Y-values: grid: 10.000000, koomin: 10.000000\n"
            "The point is on line 2 of the koomin file\n");
}

// The same line is accepted in the first koomin test, so the extent alone makes it fail here.
TEST_F(GridSideFiles, KoominWithoutPlacedCrossingsFailsAtTheFirstLine) {
  UnstrucExtentX = UnstrucExtentY = -2e20;
  dir_->write("koomin", "2 1 20.0 5.0 0.25\n");
  EXPECT_EQ(readKoomin(), -58);
}

// A fixed level above the bed would leave the bed below its own floor: the
// bed is taken there, and the log says so.
TEST_F(GridSideFiles, WithoutKoominTheFixedBedRuleSetsEveryCrossing) {
  // Without a file the level follows from FixedBedChoice and the bed at 1 m. Choice 0 gives -9
  // whatever the other two values are, choice 41 subtracts FixedBedDepth, 1 - 1.5 = -0.5, and
  // choice 42 takes FixedBedLevel itself, -3, but no higher than the bed, so 5 becomes 1.
  struct Case {
    int choice;
    double level;     // F 42
    double expected;  // below a bed at 1 m
  } cases[] = {{0, -3.0, -9.0}, {41, -3.0, -0.5}, {42, -3.0, -3.0}, {42, 5.0, 1.0}};
  for (const Case& c : cases) {
    FSets.FixedBedChoice = c.choice;
    FSets.FixedBedDepth = 1.5;
    FSets.FixedBedLevel = c.level;
    EXPECT_EQ(readKoomin(), 0);
    // The log is not emptied between the passes, so the one case with a level above the bed has to
    // stay last; placed earlier, its warning would still be found in the passes after it.
    EXPECT_EQ(log().find("the non-erodible level of F 42 (5 m) lies above the bed at") != std::string::npos,
              c.level > 1.0);
    EXPECT_EQ(std::string(StatusText), "Have not used koomin file");
    EXPECT_EQ(nonErodible(1, 1), c.expected) << c.choice;
    EXPECT_EQ(nonErodible(GSets.NoGridI, GSets.NoGridJ), c.expected) << c.choice;
    // The border lines are not filled and keep their zero.
    EXPECT_EQ(nonErodible(0, 1), 0.0);
    EXPECT_EQ(nonErodible(GSets.NoGridI + 1, 1), 0.0);
  }
}

// A negative F 16 value means that ks is computed as (26 / Strickler)^6: 50 gives about 0.0198 and
// 26 gives exactly 1. Zero becomes 1e-5, and a positive value is used as it is, whatever the
// Strickler value.
TEST_F(GridSideFiles, DefaultRoughnessComesFromF16OrTheStricklerValue) {
  struct Case {
    double f16, strickler, ks;
  } cases[] = {{-2.0, 50.0, std::pow(26.0 / 50.0, 6)}, {0.0, 50.0, 1e-5}, {0.05, 50.0, 0.05}, {-1.0, 26.0, 1.0}};
  for (const Case& c : cases) {
    // Has to be set in every pass, because the reader writes the ks it has chosen back into
    // Roughness.
    Roughness = c.f16;
    WSets.StricklerCoef = c.strickler;
    readBedRoughness();
    EXPECT_DOUBLE_EQ(Roughness, c.ks) << c.f16 << " " << c.strickler;
    EXPECT_DOUBLE_EQ(GridRoughness[2][2], c.ks);
    EXPECT_DOUBLE_EQ(GridRoughness[GSets.NoGridI][GSets.NoGridJ], c.ks);
    // The default is not written on line i = 1, although it reaches the last lines NoGridI and
    // NoGridJ.
    EXPECT_EQ(GridRoughness[1][2], 0.0);
  }
  // Pins the formula to a number, as the table above computes its expected value with the same
  // expression.
  EXPECT_NEAR(std::pow(26.0 / 50.0, 6), 0.0198, 1e-4);
  EXPECT_EQ(std::string(StatusText), "have not used bedrough file ");
}

// Only i 1..3 and j 1..2 take a value. Lines for i = 0 and i = 4 are inside the tables and are
// skipped, whereas an index beyond 5 ends the process in the damaged line tests. Skipped and blank
// lines do not count, so two points are read and four of six are missing.
TEST_F(GridSideFiles, BedroughSetsInteriorCrossingsAndCountsThem) {
  dir_->write("bedrough",
              "B 2 1 0.3\n"
              "B 4 2 0.7\n"  // i = NoGridI: skipped
              "\n"
              "B 3 2 0.4\n"
              "B 0 2 0.9\n");  // i = 0: skipped
  readBedRoughness();
  EXPECT_EQ(GridRoughness[2][1], 0.3);
  EXPECT_EQ(GridRoughness[3][2], 0.4);
  // The skipped line has not put its 0.7 here: the crossing keeps the default that the untouched
  // control values give.
  EXPECT_DOUBLE_EQ(GridRoughness[4][2], std::pow(26.0 / 50.0, 6));
  EXPECT_EQ(GridRoughness[1][1], 0.0);
  EXPECT_EQ(log(),
            "Warning: the bedrough file gives no roughness for 4 of the 6 grid line crossings 1..3, 1..2, the first "
            "(1,1): they keep theirs (ks = 0.0197706 m there)\n"
            "Have read 2 roughness points from bedrough file\n");
}

// The child process of a death test writes the log and the parent reads it afterwards. With a
// fixed name both use the same directory, even when the child starts the test afresh.
class GridSideFilesDeath : public GridSideFiles {
 protected:
  GridSideFilesDeath() : GridSideFiles("grid-side-files-death") {}
};

// Without F 90 1 a missing bedrough file only sets the status text; with it the file is required.
// An exit code keeps only its low eight bits, so -5 arrives as 251, hence the mask.
TEST_F(GridSideFilesDeath, MissingBedroughWithF90EndsWithMinus5) {
  FSets.RoughnessOption = 1;
  EXPECT_EXIT(readBedRoughness(), ::testing::ExitedWithCode(-5 & 0xff), "");
  EXPECT_EQ(log(), "Error: bedrough file not found when using F 90 1\n\n");
}

// A side file with a line that cannot be read whole: the crossings after it
// would keep their earlier values, so the process ends instead.
struct DamagedLine {
  // Becomes the last part of the test name, so it must be unique among the rows and made of
  // characters that gtest accepts in a name.
  const char* name;
  // Names the file to write and also selects the reader to call; a name that the test below does
  // not know would call none, and the row would fail.
  const char* file;
  const char* text;
  // Any part of the expected log is enough, since it is searched for; one bedangle row gives only
  // the beginning of its message.
  const char* logLine;
};

class GridSideFilesDamaged : public GridSideFilesDeath, public ::testing::WithParamInterface<DamagedLine> {};

TEST_P(GridSideFilesDamaged, EndTheProcessWithMinus3) {
  const DamagedLine& c = GetParam();
  // The bedangle rows need the flag set before the arrays are made, as in the bedangle tests
  // below, so the grid is built again for them.
  if (std::string(c.file) == "bedangle") makeGrid([] { BedAngleFileFlag = 1; });
  dir_->write(c.file, c.text);
  const std::string file = c.file;
  // A reader that returns normally lets the block run to its end, which gtest reports as a failure
  // to die. The koomink row runs without YieldBlockOption, so readKoomin must choose that file
  // because it exists.
  EXPECT_EXIT(
      {
        if (file == "koordina") readKoordina();
        if (file == "koomin" || file == "koomink") readKoomin();
        if (file == "bedrough") readBedRoughness();
        if (file == "bedangle") readBedAngle();
      },
      ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find(c.logLine), std::string::npos) << log();
}

// Lines are numbered from 1 and judged one at a time. In KoominShortThenLongLine the lines hold 4
// and 6 values, ten together, which would pass as two records of 5 if values were read across line
// ends. An index beyond the grid is an error in koomin and bedrough, but in koordina only if
// negative or above 1000000. BedroughTwice must name both the repeated line and the first one. An
// angle a1 of 0 is refused, as its cotangent has no finite value.
INSTANTIATE_TEST_SUITE_P(
    Lines, GridSideFilesDamaged,
    ::testing::Values(
        DamagedLine{"KoordinaCutInsideALine", "koordina", "2 1 21.5 6.5 0.4 3.2\n3 2 31.0 11",
                    "Error in koordina file, line 2: the line holds 4 values where 6 (i j x y bed water) are read\n"},
        DamagedLine{"KoordinaNan", "koordina", "2 1 nan 6.5 0.4 3.2\n",
                    "Error in koordina file, line 1: x: nan is not a finite number\n"},
        DamagedLine{"KoordinaNegativeIndex", "koordina", "2 1 21.5 6.5 0.4 3.2\n-1 1 1.0 1.0 9.0 9.0\n",
                    "Error in koordina file, line 2: i: -1 lies outside 0..1000000\n"},
        DamagedLine{"KoordinaBinaryByte", "koordina", "2 1 21.5 6.5 0.4 3.2\n3 1 31.0 6.5\x01 0.4 3.2\n",
                    "Error in koordina file, line 2: the line holds a byte that is not text (1)\n"},
        DamagedLine{"KoordinaTextLineAtTheEnd", "koordina", "2 1 21.5 6.5 0.4 3.2\nend of survey\n",
                    "Error in koordina file, line 2: the line holds 3 values where 6 (i j x y bed water) are read\n"},
        DamagedLine{"KoordinaEmpty", "koordina", "\n\n",
                    "Error in koordina file: the file holds no record: give its lines, or remove the file\n"},
        DamagedLine{"KoordinaLongLine", "koordina", "2 1 21.5 6.5 0.4 3.2\n3 1 31.0 6.5 0.4 3.2000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\n",
                    "Error in koordina file, line 2: the line is longer than 1000 characters\n"},
        DamagedLine{"KoominTextInsideTheFile", "koomin", "1 1 10.0 5.0 0.5\n1 2 10.0 x 0.5\n1 3 10.0 15.0 0.5\n",
                    "Error in koomin file, line 2: y: 'x' is not a number\n"},
        DamagedLine{"KoominShortThenLongLine", "koomin", "1 1 10.0 5.0\n1 2 10.0 10.0 0.5 7\n",
                    "Error in koomin file, line 1: the line holds 4 values where 5 (i j x y level) are read\n"},
        DamagedLine{"KoominPointOutsideTheTables", "koomin", "6 1 60.0 5.0 0.2\n",
                    "Error in koomin file, line 1: i: 6 lies outside 0..5\n"},
        DamagedLine{"KoominNegativeIndex", "koomin", "1 -1 10.0 -5.0 0.2\n",
                    "Error in koomin file, line 1: j: -1 lies outside 0..4\n"},
        DamagedLine{"KoominkInfinite", "koomink", "1 1 10.0 5.0 inf 0.0\n",
                    "Error in koomink file, line 1: the non-erodible level: inf is not a finite number\n"},
        DamagedLine{"BedroughLineWithoutItsValue", "bedrough", "B 2 1 0.3\nB 1 1\nB 3 2 0.4\n",
                    "Error in bedrough file, line 2: the line holds 3 values where 4 (B i j ks) are read\n"},
        DamagedLine{"BedroughTextLine", "bedrough", "B 2 1 0.3\nroughness of the reach\n",
                    "Error in bedrough file, line 2: a line must begin with the letter B, not 'roughness'\n"},
        DamagedLine{"BedroughOutsideTheGrid", "bedrough", "B 2 1 0.3\nB 9 9 0.3\n",
                    "Error in bedrough file, line 2: i: 9 lies outside 0..5\n"},
        DamagedLine{"BedroughZero", "bedrough", "B 2 1 0\n",
                    "Error in bedrough file, line 1: the roughness ks (m): 0 lies outside 1e-05..10\n"},
        DamagedLine{"BedroughNegative", "bedrough", "B 2 1 -0.5\n",
                    "Error in bedrough file, line 1: the roughness ks (m): -0.5 lies outside 1e-05..10\n"},
        DamagedLine{"BedroughHuge", "bedrough", "B 2 1 1e9\n",
                    "Error in bedrough file, line 1: the roughness ks (m): 1e9 lies outside 1e-05..10\n"},
        DamagedLine{"BedroughTwice", "bedrough", "B 2 1 0.3\nB 3 2 0.4\nB 2 1 0.5\n",
                    "Error in bedrough file, line 3: point (2,1) was given on line 1 already\n"},
        DamagedLine{"BedangleCutAtTheEnd", "bedangle", "3 2 45.0 30.0 0.5\n",
                    "Error in bedangle file, line 1: the line holds 5 values where 6 (i j a1 a2 f a4) are read\n"},
        DamagedLine{"BedangleShortThenLong", "bedangle", "3 2 45.0 30.0 0.5\n2 2 45.0 30.0 0.5 20.0 3 2\n",
                    "Error in bedangle file, line 1: the line holds 5 values"},
        DamagedLine{"BedangleZeroAngle", "bedangle", "3 2 0 30.0 0.5 20.0\n",
                    "Error in bedangle file, line 1: angle a1: 0 lies outside 0..90 degrees\n"},
        DamagedLine{"BedangleNegativeAngle", "bedangle", "3 2 45 -30 0.5 20.0\n",
                    "Error in bedangle file, line 1: angle a2: -30 lies outside 0..90\n"},
        DamagedLine{"BedangleSteep", "bedangle", "3 2 45 30 0.5 95\n",
                    "Error in bedangle file, line 1: angle a4: 95 lies outside 0..90\n"},
        DamagedLine{"BedangleNegativeFactor", "bedangle", "3 2 45 30 -7 20\n",
                    "Error in bedangle file, line 1: the factor f: -7 lies outside 0..1\n"},
        DamagedLine{"KoordinaAbsurdLevels", "koordina", "2 1 21.5 6.5 0.4 3.2\n3 1 31.0 6.5 -1e300 1e300\n",
                    "Error in koordina file, line 2: the bed level: -1e300 lies outside -1e+06..1e+06\n"},
        DamagedLine{"KoordinaWaterLevelJustBeyond", "koordina", "2 1 21.5 6.5 0.4 1000000.5\n",
                    "Error in koordina file, line 1: the water level: 1000000.5 lies outside -1e+06..1e+06\n"},
        DamagedLine{"KoordinaAbsurdPosition", "koordina", "2 1 2e8 6.5 0.4 3.2\n",
                    "Error in koordina file, line 1: x: 2e8 lies outside -1e+08..1e+08\n"},
        DamagedLine{"KoominAbsurdLevel", "koomin", "1 1 10.0 5.0 -2e6\n",
                    "Error in koomin file, line 1: the non-erodible level: -2e6 lies outside -1e+06..1e+06\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line reaches its bed cell in two steps: layer 0 of GridZ holds the bottom cell of the column,
// and Cbed turns that into a bed cell. The line for (3,2) thus goes through cell 7 to bed cell 2,
// while bed cell 1 has no line and keeps the constants. The four crossings without a bottom cell
// are not reported as missing, so the log counts one.
TEST_F(GridSideFiles, BedangleSetsDefaultsAndFileValuesPerBedCell) {
  makeGrid([] { BedAngleFileFlag = 1; });
  // Columns (2, 2) and (3, 2) have bottom cells 4 and 7 on bed cells 1 and 2.
  GridZ[2][2][0] = 4;
  GridZ[3][2][0] = 7;
  Cbed[4] = 1;
  Cbed[7] = 2;
  NoBedCells = 2;
  dir_->write("bedangle",
              "3 2 45.0 30.0 0.5 20.0\n"
              "4 2 10.0 10.0 0.1 10.0\n");  // i = NoGridI: skipped
  readBedAngle();

  EXPECT_EQ(BSlopeCotNeg[1], FSets.SlopeCotNeg);
  EXPECT_EQ(BSlopeCotPos[1], FSets.SlopeCotPos);
  EXPECT_EQ(BMinSlopeFactor[1], FSets.MinSlopeFactor);
  EXPECT_EQ(BSandSlideSlope[1], FSets.SandSlideSlope);
  // This factor times 180 is 3.1415, slightly less than pi, so 45 degrees gives a cotangent just
  // above 1. The comparisons hold only while the reader converts degrees with the same factor.
  const double c = 0.01745277777777778;
  // The first two angles are stored as cotangents, the factor as it stands, and the last angle as
  // a tangent.
  EXPECT_DOUBLE_EQ(BSlopeCotNeg[2], 1.0 / std::tan(45.0 * c));
  EXPECT_NE(BSlopeCotNeg[2], 1.0);
  EXPECT_DOUBLE_EQ(BSlopeCotPos[2], 1.0 / std::tan(30.0 * c));
  EXPECT_EQ(BMinSlopeFactor[2], 0.5);
  EXPECT_DOUBLE_EQ(BSandSlideSlope[2], std::tan(20.0 * c));
  // The column of bed cell 1 has no line.
  EXPECT_EQ(log(),
            "Warning: the bedangle file gives no slope angles for 1 of the 6 grid line crossings 1..3, 1..2, the first "
            "(2,2): they keep theirs (the constants of F 109 there)\n"
            "Have read 1 bed angle data sets bedangle file\n");
  // The flag goes from 1 to 2 once the file has been read; the next test shows that it stays 1
  // when there is none.
  EXPECT_EQ(BedAngleFileFlag, 2);
}

TEST_F(GridSideFiles, MissingBedangleLeavesTheZeros) {
  makeGrid([] { BedAngleFileFlag = 1; });
  GridZ[2][2][0] = 4;
  Cbed[4] = 1;
  readBedAngle();
  EXPECT_EQ(std::string(StatusText), "have not used 'bedangle' file ");
  // The constants are filled in only when there is a file to read, so without one even a column
  // with a bed cell keeps its zero.
  EXPECT_EQ(BSlopeCotNeg[1], 0.0);
  EXPECT_EQ(BedAngleFileFlag, 1);
}

}  // namespace
}  // namespace quelm::test
