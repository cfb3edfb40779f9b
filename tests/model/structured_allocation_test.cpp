/*
 * Checks which structured grid arrays allocateStructuredArrays creates, their sizes and the byte
 * total it logs, by working out the expected bytes separately and comparing the text of
 * rezizo.mpi1. Settings and arrays are globals shared between the tests, so the fixture restores
 * the defaults and makes the arrays absent around each test. Grid sizes and options have to be set
 * before the allocating call, which sizes the arrays from them. One table of cases varies a single
 * option at a time on a small grid; the remaining tests cover the defaults, a repeated call and
 * the limits on levels and size.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "control/control.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// Bytes as the log counts them: the data, plus 8 bytes per row address.
double structuredTable2(double rows, double cols, double elementSize) { return rows * cols * elementSize + 8 * rows; }
// Row addresses come in two layers, a * b for the innermost rows and a for the blocks above them:
// 12 x 14 x 2 ints take 1344 + 1344 + 96 = 2784 bytes.
double structuredTable3(double a, double b, double e, double elementSize) {
  return a * b * e * elementSize + 8 * a * b + 8 * a;
}

// A Mbyte is 1e6 bytes here, printed to two decimals, so 27688 bytes read as 0.03.
std::string structuredAllocatedLine(double bytes) {
  char line[200];
  std::snprintf(line, sizeof line, "Have allocated %12.2lf Mbytes structured arrays\n", bytes * 1e-6);
  return line;
}

// The arrays every run has, for a grid of gridI x gridJ lines with margins
// and k levels: GridX, GridY, GridP, GridQ, m_armap and GridRoughness
// (double), pointbed, GridBlocked and GridFirstCell_old (int), GridZ with its
// two extra levels, and five Grid2D planes.
double alwaysPresentBytes(double gridI, double gridJ, double levels) {
  // The plane number is the first index of Grid2D, so its row addresses number 5 * gridI, whereas
  // GridZ has gridI * gridJ of them.
  return 6 * structuredTable2(gridI, gridJ, 8) + 3 * structuredTable2(gridI, gridJ, 4) +
         structuredTable3(gridI, gridJ, levels + 2, 8) + structuredTable3(5, gridI, gridJ, 8);
}

class StructuredAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    setControlDefaults();
    resetArrayPointers();
  }
  void TearDown() override { resetArrayPointers(); }

  CaseDir dir_;
  // Members are built in declaration order, so dir_ must stay above in_, which is constructed from
  // it.
  InDir in_{dir_};
};

TEST_F(StructuredAllocation, DefaultTotalIsTheSumOverTheArrays) {
  // The margins add two lines each way and GridZ two levels, so 302 lines and 11 levels give
  // 19371528 bytes, the 19.37 expected below.
  const double total = alwaysPresentBytes(302, 302, 11);
  ASSERT_EQ(allocateStructuredArrays(), 0);
  EXPECT_EQ(dir_.read("rezizo.mpi1"), structuredAllocatedLine(total));
  EXPECT_EQ(structuredAllocatedLine(total), "Have allocated        19.37 Mbytes structured arrays\n");
  EXPECT_STREQ(StatusText, "Initiation of arrays o.k");

  EXPECT_EQ(GridX.rows(), 302u);
  EXPECT_EQ(GridX.cols(), 302u);
  EXPECT_EQ(GridZ.size2(), 13u);
  EXPECT_EQ(Grid2D.size0(), 5u);
  EXPECT_EQ(Grid2D.size1(), 302u);
  EXPECT_FALSE(GridNest.allocated());
  EXPECT_FALSE(GridPresSum.allocated());
  EXPECT_FALSE(GridPresCount.allocated());
  EXPECT_FALSE(InspaceC.allocated());
  EXPECT_FALSE(InspaceTime.allocated());
  // Index 12 is the last of the 13 levels, and it must read zero straight after allocation.
  for (long i = 0; i < 302; ++i)
    for (long j = 0; j < 302; ++j) ASSERT_EQ(GridZ[i][j][12], 0.0);

  resetArrayPointers();
  EXPECT_FALSE(GridX.allocated());
  EXPECT_FALSE(Grid2D.allocated());
}

struct StructuredCase {
  const char* name;
  std::function<void()> set;
  double extraBytes;  // over the arrays every run has, on a 10 x 12 grid with 4 levels
  // Runs after the allocation, for what the logged total cannot tell, such as which array exists
  // and its dimensions.
  std::function<void()> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StructuredCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StructuredConditions : public StructuredAllocation, public ::testing::WithParamInterface<StructuredCase> {};

TEST_P(StructuredConditions, ArraysExistExactlyWhenTheirConditionHolds) {
  GSets.NoGridI = 10;
  GSets.NoGridJ = 12;
  GSets.NoGridK = 4;
  GetParam().set();
  ASSERT_EQ(allocateStructuredArrays(), 0);
  EXPECT_EQ(dir_.read("rezizo.mpi1"), structuredAllocatedLine(alwaysPresentBytes(12, 14, 4) + GetParam().extraBytes));
  GetParam().check();
}

// The lambdas touch the global settings only when called, so building this table at program start
// changes none of them.
const StructuredCase structuredCases[] = {
    {"yield_block_gives_seven_planes", [] { FSets.YieldBlockOption = 2; }, 2 * 12 * 14 * 8.0 + 2 * 8,
     [] { EXPECT_EQ(Grid2D.size0(), 7u); }},
    {"negative_yield_option_gives_five_planes", [] { FSets.YieldBlockOption = -1; }, 0,
     [] { EXPECT_EQ(Grid2D.size0(), 5u); }},
    {"nest_coupling", [] { FSets.NestCouplingOption = 1; }, structuredTable3(12, 14, 2, 4),
     [] { EXPECT_EQ(GridNest.size2(), 2u); }},
    {"nested_level_option_3", [] { FSets.NestedLevelOption = 3; }, structuredTable3(12, 14, 2, 4),
     [] { EXPECT_TRUE(GridNest.allocated()); }},
    {"nested_level_option_2", [] { FSets.NestedLevelOption = 2; }, 0, [] { EXPECT_FALSE(GridNest.allocated()); }},
    {"surface_pressure_samples", [] { FSets.SurfacePresAveraging = 1; },
     2 * structuredTable2(12, 14, 8) + 3 * structuredTable2(12, 14, 4),
     [] {
       EXPECT_TRUE(GridPresSumIterPres.allocated());
       EXPECT_TRUE(GridPresSumIter2.allocated());
       EXPECT_EQ(GridPresCount.cols(), 14u);
     }},
    // The inspace tables are not in the logged total.
    {"inspace_steps", [] { FSets.NoInspaceSteps = 3; }, 0,
     [] {
       // Three steps give five entries, two more than the steps asked for.
       EXPECT_EQ(InspaceTime.size(), 5u);
       EXPECT_EQ(InspaceC.size0(), 5u);
       EXPECT_EQ(InspaceC.size1(), 20u);
       EXPECT_EQ(InspaceC.size2(), 20u);
     }},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StructuredConditions, ::testing::ValuesIn(structuredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A later call creates only what is still absent and logs those bytes.
TEST_F(StructuredAllocation, LaterCallCreatesOnlyWhatIsAbsent) {
  GSets.NoGridI = GSets.NoGridJ = 10;
  ASSERT_EQ(allocateStructuredArrays(), 0);
  GridBlocked[3][4] = 1;
  GridX[3][4] = 7;
  FSets.SurfacePresAveraging = 1;
  ASSERT_EQ(allocateStructuredArrays(), 0);
  EXPECT_EQ(dir_.read("rezizo.mpi1"),
            structuredAllocatedLine(alwaysPresentBytes(12, 12, 11)) +
                structuredAllocatedLine(2 * structuredTable2(12, 12, 8) + 3 * structuredTable2(12, 12, 4)));
  // The repeated call clears GridBlocked although it already exists, while GridX keeps its 7.
  EXPECT_EQ(GridBlocked[3][4], 0);
  EXPECT_EQ(GridX[3][4], 7.0);
}

TEST_F(StructuredAllocation, LevelLimit) {
  GSets.NoGridI = GSets.NoGridJ = 10;
  // 997 is the largest accepted count: with the two extra levels GridZ reaches 999.
  GSets.NoGridK = 997;
  ASSERT_EQ(allocateStructuredArrays(), 0);
  EXPECT_EQ(GridZ.size2(), 999u);
}

TEST(StructuredAllocationDeath, TooManyLevelsEndsWithMinus2) {
  CaseDir dir("structured-levels");
  InDir in(dir);
  setControlDefaults();
  GSets.NoGridI = GSets.NoGridJ = 10;
  GSets.NoGridK = 998;
  // An exit status keeps only the low eight bits, so -2 arrives as 254.
  EXPECT_EXIT(allocateStructuredArrays(), ::testing::ExitedWithCode(-2 & 0xff), "");
  // The exit happens in a child process, so the message is checked through the file it leaves
  // behind, not through memory.
  EXPECT_EQ(dir.read("rezizo.mpi1"), "Error - increase zdistrib array, nz = 1000: the G 1 data set of control gives "
                                     "998 grid levels (its third number), and a grid holds at most 997\n");
}

// A grid that cannot be addressed is refused before memory is asked for.
TEST_F(StructuredAllocation, UnaddressableGridIsRefusedBeforeAllocating) {
  // 1 << 30 still fits an int, but one table of doubles with margins, (2^30 + 2)^2 * 8 bytes,
  // already exceeds 2^63.
  GSets.NoGridI = GSets.NoGridJ = 1 << 30;
  EXPECT_EQ(allocateStructuredArrays(), -1);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(dir_.read("rezizo.mpi1").rfind("The structured arrays ask for ", 0), 0u) << dir_.read("rezizo.mpi1");
  EXPECT_FALSE(GridX.allocated());
}

}  // namespace
}  // namespace quelm::test
