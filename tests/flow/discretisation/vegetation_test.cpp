#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "control/control.h"
#include "engined2/driver.h"
#include "flow/flow_grid.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/vegetation.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/vegetation_state.h"
#include "support/control_values.h"
#include "support/grid_file.h"
#include "support/run_case.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// A profile of four levels as a table row.
struct Profile {
  double levels[4];
  double values[4];
};

double profileValue(const Profile& p, double z, VegProfileForm form, int count = 4) {
  Profile copy = p;
  return vegetationProfileValue(Row<double>(copy.levels, 4), Row<double>(copy.values, 4), count, z, form);
}

TEST(VegetationProfile, ValueBelowBetweenOnAndAboveTheLevels) {
  const Profile p{{1, 2, 3, 4}, {8, 6, 4, 2}};
  using enum VegProfileForm;
  struct Case {
    double z;
    VegProfileForm form;
    double value;
  };
  const Case cases[] = {
      {0.5, OneStep, 8},      {0.5, SeveralSteps, 8},  // below the lowest level: its value
      {1.0, OneStep, 8},      {1.0, SeveralSteps, 8},  // on the lowest level
      {1.25, OneStep, 7.5},   {1.25, SeveralSteps, 7.5}, {3.5, OneStep, 3},
      {2.0, OneStep, 6},      {2.0, SeveralSteps, 6},  // on an inner level: the same value from either side
      {4.0, OneStep, 2},      {4.0, SeveralSteps, 0},  // on the top level
      {4.5, OneStep, 0},      {4.5, SeveralSteps, 0},  // above the profile
  };
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(profileValue(p, k.z, k.form), k.value) << k.z << " " << int(k.form);
  // One level: its value below and on it, 0 above.
  EXPECT_DOUBLE_EQ(profileValue(p, 0.5, OneStep, 1), 8);
  EXPECT_DOUBLE_EQ(profileValue(p, 1.0, OneStep, 1), 8);
  EXPECT_DOUBLE_EQ(profileValue(p, 1.5, OneStep, 1), 0);
}

TEST(VegetationProfile, TimeStepAndWeight) {
  double times[3] = {0, 100, 300};
  const Row<double> row(times, 3);
  struct Case {
    int count;
    double time;
    int step;
    double weight;
  };
  const Case cases[] = {
      {1, 50, 0, 1},      // one step
      {2, 25, 1, 0.25},   // inside the interval
      {2, -10, 1, 0},     // before the first time: the first step alone
      {2, 0, 1, 0},       // at the first time
      {2, 100, 1, 1},     // at the last time: the last step alone
      {2, 150, 1, 1},     // past the last time
      {3, 200, 2, 0.5},   // the second interval
      {3, 100, 2, 0},     // on the inner time: the start of the next interval
  };
  for (const Case& k : cases) {
    const VegTimeWeight w = vegetationTimeWeight(row, k.count, k.time);
    EXPECT_EQ(w.step, k.step) << k.count << " steps at " << k.time;
    EXPECT_DOUBLE_EQ(w.weight, k.weight) << k.count << " steps at " << k.time;
  }
}

TEST(VegetationProfile, DragOfEachOption) {
  struct Case {
    int option, equation;
    double speed, velocity, cap, source;
  };
  // Parameter 0.5, half height 0.2, area 3: 0.5 x 0.2 x 1000 x 3 = 300 per m/s
  // of the cell's speed.
  const Case cases[] = {
      {1, 1, 2, -2, 600, 0},   {1, 3, 2, 0.1, 600, 0},  // implicit, every velocity equation
      {2, 1, 2, 2, 0, -1200},  {2, 2, 2, -2, 0, 1200},  // explicit: against the velocity
      {2, 1, 2, 1.2, 0, -720},                           // a component of a speed of 2
      {2, 3, 2, 2, 0, 0},                                // not in the W equation
      {3, 1, 2, 2, 0, 0},                                // other options: no term
  };
  for (const Case& k : cases) {
    const VegDrag d = vegetationDrag(k.option, k.equation, 0.5, 0.2, k.speed, k.velocity, 3);
    EXPECT_DOUBLE_EQ(d.cap, k.cap) << k.option << " " << k.equation;
    EXPECT_DOUBLE_EQ(d.source, k.source) << k.option << " " << k.equation;
  }
}

