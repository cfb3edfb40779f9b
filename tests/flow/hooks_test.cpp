#include "flow/hooks.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

// A table with an empty entry is refused when it is installed, not found
// later as a call of nothing inside the flow iterations.
TEST(FlowHooks, IncompleteTableIsRefused) {
  EXPECT_EXIT(setFlowHooks(FlowHooks{}), ::testing::ExitedWithCode(255), "incomplete table of services");
}

TEST(FlowHooks, TheProcessStartConnectedEveryService) {
  const FlowHooks& h = flowHooks();
  EXPECT_TRUE(h.refuseSurfaceMethodOutsideItsSituation && h.surface && h.surface_tfs && h.solveSurfaceUnstructured &&
              h.updateSurfaceUnstructured);
  EXPECT_TRUE(h.computeYieldRatioByMethod && h.computeSandSlide && h.dampBlockVelocities && h.solveComponentsInFlow);
}

}  // namespace
}  // namespace quelm
