// The steps of one surface update on the box of the restart tests (3 x 2
// columns of three 0.5 m cells, bed at 10 m, water at 11.5 m) with the rigid
// shift of F 36 = 3 towards a time-series level of 12 m.
#include <gtest/gtest.h>

#include <string>

#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("surface-") + info->test_suite_name() + "-" + info->name();
}

class SurfaceDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::buildRestartBox());
    // Layers between the bed and the water level, which the generator
    // takes from the grid levels.
    GridAlgorithm = 2;
    Blocks[1].zLevelFlag = 1;
    FreeSurfaceOption = 3;
    ZRef = -1e20;
    NoSurfaceUpdates = 0;
    RemetricFlag = 0;
    for (Vec1<double>* a : {&TimeiTime, &TimeiZRef, &TimeiZRef2})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(4));
      }
    TimeiTime[0] = 0;
    TimeiZRef[0] = 12.0;
    NoTimeiSteps = 1;
  }
  void TearDown() override { NoTimeiSteps = 0; }

  bool allCornersAt(double level) {
    const Block& b = Blocks[1];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (GridZ[i][j][NoGridK] != level) return false;
    return true;
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// The shift and the regeneration: every corner at the series level, the
// cells rebuilt up to it, the geometry flagged for the flow solver.
TEST_F(SurfaceDriverTest, RigidShiftRegeneratesTheGrid) {
  surface();
  EXPECT_TRUE(allCornersAt(12.0));
  EXPECT_EQ(NoSurfaceUpdates, 1);
  EXPECT_EQ(RemetricFlag, 1);
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  EXPECT_NEAR(volume, 6 * 2.0 * 2.0, 1e-9) << "six 2 m2 columns, 2 m deep";
  EXPECT_NE(log().find("Regenerating mesh from surface computation, cells: 18 "), std::string::npos) << log();
}

// A sediment run without F 166 and outside block mode moves the levels but
// keeps the grid and the old values.
TEST_F(SurfaceDriverTest, SedimentRunKeepsTheGrid) {
  FlagTSC = 1;
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  surface();
  FlagTSC = 0;
  EXPECT_TRUE(allCornersAt(12.0));
  EXPECT_EQ(RemetricFlag, 1);
  double after = 0;
  for (int c = 1; c <= NoCells; ++c) after += Cvol[c];
  EXPECT_DOUBLE_EQ(after, volume);
  EXPECT_EQ(log().find("Regenerating mesh"), std::string::npos);
}

// The hand-overs and the pressure after the update: F 116 hands the default
// driver to surface2DLL; F 323 takes the modular driver, which never does;
// F 128 = -1 clears the pressures.
TEST_F(SurfaceDriverTest, HandOversAndPressureAfterTheUpdate) {
  struct Case {
    int modularFlag, surface2DLL, pressureAfter;
    bool updated;
  } cases[] = {{0, 3, 0, false}, {1, 3, 0, true}, {0, 0, -1, true}};
  for (const Case& k : cases) {
    ModularSurfaceUpdate = k.modularFlag;
    Surface2DLLOption = k.surface2DLL;
    PressureAfterSurfaceOption = k.pressureAfter;
    NoSurfaceUpdates = 0;
    for (int c = 0; c <= NoCells; ++c) Pres[c] = 500;
    surface();
    EXPECT_EQ(NoSurfaceUpdates, k.updated ? 1 : 0) << k.modularFlag << " " << k.surface2DLL;
    EXPECT_EQ(Pres[1], k.pressureAfter == -1 ? 0 : 500);
  }
  ModularSurfaceUpdate = Surface2DLLOption = PressureAfterSurfaceOption = 0;
}

// Full unstructured arrays during the regeneration end the run after the
// generator's message, instead of going on with a partial grid.
TEST_F(SurfaceDriverTest, FullArraysEndTheRun) {
  EXPECT_EXIT(
      {
        MaxCeller = 9;  // the new grid needs 12 cells
        surface();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_NE(log().find("Error: the grid could not be regenerated after the surface update"), std::string::npos)
      << log();
}

}  // namespace
}  // namespace quelm