// Two columns (i 2 and 3, j 2) of four cells 0.25 m high on a bed at 0, 2 m
// x 1.5 m in plan (bottom area 3 m2): centres at 0.125, 0.375, 0.625 and
// 0.875 m. The water moves at (2, -1, 0.5) m/s, a speed of kSpeed.
const double kSpeed = std::sqrt(5.25);

class Vegetation : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(BoxBlock{.nI = 2, .nK = 4, .dx = 2, .dy = 1.5, .dz = 0.25});
    configure(1, 4, 1);
    FSets.VegetationOption = 1;
    VegdataRead = 0;
    Time = 0;
    U.fill(2);
    V.fill(-1);
    W.fill(0.5);
  }

  // F 201 and the arrays it sizes, as the allocation makes them with F 115.
  void configure(int variables, int levels, int steps) {
    FSets.NoVegVariables = variables;
    FSets.NoVegLevels = levels;
    FSets.NoVegTimeSteps = steps;
    Bveg.reset();
    ASSERT_TRUE(Bveg.allocate((GSets.NoGridI + 3L) * (GSets.NoGridJ + 3L), steps, variables + 1L, levels));
    VegTime.reset();
    ASSERT_TRUE(VegTime.allocate(steps + 1L));
    Cporosity.reset();
    ASSERT_TRUE(Cporosity.allocate(FSets.MaxCeller + 2L));
  }

  // The cells of column i from the bottom (k 0..3).
  static int cell(int i, int k) { return GridCell[i][2][k + 1]; }

  // Assembles equation n with a cleared system.
  void assemble(int n) {
    Equation = n;
    Cap.fill(0);
    Csource.fill(0);
    addVegetationTerms();
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }
  std::string sharedLog() const { return dir_.exists("rezizo") ? dir_.read("rezizo") : ""; }
};

// Levels 0, 0.25, 0.5, 0.75 m with 4, 3, 2, 1: 3.5, 2.5 and 1.5 at the three
// lower centres, 0 at the top one above the profile.
constexpr const char* Profile1 = "2 2  0 0.25 0.5 0.75  4 3 2 1\n";
constexpr double Column1[4] = {3.5, 2.5, 1.5, 0};

TEST_F(Vegetation, VRecordsWithTheDefaultSizesGiveAnImplicitDragNotScaledByArea) {
  dir_.write("vegdata", std::string("V ") + Profile1);
  assemble(1);
  EXPECT_EQ(VegRecordKind, 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(Cporosity[cell(2, k)], Column1[k]) << k;
    EXPECT_DOUBLE_EQ(Cap[cell(2, k)], Column1[k] * 0.125 * 1000 * kSpeed) << k;
    EXPECT_EQ(Cporosity[cell(3, k)], 0) << "a column without a profile";
    EXPECT_EQ(Csource[cell(2, k)], 0);
  }
  // The V and W equations take the same speed.
  assemble(2);
  EXPECT_DOUBLE_EQ(Cap[cell(2, 0)], 3.5 * 0.125 * 1000 * kSpeed);
  assemble(3);
  EXPECT_DOUBLE_EQ(Cap[cell(2, 0)], 3.5 * 0.125 * 1000 * kSpeed);
  // The k equation: nothing. The file was read once: the next call keeps it
  // although it is gone.
  std::filesystem::remove(dir_.path() / "vegdata");
  assemble(5);
  EXPECT_EQ(Cap[cell(2, 0)], 0);
  EXPECT_DOUBLE_EQ(Cporosity[cell(2, 0)], 3.5);
}

