// The gravity-wave time-step limit of the explicit surface methods and the
// rule that ends a transient run whose flow stays diverging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flow/watchers/explicit_step.h"
#include "flow/watchers/transient_surface_check.h"

namespace quelm {
namespace {

TEST(ExplicitStepLimit, GravityWaveOverOneColumn) {
  // 1 m of water: sqrt(9.81) = 3.13 m/s; a 2 m column is crossed in 0.64 s.
  EXPECT_NEAR(gravityWaveStepLimit(1.0, 2.0, 1.0), 2.0 / std::sqrt(9.81), 1e-12);
  // 1.3 m deep, 10 m columns: 2.8 s, the step past which F 36 = 14 rocks.
  EXPECT_NEAR(gravityWaveStepLimit(1.3, 10.0, 1.0), 2.80, 0.01);
  // A relaxed method (F 175 = 0.1) applies a tenth of each change, which
  // lengthens its limit by sqrt(10), not tenfold: the level and the flow
  // answer each other, so the wave grows with the product of the share and
  // the square of the step.
  EXPECT_NEAR(gravityWaveStepLimit(1.3, 10.0, 0.1), 2.80 * std::sqrt(10.0), 0.02);
  EXPECT_NEAR(gravityWaveStepLimit(1.3, 10.0, 0.25), 2 * 2.80, 0.02);
  // No water, no size or no share: no limit.
  EXPECT_GT(gravityWaveStepLimit(0.0, 2.0, 1.0), 1e100);
  EXPECT_GT(gravityWaveStepLimit(-0.5, 2.0, 1.0), 1e100);
  EXPECT_GT(gravityWaveStepLimit(1.0, 0.0, 1.0), 1e100);
  EXPECT_GT(gravityWaveStepLimit(1.0, 2.0, 0.0), 1e100);
}

TEST(ExplicitStepLimit, TopCellRuleOfTheTopCellsHeight) {
  // 1.2 m of water in 4 layers: a wave of 3.43 m/s crosses a 0.3 m top cell
  // in 0.087 s; twice that is 0.175 s, the limit stated on that channel
  // (the flow diverged in its first step at 0.36 s and ran at 0.33 s).
  EXPECT_NEAR(topCellRuleStepLimit(0.3, 1.2), 2 * 0.3 / std::sqrt(9.81 * 1.2), 1e-12);
  EXPECT_NEAR(topCellRuleStepLimit(0.3, 1.2), 0.1749, 1e-4);
  // Half the layers' height, half the step; the depth enters by its root.
  EXPECT_NEAR(topCellRuleStepLimit(0.15, 1.2), 0.5 * topCellRuleStepLimit(0.3, 1.2), 1e-12);
  EXPECT_NEAR(topCellRuleStepLimit(0.3, 4.8), 0.5 * topCellRuleStepLimit(0.3, 1.2), 1e-12);
  // No top cell or no water: no limit.
  EXPECT_GT(topCellRuleStepLimit(0.0, 1.2), 1e100);
  EXPECT_GT(topCellRuleStepLimit(0.3, 0.0), 1e100);
}

TEST(ExplicitStepLimit, MethodsAndTheirShare) {
  for (int code : {11, 12, 13, 14, 15, 16, 17}) EXPECT_TRUE(explicitSurfaceMethod(code)) << code;
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 19, 49, 50, 51}) EXPECT_FALSE(explicitSurfaceMethod(code)) << code;
  EXPECT_EQ(explicitStepShare(11, 0.25), 0.25);
  EXPECT_EQ(explicitStepShare(13, 0.25), 0.25);
  for (int code : {12, 14, 15, 16, 17}) EXPECT_EQ(explicitStepShare(code, 0.25), 1.0) << code;
}

TEST(TransientFlowDiverging, EndsAfterStepsInARowAboveTheBound) {
  int above = 0;
  for (int n = 1; n < kDivergingSteps; ++n) EXPECT_FALSE(transientFlowDiverging(10 * kDivergingStepResidual, above));
  // One step at the bound starts the count again.
  EXPECT_FALSE(transientFlowDiverging(kDivergingStepResidual, above));
  EXPECT_EQ(above, 0);
  for (int n = 1; n < kDivergingSteps; ++n)
    EXPECT_FALSE(transientFlowDiverging(std::numeric_limits<double>::quiet_NaN(), above));
  EXPECT_TRUE(transientFlowDiverging(2 * kDivergingStepResidual, above));
}

}  // namespace
}  // namespace quelm
