#include <gtest/gtest.h>

#include <cmath>

#include "flow/watchers/step_convergence.h"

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

}  // namespace
}  // namespace quelm::test
