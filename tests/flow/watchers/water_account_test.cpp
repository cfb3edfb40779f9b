// The water account's limit: 1 % of the water that came in net or 0.1 % of
// the reach's water at the start, whichever is larger; both ends.
#include "flow/watchers/water_account.h"

#include <gtest/gtest.h>

#include <string>

namespace quelm {
namespace {

TEST(WaterAccount, OffBeyondTheLargerOfOnePercentOfInflowAndATenthOfAPercentOfTheReach) {
  struct Case {
    double gained, cameIn, reach;
    bool off;
  } cases[] = {
      {0.0, 0.0, 2088.0, false},     // kept
      {-2.0, 0.0, 2088.0, false},    // 0.096 % of the reach at a steady discharge: within
      {-2.2, 0.0, 2088.0, true},     // 0.105 %
      {-5.82, 84.0, 540.0, true},    // 7 % of a wave's 84 m3, 1.1 % of the reach
      {83.2, 84.0, 540.0, false},    // 0.95 % of what came in, above 0.1 % of the reach
      {83.1, 84.0, 540.0, true},     // 1.07 %
      {357.0, 360.0, 200.0, false},  // a wave larger than the reach: 1 % of what came in
      {355.0, 360.0, 200.0, true},   // 5 m3 of 360
      {0.023, 0.0, 2088.0, false},   // a drift of round-off size
  };
  for (const Case& c : cases)
    EXPECT_EQ(waterAccountOff(c.gained, c.cameIn, c.reach), c.off) << c.gained << " " << c.cameIn << " " << c.reach;
  EXPECT_DOUBLE_EQ(waterAccountLimit(84.0, 540.0), 0.84);
  EXPECT_DOUBLE_EQ(waterAccountLimit(0.0, 2088.0), 2.088);
}

// The warning advises the column volume balance to a run of another method,
// and never to a run that already uses it.
TEST(WaterAccount, RemedyNeverAdvisesTheMethodInUse) {
  const std::string balance = "The column volume balance, F 36 = 5 and 6, keeps the water";
  for (SurfaceMethod m : {SurfaceMethod::ColumnBalance, SurfaceMethod::ColumnBalanceInside}) {
    const std::string text = waterAccountRemedy(m);
    EXPECT_EQ(text.find(balance), std::string::npos) << text;
    EXPECT_NE(text.find("that this run uses keeps the water only in columns whose cell count holds"), std::string::npos);
  }
  for (SurfaceMethod m : {SurfaceMethod::BlockSurfaceFlux, SurfaceMethod::BlockOutflow, SurfaceMethod::FroudeWeighted})
    EXPECT_NE(std::string(waterAccountRemedy(m)).find(balance), std::string::npos);
}

}  // namespace
}  // namespace quelm
