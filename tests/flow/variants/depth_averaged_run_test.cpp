// Complete runs of the depth-averaged solutions on grids that the grid
// generator builds with their depth-averaged layer (letters U and W): the
// wind set-up of a closed basin with the layer alone (F 68 = 3) and the
// uniform flow of a channel with the hydrostatic solution (F 68 = 1).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "control/control.h"
#include "engined2/driver.h"
#include "flow/sources.h"
#include "flow/variants/depth_averaged.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "support/cross_sections.h"
#include "support/grid_file.h"
#include "support/run_case.h"

namespace quelm {
namespace {

class DepthAveragedRun : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // Runs the letters of `control` on the grid of ni x nj columns with grid
  // line (i, j) at (dx i, dy j), bed 0 and water level `depth`.
  void run(const std::string& control, int ni, int nj, double dx, double dy, double depth) {
    dir_.write("control", control);
    dir_.write("unstruc", test::regeneratedGridFile(ni, nj, 4, [=](int i, int j) {
                 return test::GridLine{0.0, depth, dx * i, dy * j};
               }));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
    ASSERT_EQ(ErrorFlag, 0);
    ASSERT_NE(depthAveragedLayerBlock(), 0);
    EXPECT_EQ(static_cast<int>(layerColumns().size()), ni * nj);
  }

  test::CaseDir dir_;
  test::InDir in_{dir_};
};

// Wind along a closed basin 1000 m long and 2 m deep: the pressure
// difference over the length is the wind stress times the length over the
// depth, in the three-dimensional cells that the layer's values reach.
TEST_F(DepthAveragedRun, WindSetUpOfAClosedBasin) {
  constexpr double length = 1000, depth = 2, speed = 10;
  run("Wind basin: 20 x 1 columns of 50 m x 50 m, flat bed at 0 m, water at 2 m\n"
      "G 1 23 4 6 1\nN 0 1 1.0\nF 64 2\nF 2 UW\nF 68 3\nF 52 10 1 0\nK 1 20 50000\nK 4 1 1 1 200 1 1\n",
      20, 1, 50, 50, depth);
  const int west = test::columnAt(25, 25).front(), east = test::columnAt(975, 25).back();
  ASSERT_NEAR(Czcenter[east] + Ckdist[east], depth, 1e-9);
  const double gradient = (Pres[east] - Pres[west]) / (Cxcenter[east] - Cxcenter[west]);
  const double expected = 0.0012 * windDragFactor(speed) * length / depth;
  EXPECT_NEAR(gradient * length, expected, 0.05 * expected);
}

// A straight channel 40 m long, 3 m wide and 1 m deep carrying 0.5 m3/s:
// every cross-section of the layer carries the inflow, and the pressure
// slope is the friction slope of the log law (the layer's wall law at
// mid-depth gives a few per cent less).
TEST_F(DepthAveragedRun, UniformChannelFlow) {
  constexpr double width = 3, depth = 1, ks = 0.001;
  run("Channel: 10 x 3 columns of 4 m x 1 m, flat bed at 0 m, water at 1 m\n"
      "G 1 13 6 6 1\nN 0 1 1.0\nF 64 2\nF 314 1 1\nF 237 1 0.5\nF 237 2 0.5\nF 2 UW\nF 68 1\nF 16 0.001\n"
      "K 1 40 50000\nK 4 1 1 1 200 1 1\n",
      10, 3, 4, 1, depth);
  const Block& layer = Blocks[depthAveragedLayerBlock()];
  const double inflow = GroupDischarge[1];
  // The discharges through the layer's own surfaces, by section.
  std::map<long, double> q;
  for (int s = layer.firstSurface; s <= layer.lastSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0 || std::fabs(Fareax[s]) < 10 * (std::fabs(Fareay[s]) + std::fabs(Fareaz[s]))) continue;
    q[std::lround(500.0 * (Cxcenter[a] + Cxcenter[b]))] += (Cxcenter[b] > Cxcenter[a] ? 1.0 : -1.0) * Fflux[s];
  }
  ASSERT_EQ(q.size(), 9u);
  for (const auto& [x, flux] : q) EXPECT_NEAR(flux, inflow, 1e-6 * inflow) << "section at x = " << x / 1000.0;

  const std::vector<int> up = test::columnAt(10, 1.5), down = test::columnAt(30, 1.5);
  const double slope = (Pres[up.front()] - Pres[down.front()]) / (9810 * (Cxcenter[down.front()] - Cxcenter[up.front()]));
  const double mean = inflow / 1000 / (width * depth);
  const double ustar = 0.4 * mean / (std::log(30 * depth / ks) - 1);
  const double friction = ustar * ustar / (9.81 * width * depth / (width + 2 * depth));
  EXPECT_NEAR(slope, friction, 0.10 * friction);
}

}  // namespace
}  // namespace quelm