// The record kinds decide the scaling by the bottom area (3 m2); C records
// count as A records. A centre exactly on a level (column 3) takes the
// value of that level.
TEST_F(Vegetation, ARecordsScaleTheDragByTheBottomAreaUnlessAVRecordIsThere) {
  struct Case {
    const char* file;
    int kind;
    double scale;
  };
  const Case cases[] = {
      {"A 2 2  0 0.25 0.5 0.75  4 3 2 1\nA 3 2 0.125 0.375 0.625 0.875  1 2 3 4\n", 2, 3},
      {"A 2 2  0 0.25 0.5 0.75  4 3 2 1\nV 3 2 0.125 0.375 0.625 0.875  1 2 3 4\n", 3, 1},
      {"U 1 4 1\nC 2 2  0 0.25 0.5 0.75  4 3 2 1\nC 3 2 0.125 0.375 0.625 0.875  1 2 3 4\n", 2, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    VegdataRead = 0;
    dir_.write("vegdata", k.file);
    assemble(1);
    EXPECT_EQ(VegRecordKind, k.kind);
    for (int level = 0; level < 4; ++level) {
      EXPECT_DOUBLE_EQ(Cap[cell(2, level)], Column1[level] * 0.125 * 1000 * kSpeed * k.scale);
      EXPECT_DOUBLE_EQ(Cporosity[cell(3, level)], level + 1.0);
    }
  }
}

// C records with two variables after the levels: the level row and the
// first variable make the profile, the second is kept.
TEST_F(Vegetation, CRecordsFillEveryVariableOfTheirColumn) {
  configure(2, 4, 1);
  dir_.write("vegdata", "U 2 4 1\nC 3 2  0 0.25 0.5 0.75  4 3 2 1  9 9 9 7\n");
  assemble(1);
  const int b = Cbed[cell(3, 0)];
  EXPECT_EQ(Bveg[b][0][2][3], 7);
  EXPECT_DOUBLE_EQ(Cporosity[cell(3, 1)], 2.5);
}

// Option 2 puts the drag into the source against the velocity, but not for
// W; option 3 keeps the parameter for the plots and adds nothing.
TEST_F(Vegetation, ExplicitDragAndPlotOnlyOption) {
  dir_.write("vegdata", std::string("V ") + Profile1);
  FSets.VegetationOption = 2;
  assemble(1);
  EXPECT_EQ(Cap[cell(2, 0)], 0);
  EXPECT_DOUBLE_EQ(Csource[cell(2, 0)], -3.5 * 0.125 * 1000 * kSpeed * 2);
  assemble(2);
  EXPECT_DOUBLE_EQ(Csource[cell(2, 0)], 3.5 * 0.125 * 1000 * kSpeed * 1);
  assemble(3);
  EXPECT_EQ(Csource[cell(2, 0)], 0);
  FSets.VegetationOption = 3;
  assemble(1);
  EXPECT_EQ(Cap[cell(2, 0)], 0);
  EXPECT_EQ(Csource[cell(2, 0)], 0);
  EXPECT_DOUBLE_EQ(Cporosity[cell(2, 0)], 3.5);
}

// Two time steps at 0 s and 100 s, the parameter doubling between them
// (records before the first T record belong to step 0).
TEST_F(Vegetation, TwoTimeStepsAreWeightedByTheTime) {
  configure(1, 4, 2);
  dir_.write("vegdata",
             "U 1 4 2\nV 2 2  0 0.25 0.5 0.75  4 3 2 1\n"
             "T 100\nV 2 2  0 0.25 0.5 0.75  8 6 4 2\n");
  struct Case {
    double time;
    int step;
    double midt, factor;
  };
  const Case cases[] = {{25, 1, 0.25, 1.25}, {-5, 1, 0, 1}, {100, 1, 1, 2}, {250, 1, 1, 2}, {0, 1, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    Time = k.time;
    assemble(1);
    EXPECT_EQ(iTime, k.step);
    EXPECT_DOUBLE_EQ(midt, k.midt);
    // Below the top level the two profiles are linear in the same way.
    for (int level = 0; level < 3; ++level)
      EXPECT_DOUBLE_EQ(Cporosity[cell(2, level)], k.factor * Column1[level]);
    EXPECT_DOUBLE_EQ(Cap[cell(2, 0)], k.factor * 3.5 * 0.125 * 1000 * kSpeed);
  }
}

// The file errors: exit code, the log that names them and its text. A
// refusal at a record also names the file and the record's line in the
// process log and on the standard error (the shared log alone had them).
TEST_F(Vegetation, BadFilesEndTheProcessWithTheirMessages) {
  struct Case {
    const char* name;
    const char* file;  // null: no file
    int steps;         // F 201 third value; levels 4, or 3 where steps is 0
    int code;
    bool shared;  // the message goes to rezizo
    const char* text;
    int line = 0;  // the line the refusal names in the process log, 0: none
  };
  const Case cases[] = {
      {"missing file", nullptr, 1, -4, false, "cannot open the vegdata file"},
      {"more T records than F 201", "T 0\nV 2 2 0 1 2 3 1 1 1 1\nT 10\n", 1, -4, false,
       "Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n", 3},
      {"U record unlike F 201", "U 1 5 1\n", 1, -5, true,
       "Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n", 1},
      {"U record with a negative count", "U 1 -4 1\n", 1, -5, false, "the U record does not give F 201's counts", 1},
      {"C number not readable", "C 2 2 0 0.25 x", 1, -7, true,
       "Error in Vegdata file, line i=2, j=2, timestep=0, var=0, level=2\n", 1},
      {"C column outside the grid", "C 2 14 0 1 2 3 1 1 1 1\n", 1, -7, true,
       "Error in Vegdata file: C record for column (2,14) at time step 0 lies outside the grid lines 0..13, 0..13\n", 1},
      {"V column outside the grid", "V -1 2 0 1 2 3 1 1 1 1\n", 1, -4, false,
       "V record 1 names column (-1,2), outside the grid lines 0..13, 0..13\n", 1},
      {"too few levels", "A 2 2 0 1 x", 1, -8, true,
       "Error for cell (2,2) at time 0\nHave not read sufficient number of levels\n"
       "Error for cell (2,2) at time 0\nHave not read sufficient number of vegparam values\n", 1},
      {"too few values", "V 2 2 0 1 2 3 1 1 1", 1, -8, true,
       "Error for cell (2,2) at time 0\nHave not read sufficient number of vegparam values\n", 1},
      {"levels not rising", "V 2 2 0 1 1 3 1 1 1 1\n", 1, -8, true,
       "Error for cell (2,2) at time 0\nLevels must be given in rising order\n"
       "Lev[1] = 1.000000, Lev[2] = 1.000000\n", 1},
      {"value not a number", "V 2 2 0 1 2 3 1 nan 1 1\n", 1, -8, true, "is not a finite number\n", 1},
      {"level not a number", "U 1 4 1\nT 0\nV 5 2 0 nan 2 3 1 1 1 1\n", 1, -8, false, "is not a finite number", 3},
      {"binary byte in a V record", "T 0\nV 2 2 0 1 2 3 1 1 1 1\nV \x01 2 0 1 2 3 1 1 1 1\n", 1, -4, false,
       "the column \"i j\" of a V record cannot be read", 3},
      {"a line of digits beyond the characters read", "T 0\nV 2 2 0 1 2 3 1 1 1 1\n(notes) 1234567890", 1, -4, false,
       "reading stopped after 48 passes of 480 characters", 3},
      {"U record missing", "V 2 2 0 1 2 1 1 1\n", 0, -6, false, "Error in Vegdata file, U data set is missing\n"},
      {"fewer time steps than F 201", "U 1 4 2\nT 0\nV 2 2 0 1 2 3 1 1 1 1\n", 2, -8, false,
       "Error in vegdata file: 1 time steps given, while the\n"
       "F 201 data set in the control file specifies 2 data sets\n"},
      {"times not rising", "U 1 4 2\nT 10\nV 2 2 0 1 2 3 1 1 1 1\nT 10\n", 2, -8, false,
       "time 10 of time step 2 is not above the time 10 of the step before\n", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    configure(1, k.steps == 0 ? 3 : 4, k.steps == 0 ? 1 : k.steps);
    dir_.write("rezizo.mpi1", "");
    std::filesystem::remove(dir_.path() / "rezizo");
    std::filesystem::remove(dir_.path() / "vegdata");
    std::string file = k.file ? k.file : "";
    // The characters read are 48 passes of 480 on this grid.
    if (file.find("1234567890") != std::string::npos) file += std::string(30000, '7') + "\n";
    if (k.file) dir_.write("vegdata", file);
    const std::string place = k.line ? "Error in vegdata file, line " + std::to_string(k.line) + ": " : "";
    EXPECT_EXIT(assemble(1), ::testing::ExitedWithCode(k.code & 0xff), place);
    const std::string text = k.shared ? sharedLog() : log();
    EXPECT_NE(text.find(k.text), std::string::npos) << text;
    EXPECT_NE(log().find(place), std::string::npos) << log();
  }
}

// A record whose column cannot be read is skipped with a warning, and
// reading goes on after it.
TEST_F(Vegetation, RecordWithoutAColumnIsSkipped) {
  dir_.write("vegdata", std::string("Vegetation of the north bank\nV ") + Profile1);
  assemble(1);
  EXPECT_DOUBLE_EQ(Cporosity[cell(2, 0)], 3.5);
  EXPECT_NE(log().find("Warning: the column of a V record in the vegdata file cannot be read"), std::string::npos);
}

// A channel 24 m long, 2 m wide and 1 m deep carrying 1 m3/s with A records
// of parameter 0.5 over x = 6 to 14 m, on a grid along x and on the same grid
// turned in plan by `turn` radians: the pressure drop along the channel and
// the drag force of the cells along it.
struct TurnedChannel {
  double drop = 0, drag = 0;
};

class VegetationRun : public ::testing::Test {
 protected:
  // The runs leave their groups' discharges behind; the next test starts
  // without them.
  void TearDown() override {
    resetArrayPointers();
    for (double& q : GroupDischarge) q = 0;
  }

  TurnedChannel run(double turn) {
    resetArrayPointers();
    CaseDir dir;
    InDir in(dir);
    std::string vegdata;
    for (int i = 5; i <= 8; ++i)
      for (int j = 2; j <= 3; ++j) vegdata += "A " + std::to_string(i) + " " + std::to_string(j) + " -1 0 1 2 0.5 0.5 0.5 0.5\n";
    dir.write("vegdata", vegdata);
    dir.write("control",
              "Channel: 12 x 2 columns of 2 m x 1 m, flat bed at 0 m, water at 1 m\n"
              "G 1 15 5 6 1\nN 0 1 1.0\nF 64 2\nF 314 1 1\nF 237 1 1\nF 237 2 1\nF 2 UW\nF 115 1\n"
              "K 1 1000 50000\nK 4 1 1 1 200 1 1\n");
    const double c = std::cos(turn), s = std::sin(turn);
    dir.write("unstruc", regeneratedGridFile(12, 2, 4, [c, s](int i, int j) {
                const double x = 2.0 * i, y = 1.0 * j;
                return GridLine{0.0, 1.0, c * x - s * y, s * x + c * y};
              }));
    prepareProcess();
    kread();
    EXPECT_GE(allocateUnstructuredArrays(), 0);
    EXPECT_TRUE(runTaskLetters());
    EXPECT_EQ(ErrorFlag, 0);
    TurnedChannel t;
    double up = 0, down = 0;
    int nUp = 0, nDown = 0;
    for (int k = 1; k <= NoCells; ++k) {
      const double along = c * Cxcenter[k] + s * Cycenter[k];
      if (std::fabs(along - 3) < 1e-6) up += Pres[k], ++nUp;
      if (std::fabs(along - 17) < 1e-6) down += Pres[k], ++nDown;
      const double u = c * U[k] + s * V[k], speed = std::sqrt(U[k] * U[k] + V[k] * V[k] + W[k] * W[k]);
      t.drag += Cporosity[k] * Ckdist[k] * 1000 * u * speed * std::fabs(Fareaz[Csurfb[k]]);
    }
    EXPECT_EQ(nUp, 8);
    EXPECT_EQ(nDown, 8);
    t.drop = up / nUp - down / nDown;
    return t;
  }
};

// The drag opposes the flow by the cell's speed in every component, so the
// grid turned by 45 degrees loses the head of the aligned one. By hand the
// drag of 8 columns of 2 m2 at 0.5 m/s is 0.5 x 0.5 x 1000 x 0.25 x 2 x 8 =
// 1000 N; the cells' velocities, a little below the mean where the pressure
// falls fastest, give some 6 % less.
TEST_F(VegetationRun, DragOfAGridTurnedInPlanIsThatOfTheAlignedOne) {
  const TurnedChannel aligned = run(0), turned = run(std::atan(1.0));
  std::printf("pressure drop %.2f Pa aligned, %.2f Pa turned; drag %.1f N, %.1f N\n", aligned.drop, turned.drop,
              aligned.drag, turned.drag);
  EXPECT_NEAR(aligned.drag, 1000, 100);
  EXPECT_NEAR(turned.drag, aligned.drag, 0.02 * aligned.drag);
  EXPECT_NEAR(turned.drop, aligned.drop, 0.02 * aligned.drop);
  EXPECT_GT(aligned.drop * 2, aligned.drag);  // the drop holds the drag over the 2 m2 section
}

}  // namespace
}  // namespace quelm::test
