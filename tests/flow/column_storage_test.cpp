// The share of a water column's plan area that stores the water it gains:
// a corner on dry ground above the water beside it takes none, and a wet
// corner beside dry columns stores for their quarters too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "flow/discretisation/column_storage.h"
#include "flow/discretisation/surface_storage.h"

namespace quelm::test {
namespace {

TEST(ColumnStorage, ACornerTakesWaterWhenWetOrBelowTheWaterBesideIt) {
  struct Case {
    const char* name;
    double level, bed, waterBeside;
    bool takes;
  } cases[] = {
      {"wet", 0.85, 0.6, 0.85, true},
      {"wet, the only water around", 0.85, 0.6, -HUGE_VAL, true},
      {"dry bank below the river beside it", 0.55, 0.55, 0.6, true},
      {"dry bank above the river beside it", 1.0, 1.0, 0.85, false},
      {"dry bank level with the river", 0.85, 0.85, 0.85, false},
      {"a film of the dry depth counts as dry", 1.000001, 1.0, 0.9, false},
      {"dry ground with no water around", 1.0, 1.0, -HUGE_VAL, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cornerTakesWater(c.level, c.bed, c.waterBeside), c.takes) << c.name;
}

// A side-wall corner of bed 0.75 m at the front of a rising river: the
// bank's wet corners below it (bed 0.45 m) at 0.73-0.74 m, a wall corner
// beside it already wet at 0.76 m. The wall corner does not wet it; water
// over flat ground does spread.
TEST(ColumnStorage, TheWaterBesideACornerComesUpFromLowerGround) {
  struct Case {
    const char* name;
    double bed;
    std::vector<WetCorner> beside;
    double water;
  } cases[] = {
      {"the wet wall corner beside it does not count", 0.75, {{0.73, 0.45}, {0.74, 0.45}, {0.76, 0.75}}, 0.74},
      {"the highest of the lower ones", 0.75, {{0.77, 0.45}, {0.74, 0.45}, {0.76, 0.75}}, 0.77},
      {"flat ground: the highest of all", 0.75, {{0.76, 0.75}, {0.752, 0.75}}, 0.76},
      {"higher ground only", 0.75, {{0.9, 0.85}}, 0.9},
      {"no water", 0.75, {}, -HUGE_VAL},
  };
  for (const Case& c : cases) EXPECT_EQ(waterBesideCorner(c.bed, c.beside), c.water) << c.name;
  EXPECT_FALSE(cornerTakesWater(0.75, 0.75, waterBesideCorner(0.75, cases[0].beside)));
}

TEST(ColumnStorage, AColumnStoresOverTheQuartersOfItsCornersThatTakeWater) {
  const StorageCorner wet{true, 1.0}, dry{false, 1.0}, besideDry{true, 0.5};
  struct Case {
    const char* name;
    std::array<StorageCorner, 4> corners;
    double share;
  } cases[] = {
      {"all wet", {wet, wet, wet, wet}, 1.0},
      // The bank column whose outer corners stand on dry ground rises at
      // its river-side corners only: twice the rise of its plan area.
      {"half-wet bank", {wet, dry, dry, wet}, 0.5},
      {"one wet corner", {dry, dry, wet, dry}, 0.25},
      // A wet corner with a dry column of equal area beside it holds the
      // water of the dry column's quarter too.
      {"two corners beside a dry column", {wet, besideDry, besideDry, wet}, 1.5},
      {"one corner beside a dry column, the rest dry", {besideDry, dry, dry, dry}, 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(columnStorageShare(c.corners), c.share) << c.name;
}

// After an unconverged step the column's pressure is shifted to stand for
// the rise of the water it stored: rho g = 9810 Pa a metre.
TEST(ColumnStorage, APressureShiftMakesTheTopPressureStandForTheStoredRise) {
  struct Case {
    const char* name;
    double rise, pressureRise, shift;
  } cases[] = {
      {"converged: the pressure rose with the water", 0.01, 98.1, 0.0},
      {"the pressure rose half the water's rise", 0.02, 98.1, 98.1},
      {"the pressure rose while the water fell", -0.01, 49.05, -147.15},
      {"still water", 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(pressureShiftForRise(c.rise, c.pressureRise), c.shift, 1e-9) << c.name;
}

}  // namespace
}  // namespace quelm::test
