#include <gtest/gtest.h>

#include <cmath>

#include "common/log.h"
#include "common/process.h"
#include "flow/watchers/step_convergence.h"
#include "model/params.h"
#include "model/state.h"
#include "support/run_case.h"

namespace quelm::test {
namespace {

// The limit of a step is F 54, or with F 54 at 0 that of a steady flow.
TEST(StepConvergence, Limit) {
  EXPECT_DOUBLE_EQ(stepConvergenceLimit(0.002), 0.002);
  EXPECT_DOUBLE_EQ(stepConvergenceLimit(0), 0.001);
  EXPECT_DOUBLE_EQ(stepConvergenceLimit(-1), 0.001);
}

// Steps ending at or above the limit are counted, with the first and the
// highest; one below it, and one that is not a number, as the rule says.
TEST(StepConvergence, RecordOfSteps) {
  UnconvergedSteps r;
  const struct {
    int step;
    double largest;
    bool above;
  } steps[] = {{1, 0.001, false}, {2, 0.002, true}, {3, 60, true}, {4, 0.0019, false}, {5, 160, true},
               {6, 5, true},      {7, NAN, true}};
  for (const auto& s : steps) EXPECT_EQ(noteStepEnd(r, s.step, 0.1 * s.step, s.largest, 0.002), s.above) << s.step;
  EXPECT_EQ(r.count, 5);
  EXPECT_EQ(r.firstStep, 2);
  EXPECT_TRUE(std::isnan(r.worst));
  EXPECT_EQ(r.worstStep, 7);
}

// A skipped surface update names the limit that held it: F 224, or where
// the surface's storage waits only for a residual below its own limit, that
// one, without advising a larger F 224 that would change nothing.
TEST(StepConvergence, SkippedUpdateNamesTheLimitThatHeldIt) {
  CaseDir dir;
  InDir in(dir);
  formatLogName();
  const double step = TimeStep, f224 = FSets.SurfaceUpdateResidual;
  TimeStep = 0.5, FSets.SurfaceUpdateResidual = 100;
  noteSurfaceUpdateSkipped(2e6, true, 1e6);
  noteSurfaceUpdateSkipped(500, false, 1e6);
  TimeStep = step, FSets.SurfaceUpdateResidual = f224;
  const std::string log = dir.read(LogFileName);
  const auto storageLine = log.substr(0, log.find('\n'));
  EXPECT_NE(storageLine.find("is not below 1e+06, the limit of the update where the pressure correction stores"),
            std::string::npos)
      << storageLine;
  EXPECT_EQ(storageLine.find("a larger F 224"), std::string::npos) << storageLine;
  const auto plainLine = log.substr(log.find('\n') + 1);
  EXPECT_NE(plainLine.find("is not below F 224's 100"), std::string::npos) << plainLine;
  EXPECT_NE(plainLine.find("a larger F 224 lets the update go ahead"), std::string::npos) << plainLine;
}

}  // namespace
}  // namespace quelm::test
