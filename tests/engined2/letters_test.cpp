#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "common/mpi_chain.h"
#include "common/scoped.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/control_stream.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// Each task appends its letter-like tag, so a run leaves the order of its tasks.
std::string Trace;

DriverTasks recordingTasks() {
  DriverTasks t;
  t.readUnstructure = [] { Trace += "U"; return 0; };
  t.readTimei = [] { Trace += "t"; return 0; };
  t.readres = [] { Trace += "R"; };
  t.readFracres = [] { Trace += "O"; return 0; };
  t.writeCompres = [] { Trace += "E"; return 0; };
  t.writeCon2res = [] { Trace += "F"; return 0; };
  t.writeUnstruc = [] { Trace += "H"; return 0; };
  t.writeResults = [] { Trace += "M"; };
  t.interpolateBedFromGeodata = [] { Trace += "V"; return 0; };
  t.unstructure = [] { Trace += "Y"; return 1; };
  t.watersolve = [] { Trace += "W"; };
  t.watersolveFast = [] { Trace += "W(fast)"; };
  t.setResidualNorms = [] { Trace += "n"; };
  t.watersolveModular = [] { Trace += "W(modular)"; };
  t.solveFlowMultiLevel = [] { Trace += "W(multilevel)"; };
  t.solveFlowHydrostatic = [] { Trace += "W(hydrostatic)"; };
  t.solveFlow2DBlock = [] { Trace += "W(2d)"; };
  t.solveFlowGroundwaterBlock = [] { Trace += "D"; };
  t.computeGroundwater = [] { Trace += "G"; };
  t.solveShallowWater = [] { Trace += "L"; return 0; };
  t.computeForces = [] { Trace += "N(forces)"; };
  t.computeSandSlide = [] { Trace += "N(slide)"; };
  t.morphologyTsc = [] { Trace += "S"; };
  t.concRijn = [] { Trace += "I"; };
  t.solveComponents = [] { Trace += "C"; return 0.0; };
  t.computeBedRoughness = [] { Trace += "K"; return 0; };
  t.writeKoosurfMpi = [] { Trace += "A"; };
  return t;
}

// Runs the letters on a grid of at least one cell: the flow and sediment
// letters refuse a grid without cells before they call their task.
bool runLetters() {
  ScopedValue<int> grid(NoCells, std::max(NoCells, 1));
  return runTaskLetters();
}

struct LetterCase {
  const char* name;
  const char* control;  // control text read before the letters run
  const char* trace;    // tasks expected, in order
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

// The letters start as a process starts them: no run flag set, whatever
// earlier tests of this process left.
class TaskLetters : public ::testing::TestWithParam<LetterCase> {
 protected:
  void SetUp() override { ReadingFlag = WritingFlag = WaterFlowFlag = SedimentFlag = 0; }
};

TEST_P(TaskLetters, RunInOrder) {
  test::scanControlText(GetParam().control);
  Tasks = recordingTasks();
  Trace.clear();
  EXPECT_TRUE(runLetters());
  Tasks = defaultDriverTasks();
  EXPECT_EQ(Trace, GetParam().trace);
  EXPECT_EQ(ReadingFlag + WritingFlag + WaterFlowFlag + SedimentFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskLetters,
    ::testing::Values(
        LetterCase{"grid_once_flow_and_results_each_repetition", "F 20 3\nF 2 UWM\n", "UWMWMWM"},
        LetterCase{"only_positions_up_to_nine", "F 2 ACDEFHIKLMOR\n", "ACDEFHIKL"},
        LetterCase{"letter_right_after_number_runs", "F 2YR\n", "YR"},
        LetterCase{"digits_and_blanks_do_nothing", "F 2 1  2\n", ""},
        LetterCase{"every_task_letter", "F 2 SVYO\n", "SVYO"},
        LetterCase{"no_stability_method_no_task", "F 2 N\n", ""}),
    [](const ::testing::TestParamInfo<LetterCase>& info) { return std::string(info.param.name); });

TEST(TaskLetters, SolverChoiceForLetterW) {
  struct Choice {
    int modular, fast, hydrostatic, levels;
    const char* trace;
  } choices[] = {
      {1, 1, 1, 1, "W(modular)"}, {0, 1, 1, 1, "W(fast)"},        {0, 0, 0, 0, "W"},
      {0, 0, 1, 2, "W(multilevel)"}, {0, 0, 1, 0, "W(hydrostatic)"}, {0, 0, 3, 0, "W(2d)"},
      {0, 0, 2, 0, ""},
  };
  for (const Choice& c : choices) {
    test::scanControlText("F 2 W\n");
    FSets.ModularSolverFlag = c.modular;
    FSets.FastSolverFlag = c.fast;
    FSets.Hydrostatic = c.hydrostatic;
    FSets.NoFlowLevels = c.levels;
    startRunValues();
    Tasks = recordingTasks();
    Trace.clear();
    runLetters();
    Tasks = defaultDriverTasks();
    EXPECT_EQ(Trace, c.trace) << c.modular << c.fast << c.hydrostatic << c.levels;
    EXPECT_EQ(WaterFlowFlag, 0);
  }
  test::scanControlText("");
}

// Letter G without the groundwater of F 262 = 1 has nothing to compute: the
// run ends with -1 naming F 262 rather than as if it had computed.
TEST(TaskLetters, GroundwaterWithoutItsOptionEndsTheRun) {
  for (int option : {0, 2}) {
    SCOPED_TRACE(option);
    test::scanControlText("F 2 G\n");
    FSets.GroundwaterOption = option;
    Tasks = recordingTasks();
    EXPECT_EXIT(runLetters(), ::testing::ExitedWithCode(-1 & 0xff), "letter G computes the groundwater.*F 262");
    Tasks = defaultDriverTasks();
  }
  test::scanControlText("");
}

TEST(TaskLetters, StabilityMethodChoosesTask) {
  for (auto [method, trace] : {std::pair{1, "nN(forces)"}, std::pair{2, "nN(slide)"}, std::pair{3, ""}}) {
    test::scanControlText("F 2 N\n");
    FSets.SlopeStabilityMethod = method;
    Tasks = recordingTasks();
    Trace.clear();
    runLetters();
    Tasks = defaultDriverTasks();
    EXPECT_EQ(Trace, trace);
  }
  test::scanControlText("");
}

TEST(TaskLetters, TransientRunReadsTimeSeriesFirst) {
  test::scanControlText("F 2 CSW\nF 17 10\n");
  TimeStep = 10;  // also when F 17 has no handler yet
  Tasks = recordingTasks();
  Trace.clear();
  runLetters();
  Tasks = defaultDriverTasks();
  EXPECT_EQ(Trace, "tCtStW");
  test::scanControlText("");
}

TEST(TaskLetters, BlockGroupSetsRangeAndActiveFlags) {
  test::scanControlText("F 2 W\n");
  NoBlocks = 4;
  NoBlockGroupEntries = 4;
  BlockGroup[1] = 0;
  BlockGroup[2] = 1;
  BlockGroup[3] = 2;
  BlockGroup[4] = 1;
  for (int b = 1; b <= 4; ++b) {
    Blocks[b].firstCell = 100 * b + 1;
    Blocks[b].lastCell = 100 * b + 100;
    Blocks[b].firstSurface = 1000 * b + 1;
    Blocks[b].lastSurface = 1000 * b + 1000;
    Blocks[b].firstBedCell = 10 * b + 1;
    Blocks[b].lastBedCell = 10 * b + 10;
  }
  Tasks = recordingTasks();
  runLetters();
  Tasks = defaultDriverTasks();
  EXPECT_EQ(FirstCell, 201);
  EXPECT_EQ(LastCell, 500);
  EXPECT_EQ(FirstSurface, 2001);
  EXPECT_EQ(LastSurface, 5000);
  EXPECT_EQ(FirstBedCell, 21);
  EXPECT_EQ(LastBedCell, 50);
  EXPECT_EQ(Blocks[1].activeFlag, 0);
  EXPECT_EQ(Blocks[2].activeFlag, 1);
  EXPECT_EQ(Blocks[3].activeFlag, 0);
  EXPECT_EQ(Blocks[4].activeFlag, 1);
  test::scanControlText("");
}

}  // namespace
}  // namespace quelm::test

