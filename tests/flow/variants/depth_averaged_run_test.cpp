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
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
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
  // The runs leave their groups' discharges behind; the next test starts
  // without them.
  void TearDown() override {
    resetArrayPointers();
    for (double& q : GroupDischarge) q = 0;
  }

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

  // The channel of 10 x 3 columns of 4 m x 1 m, 1 m deep, carrying 0.5
  // m3/s under layer solution F 68 = `solution`, with the run's own lines.
  void runChannel(const std::string& lines, const char* solution) {
    run("Channel: 10 x 3 columns of 4 m x 1 m, flat bed at 0 m, water at 1 m\n"
        "G 1 13 6 6 1\nN 0 1 1.0\nF 64 2\nF 314 1 1\nF 237 1 0.5\nF 237 2 0.5\nF 2 UW\nW 1 35 1 1\n" +
            lines + "F 68 " + solution + "\n",
        10, 3, 4, 1, 1);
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

// A channel 40 m long, 3 m wide and 1 m deep carrying 0.5 m3/s,
// computed with each of the two layer solutions: the three-dimensional
// cells, which the results hold, carry what the layer carries through every
// cross-section, every inner cell keeps its mass balance, the mean velocity
// of a column is its layer cell's, and both discharge groups report their
// discharge.
TEST_F(DepthAveragedRun, ThreeDimensionalCellsCarryTheDischarge) {
  for (const char* solution : {"1", "3"}) {
    SCOPED_TRACE(std::string("F 68 = ") + solution);
    resetArrayPointers();
    runChannel("K 1 100 50000\nK 4 1 1 1 200 1 1\n", solution);
    const double inflow = GroupDischarge[1];
    const int last3D = Blocks[depthAveragedLayerBlock() - 1].lastSurface;
    const std::map<long, double> q = test::crossSectionDischarges(last3D);
    ASSERT_EQ(q.size(), 9u);
    for (const auto& [x, flux] : q) EXPECT_NEAR(flux, inflow, 1e-6 * inflow) << "section at x = " << x / 1000.0;
    for (const GroupCarriage& g : groupCarriages()) EXPECT_NEAR(g.through, g.given, 1e-6 * g.given) << g.group;
    EXPECT_TRUE(groupsCarryTheirDischarge());
    auto flux = [](int s) { return s >= 1 && s <= NoSurface ? Fflux[s] : 0.0; };
    const int last3DCell = Blocks[depthAveragedLayerBlock() - 1].lastCell;
    for (int c = 1; c <= last3DCell; ++c) {
      if (Cxcenter[c] < 4 || Cxcenter[c] > 36) continue;  // the columns beside the groups' faces
      const double net = flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]) + flux(Csurft[c]) -
                         flux(Csurfb[c]);
      EXPECT_NEAR(net, 0, 1e-9 * inflow) << "cell " << c;
    }
    for (const LayerColumn& col : layerColumns()) {
      double u = 0, volume = 0;
      for (int c : columnFromTop(col.topCell)) u += U[c] * Cvol[c], volume += Cvol[c];
      EXPECT_NEAR(u / volume, U[col.layerCell], 1e-9) << "column of top cell " << col.topCell;
    }
  }
}

// A transient run of either layer solution under the column volume balance
// (F 36 = 5): the surface stays, so the flow is that of a fixed surface and
// every cross-section carries the inflow. The storage of the moving surface
// let the layer's continuity go: the middle of the channel carried up to
// 1.7 times the inflow.
TEST_F(DepthAveragedRun, TransientRunUnderAMovingSurfaceMethodKeepsTheWater) {
  for (const char* solution : {"1", "3"}) {
    SCOPED_TRACE(std::string("F 68 = ") + solution);
    resetArrayPointers();
    runChannel("K 1 10 50000\nF 33 1 20\nF 36 5\nF 105 1\n", solution);
    const double inflow = GroupDischarge[1];
    const int last3D = Blocks[depthAveragedLayerBlock() - 1].lastSurface;
    const std::map<long, double> q = test::crossSectionDischarges(last3D);
    ASSERT_EQ(q.size(), 9u);
    for (const auto& [x, flux] : q) EXPECT_NEAR(flux, inflow, 1e-4 * inflow) << "section at x = " << x / 1000.0;
    EXPECT_NE(dir_.read(LogFileName).find("in this transient run every cell passes on what it receives"),
              std::string::npos);
  }
}

// The layer solutions compute under the grid's surface: a run that asks for
// a moving one (F 36) is told at the start, and the surface stays.
TEST_F(DepthAveragedRun, MovingSurfaceIsNotedAsNotApplied) {
  run("Channel: 10 x 3 columns of 4 m x 1 m, flat bed at 0 m, water at 1 m\n"
      "G 1 13 6 6 1\nN 0 1 1.0\nF 64 2\nF 314 1 1\nF 237 1 0.5\nF 237 2 0.5\nF 2 UW\nF 68 1\nF 36 2\nF 105 2\n"
      "K 1 10 50000\n",
      10, 3, 4, 1, 1);
  EXPECT_NE(dir_.read(LogFileName).find("Note: the depth-averaged and hydrostatic flow solution (F 68 = 1) does not "
                                        "move the water surface: the surface method F 36 = 2 is not applied"),
            std::string::npos);
  for (int c = 1; c <= Blocks[depthAveragedLayerBlock() - 1].lastCell; ++c)
    if (Ccellt[c] == 0) {
      EXPECT_NEAR(Czcenter[c] + Ckdist[c], 1.0, 1e-12) << c;
    }
}

}  // namespace
}  // namespace quelm
