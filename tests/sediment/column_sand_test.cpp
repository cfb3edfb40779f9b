// The shares of a column's corners in the water over it, by which the sand
// carried between columns leaves out what the bed's move did to a column.
#include "sediment/column_sand.h"

#include <gtest/gtest.h>

#include <array>

namespace quelm {
namespace {

TEST(ColumnSand, CornerSharesAreTheVolumeABilinearRiseAdds) {
  struct Case {
    const char* name;
    std::array<double, 4> x, y, share;
  } cases[] = {
      // A rectangle 4 m x 2 m: a quarter of its 8 m2 each.
      {"rectangle", {0, 4, 4, 0}, {0, 0, 2, 2}, {2, 2, 2, 2}},
      // A trapezoid, its bottom edge 2 m, its top 1 m, 1 m apart (1.5 m2):
      // a rise of 1 m at both bottom corners adds the integral of (1 - y)
      // (2 - y) over y from 0 to 1, 5/6 m3, the rest 2/3 m3.
      {"trapezoid", {0, 2, 1, 0}, {0, 0, 1, 1}, {5.0 / 12, 5.0 / 12, 1.0 / 3, 1.0 / 3}},
      // The same rectangle with its corners going round the other way.
      {"clockwise", {0, 0, 4, 4}, {0, 2, 2, 0}, {-2, -2, -2, -2}},
  };
  for (const Case& c : cases) {
    const std::array<double, 4> share = cornerVolumeShares(c.x, c.y);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(share[k], c.share[k], 1e-14) << c.name << " corner " << k;
  }
}

}  // namespace
}  // namespace quelm
