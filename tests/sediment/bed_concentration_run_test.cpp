// Letters U, W and I on the straight channel of tests/fixtures/channel (20 m
// long, 3 m wide, 1 m deep, here carrying 1.5 m3/s): the grid is loaded and
// the flow computed in-process, then the bed concentration of every wet
// column is checked against what the formula must give anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

std::string replacedText(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct ConcentrationRunCase {
  const char* name;
  const char* sizes;    // G 1 line with the number of sizes, and the N and S data sets
  const char* options;  // further control lines
  // Whether the concentration must grow with the bed shear: the bed-load
  // term of F 84 = 2 is divided by the speed of the bottom cell, which
  // does not follow the shear near the walls.
  bool growsWithShear;
};

void PrintTo(const ConcentrationRunCase& c, std::ostream* os) { *os << c.name; }

class ChannelBedConcentration : public ::testing::TestWithParam<ConcentrationRunCase> {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // Runs the letters U, W and I on the channel with the case's sizes and
  // options, 300 outer iterations of the flow.
  void run() {
    std::string control = test::readSourceFile("tests/fixtures/channel/control");
    control = replacedText(control, "G 1 13 6 6 1\nN 0 1 1.0\n", GetParam().sizes);
    control = replacedText(control, "F 237 1 0.5\nF 237 2 0.5\n", "F 237 1 1.5\nF 237 2 1.5\n");
    control = replacedText(control, "F 2 U", "F 2 UWI");
    dir_.write("control", control + "K 1 300\n" + GetParam().options);
    dir_.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// Every wet bed cell gets for every size a finite concentration between 0
// and F 256, a d90 inside the range of the sizes and a bed-form height; the
// finest size moves under the largest shear (about 1.3 Pa; the coarsest of
// the three sizes stays below its critical shear once F 90 = 5 keeps only
// the grain part of the shear); and with the reference concentration alone
// each size's concentration grows with the bed shear of the column.
TEST_P(ChannelBedConcentration, EveryWetColumnWithinThePhysicalRange) {
  run();
  ASSERT_EQ(NoBedCells, 30);
  const double finest = SSets.SedDiameter[GSets.NoSizes], coarsest = SSets.SedDiameter[1];
  std::vector<std::pair<double, int>> byShear;  // bed shear, bed cell
  for (int b = 1; b <= NoBedCells; ++b) {
    SCOPED_TRACE("bed cell " + std::to_string(b));
    ASSERT_GE(Bcellt[b], 1);
    byShear.emplace_back(300 * Ck[Bcellt[b]], b);
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      EXPECT_TRUE(std::isfinite(Bconc[g][b]));
      EXPECT_GE(Bconc[g][b], 0);
      EXPECT_LE(Bconc[g][b], FSets.MaxBedConc);
    }
    EXPECT_GE(Bd90[b], finest);
    EXPECT_LE(Bd90[b], coarsest);
    EXPECT_TRUE(std::isfinite(Bformheight[b]));
    EXPECT_GE(Bformheight[b], 0);
  }
  std::sort(byShear.begin(), byShear.end());
  EXPECT_GT(Bconc[GSets.NoSizes][byShear.back().second], 0);
  if (!GetParam().growsWithShear) return;
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    SCOPED_TRACE("size " + std::to_string(g));
    for (size_t n = 1; n < byShear.size(); ++n) EXPECT_GE(Bconc[g][byShear[n].second], Bconc[g][byShear[n - 1].second]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelBedConcentration,
    ::testing::Values(
        ConcentrationRunCase{"fine_sand", "G 1 13 6 6 1\nN 0 1 1.0\nS 1 0.0002 0.025\n", "", true},
        // Three sizes with the reference level of F 60, the bed load added,
        // the exceedance factor of F 90 = 5, relaxed bed forms, hiding, the
        // depth ratio of F 172 and k copied into the inflow cells.
        ConcentrationRunCase{"three_sizes_with_options",
                "G 1 13 6 6 3\nN 0 1 0.2\nN 0 2 0.3\nN 0 3 0.5\n"
                "S 1 0.001 0.1\nS 2 0.0005 0.06\nS 3 0.0002 0.025\n",
                "F 60 1 0\nF 84 2\nF 90 5\nF 103 2\nF 169 4 0.5\nF 172 1 2.0 2.3333\nF 320 2\n", false}),
    [](const ::testing::TestParamInfo<ConcentrationRunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
