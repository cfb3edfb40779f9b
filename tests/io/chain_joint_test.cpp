#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "io/chain_joint.h"

namespace quelm {
namespace {

// The shared column of a channel 3 m wide in 3 columns of 1 m, its two grid
// lines 5 m apart (x 100 and 105), bed at 0, water at 1 m: crossing by
// crossing, both lines at each j.
std::vector<JointPoint> sharedColumn() {
  std::vector<JointPoint> points;
  for (int j = 0; j <= 3; ++j)
    for (double x : {100.0, 105.0}) points.push_back({x, 1.0 * j, 0.0, 1.0});
  return points;
}

TEST(ChainJoint, ToleranceIsAThousandthOfTheShortestSpacing) {
  EXPECT_DOUBLE_EQ(jointTolerance(sharedColumn()), 1e-3);
  // Points written with six decimals still meet on a grid of millimetre cells.
  std::vector<JointPoint> tiny = sharedColumn();
  for (JointPoint& p : tiny) p.x *= 1e-3, p.y *= 1e-3;
  EXPECT_DOUBLE_EQ(jointTolerance(tiny), 1e-5);
}

struct GapCase {
  const char* name;
  int index;                  // the crossing changed
  JointPoint change;          // added to it on the neighbour's side
  JointGap::Kind kind;
  double gap;
};
void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class ChainJointGap : public ::testing::TestWithParam<GapCase> {};

// The first kind of difference (position, bed, water) beyond the tolerance,
// with the crossing where it is largest.
TEST_P(ChainJointGap, ReportsTheFirstKindBeyondTheTolerance) {
  const GapCase& k = GetParam();
  const std::vector<JointPoint> own = sharedColumn();
  std::vector<JointPoint> theirs = own;
  JointPoint& p = theirs[k.index];
  p.x += k.change.x, p.y += k.change.y, p.bed += k.change.bed, p.water += k.change.water;
  // A second, smaller difference of the same kind elsewhere is not the one named.
  if (k.kind != JointGap::None) theirs[0].water += 0.002;
  const JointGap gap = compareJoint(own, theirs, jointTolerance(own));
  EXPECT_EQ(gap.kind, k.kind);
  if (k.kind == JointGap::None) return;
  EXPECT_EQ(gap.index, k.index);
  if (std::isnan(k.gap))
    EXPECT_TRUE(std::isnan(gap.gap));
  else
    EXPECT_NEAR(gap.gap, k.gap, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainJointGap,
    ::testing::Values(GapCase{"Meets", 3, {0, 0, 0, 0}, JointGap::None, 0},
                      GapCase{"WithinTolerance", 3, {0.0005, 0, 0.0009, -0.0009}, JointGap::None, 0},
                      GapCase{"Moved92mDownstream", 5, {92, 0, 0, 0}, JointGap::Position, 92},
                      GapCase{"MovedAcross", 2, {0, 0.3, 0, 0}, JointGap::Position, 0.3},
                      GapCase{"PositionBeforeBed", 4, {0.01, 0, 0.5, 0}, JointGap::Position, 0.01},
                      GapCase{"BedLower", 6, {0, 0, -0.2, 0}, JointGap::Bed, 0.2},
                      GapCase{"Deeper", 1, {0, 0, 0, 1.5}, JointGap::Water, 1.5},
                      GapCase{"NotANumber", 7, {0, 0, NAN, 0}, JointGap::Bed, NAN}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST(ChainJoint, DifferentCrossingCountsDoNotMeet) {
  const std::vector<JointPoint> own = sharedColumn();
  const std::vector<JointPoint> theirs(own.begin(), own.end() - 2);
  EXPECT_EQ(compareJoint(own, theirs, 1e-3).kind, JointGap::Count);
}

}  // namespace
}  // namespace quelm