namespace quelm::test {
namespace {

TEST(TaskLettersDeath, DivergedFlowEndsTheLetters) {
  test::CaseDir dir("diverged-flow");
  test::InDir in(dir);
  EXPECT_EXIT(
      {
        test::scanControlText("F 2 WM\n");
        Tasks = recordingTasks();
        // The flow solution reports a divergence and finishes MPI.
        Tasks.watersolve = [] {
          Trace += "W";
          finishMpi();
        };
        Trace.clear();
        FlowStopReason = "Error: the flow solution diverged at outer iteration 7\n";
        runLetters();
        std::exit(3);
      },
      ::testing::ExitedWithCode(255),
      "The run ends after the error report of the flow solution\nError: the flow solution diverged at outer iteration 7");
  EXPECT_NE(dir.read("rezizo.mpi1").find("The run ends after the error report of the flow solution\n"), std::string::npos);
}

// The depth-averaged solutions go on after an error and only set the error
// flag; letter W then ends the run with -1, not with the normal status.
TEST(TaskLettersDeath, DepthAveragedFlowErrorEndsTheRun) {
  const test::CaseDir dir("letters-depth-averaged-error");
  test::InDir in(dir);
  for (int hydrostatic : {1, 3}) {
    EXPECT_EXIT(
        {
          test::scanControlText("F 2 WM\n");
          FSets.Hydrostatic = hydrostatic;
          startRunValues();
          Tasks = recordingTasks();
          Tasks.solveFlowHydrostatic = Tasks.solveFlow2DBlock = [] { ErrorFlag = 1; };
          runLetters();
          std::exit(1);
        },
        ::testing::ExitedWithCode(255), "");
  }
  EXPECT_NE(dir.read("rezizo.mpi1").find("The flow computation of F 68 = 3 stopped on an error: the run ends\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm::test

namespace quelm::test {
namespace {

// Letter L that stopped on a failed step ends the letters; one that computed
// nothing for want of its input lets the later letters run.
TEST(TaskLetters, ShallowWaterResultDecidesWhetherTheLettersGoOn) {
  for (auto [result, goesOn, trace] : {std::tuple{-1, false, "L"}, std::tuple{1, true, "LM"}, std::tuple{0, true, "LM"}}) {
    test::scanControlText("F 2 LM\n");
    Tasks = recordingTasks();
    static int shallowWaterResult;
    shallowWaterResult = result;
    Tasks.solveShallowWater = [] {
      Trace += "L";
      return shallowWaterResult;
    };
    Trace.clear();
    EXPECT_EQ(runLetters(), goesOn) << result;
    Tasks = defaultDriverTasks();
    EXPECT_EQ(Trace, trace) << result;
  }
  test::scanControlText("");
}

}  // namespace
}  // namespace quelm::test
