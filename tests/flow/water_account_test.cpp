// The water account's limit: 1 % of the larger of the reach's water and the
// water that came in net.
#include "flow/water_account.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

TEST(WaterAccount, OffBeyondOnePercentOfTheLargerOfReachAndInflow) {
  struct Case {
    double gained, cameIn, reach;
    bool off;
  } cases[] = {
      {0.0, 0.0, 2088.0, false},        // kept
      {-197.1, 0.0, 2088.0, true},      // 9.4 % lost at a steady discharge
      {-20.0, 0.0, 2088.0, false},      // 0.96 %: within
      {-21.0, 0.0, 2088.0, true},       // 1.01 %
      {-396.0, 360.0, 2088.0, true},    // lost where water came in
      {357.0, 360.0, 200.0, false},     // a wave larger than the reach: 1 % of what came in
      {355.0, 360.0, 200.0, true},      // 5 m3 of 360
      {0.023, 0.0, 2088.0, false},      // a drift of round-off size
  };
  for (const Case& c : cases)
    EXPECT_EQ(waterAccountOff(c.gained, c.cameIn, c.reach), c.off) << c.gained << " " << c.cameIn << " " << c.reach;
}

}  // namespace
}  // namespace quelm
