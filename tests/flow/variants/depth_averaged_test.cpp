// The depth-averaged solutions on a box with its layer: the column sums of
// the layer's momentum equations, the copy of the layer down the columns,
// the vertical fluxes from continuity, the refusal of a grid without a
// layer, one time step per call from the sediment loop, and two complete
// runs against the physics: the wind set-up of a closed basin and the
// uniform flow of a channel.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/turbulence/turbulence.h"
#include "flow/variants/depth_averaged.h"
#include "flow/variants/layer_grid.h"
#include "flow/variants/variants.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/surface_arrays.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

class DepthAveraged : public test::LayerGrid {
 protected:
  static void allocateOldTimeArrays() {
    for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Pres_old, &Ck_old, &Ceps_old})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(U.size()));
      }
  }

  // A channel along x: inflow through the west faces of the first column
  // line, outflow through the east faces of the last.
  void channelGroups(double discharge) {
    setGroup(1, 1, 0, discharge, westFaces());
    setGroup(2, 0, 0, discharge, eastFaces());
  }

  static std::string logText() {
    std::ifstream in("rezizo.mpi1");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Each layer cell takes what the boundary conditions give the cells of its
// column: with an inflow group on the west faces, the layer cells over the
// first column line gain exactly the inflow terms of their columns' cells
// (U through CinvAp, V through Cap and Csource), and the other layer cells
// gain nothing.
TEST_F(DepthAveraged, LayerCellsCarryTheColumnSumsOfTheBoundaryTerms) {
  buildWithLayer(BoxBlock{.nI = 3, .nJ = 2, .nK = 3, .dx = 2, .dz = 0.5});
  channelGroups(600);
  setResidualNorms();
  RelaxVel = InvRelaxVel = 1;
  const int layer = depthAveragedLayerBlock();
  ASSERT_EQ(layer, 2);
  const int inflowFaces = DischargeGroups[1].surfaceCount;

  // The boundary terms of every cell in the U (1) and V (2) equations.
  auto boundaryTerms = [](int equation) {
    FirstCell = 1, LastCell = NoCells;
    Equation = equation;
    for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 0;
    boundary();
    std::vector<std::pair<double, double>> t(NoCells + 1);
    for (int c = 1; c <= NoCells; ++c) t[c] = {Cap[c], Csource[c]};
    return t;
  };
  const auto termsU = boundaryTerms(1), termsV = boundaryTerms(2);

  struct Layer {
    std::vector<double> capU, capV, sourceV;
  };
  auto layerEquations = [&](bool inflow) {
    DischargeGroups[1].surfaceCount = inflow ? inflowFaces : 0;
    FirstCell = Blocks[layer].firstCell, LastCell = Blocks[layer].lastCell;
    FirstSurface = Blocks[layer].firstSurface, LastSurface = Blocks[layer].lastSurface;
    for (int c = 1; c <= NoCells; ++c) U[c] = 0.2, V[c] = 0.05, Pres[c] = 0;
    Equation = 1;
    computeEddyViscosity(FirstCell, LastCell);
    computeCoefficients(FirstSurface, LastSurface);
    solveMomentumColumns(2);
    Layer e{std::vector<double>(NoCells + 1), std::vector<double>(NoCells + 1), std::vector<double>(NoCells + 1)};
    for (int c = FirstCell; c <= LastCell; ++c) e.capU[c] = 1 / CinvAp[c], e.capV[c] = Cap[c], e.sourceV[c] = Csource[c];
    return e;
  };
  const Layer with = layerEquations(true), without = layerEquations(false);
  EXPECT_EQ(ErrorFlag, 0);

  int fed = 0;
  for (const LayerColumn& col : layerColumns()) {
    double capU = 0, capV = 0, sourceV = 0;
    for (int c : columnFromTop(col.topCell)) capU += termsU[c].first, capV += termsV[c].first, sourceV += termsV[c].second;
    const int l = col.layerCell;
    if (capU > 0) ++fed;
    EXPECT_NEAR(with.capU[l] - without.capU[l], capU, 1e-9 * (1 + capU)) << "layer cell " << l;
    EXPECT_NEAR(with.capV[l] - without.capV[l], capV, 1e-9 * (1 + capV)) << "layer cell " << l;
    EXPECT_NEAR(with.sourceV[l] - without.sourceV[l], sourceV, 1e-9 * (1 + std::fabs(sourceV))) << "layer cell " << l;
  }
  EXPECT_EQ(fed, 2);  // the two columns of the first line
}

// The copy-down gives every cell of a column its layer cell's pressure, or
// all the layer's values with W = 0; the layer cells keep theirs.
TEST_F(DepthAveraged, CopyDownGivesTheColumnsTheLayerValues) {
  buildWithLayer(BoxBlock{.nI = 2, .nJ = 2, .nK = 3});
  for (LayerCopy what : {LayerCopy::Pressure, LayerCopy::AllFields}) {
    for (int c = 1; c <= NoCells; ++c)
      U[c] = c, V[c] = 2 * c, W[c] = 3 * c, Pres[c] = 4 * c, Ck[c] = 5 * c, Ceps[c] = 6 * c, Cgamma[c] = 7 * c;
    copyLayerDown(what);
    const bool all = what == LayerCopy::AllFields;
    ASSERT_EQ(layerColumns().size(), 4u);
    for (const LayerColumn& col : layerColumns()) {
      const int l = col.layerCell;
      EXPECT_EQ(U[l], l);
      EXPECT_EQ(Pres[l], 4 * l);
      const std::vector<int> column = columnFromTop(col.topCell);
      ASSERT_EQ(column.size(), 3u);
      for (int c : column) {
        EXPECT_EQ(Pres[c], Pres[l]) << "cell " << c;
        EXPECT_EQ(U[c], all ? U[l] : c) << "cell " << c;
        EXPECT_EQ(V[c], all ? V[l] : 2 * c) << "cell " << c;
        EXPECT_EQ(W[c], all ? 0 : 3 * c) << "cell " << c;
        EXPECT_EQ(Ck[c], all ? Ck[l] : 5 * c) << "cell " << c;
        EXPECT_EQ(Ceps[c], all ? Ceps[l] : 6 * c) << "cell " << c;
        EXPECT_EQ(Cgamma[c], all ? Cgamma[l] : 7 * c) << "cell " << c;
      }
    }
  }
}

// The vertical fluxes and W of a column of three cells (unit top areas)
// whose cells take in 2, 1 and -0.5 kg/s horizontally, top to bottom, by the
// F 69 fourth value; W starts at 0.01 everywhere, the fluxes at 0.
TEST_F(DepthAveraged, VerticalFluxesFromTheHorizontalInflow) {
  struct Case {
    int option;
    double upperFlux, lowerFlux, middleW;  // top/middle and middle/bottom surfaces
  } cases[] = {
      {0, -2, -3, -0.0025},                      // down from the top: every cell but the bottom balances
      {1, 0.5, -0.5, 0},                         // up from the bed: every cell but the top balances
      {2, -1.5, -0.25, -0.001},                  // W of each cell from its own inflow
      {3, 1.54, 1.59, 0.0078},                   // the same relaxed by 0.8
      {4, -2 + 2.5 / 3, -3 + 5 / 3.0, -0.00125},  // the net inflow spread first, then as 0
      {5, 0, 0, 0.01},                           // nothing changes
  };
  buildWithLayer(BoxBlock{.nI = 1, .nJ = 1, .nK = 3}, false);
  const int bottom = cell(0, 0, 0), middle = cell(0, 0, 1), top = cell(0, 0, 2);
  const int upper = Csurft[middle], lower = Csurft[bottom];
  for (const Case& k : cases) {
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (int c = 1; c <= NoCells; ++c) W[c] = 0.01;
    Csource[top] = 2, Csource[middle] = 1, Csource[bottom] = -0.5;
    setVerticalFluxesFromInflow(k.option, NoCells);
    EXPECT_NEAR(Fflux[upper], k.upperFlux, 1e-12) << "option " << k.option;
    EXPECT_NEAR(Fflux[lower], k.lowerFlux, 1e-12) << "option " << k.option;
    EXPECT_NEAR(W[middle], k.middleW, 1e-12) << "option " << k.option;
  }
}

// A column of one cell keeps its fluxes and W whatever the option.
TEST_F(DepthAveraged, OneCellColumnsKeepTheirFluxes) {
  buildWithLayer(BoxBlock{.nI = 2, .nJ = 1, .nK = 1}, false);
  for (int option = 0; option <= 4; ++option) {
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0.5 * s;
    for (int c = 1; c <= NoCells; ++c) W[c] = 0.25, Csource[c] = 3;
    setVerticalFluxesFromInflow(option, NoCells);
    for (int s = 1; s <= NoSurface; ++s) EXPECT_EQ(Fflux[s], 0.5 * s) << "option " << option;
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(W[c], 0.25) << "option " << option;
  }
}

// Cold water west of warm water: the horizontal density difference pushes
// every cell of both columns towards the warm side with the hydrostatic
// force g x density difference x depth of the cell centre x face area (the
// one-sided difference across one column at both edges).
TEST_F(DepthAveraged, BuoyancyForceOfTheColumnsIsTheHydrostaticOne) {
  buildWithLayer(BoxBlock{.nI = 2, .nJ = 1, .nK = 2, .dx = 1, .dy = 2, .dz = 0.5}, false);
  ASSERT_TRUE(Ccomp.allocate(1, U.size()));
  constexpr double cold = 4, warm = 20;
  for (int k = 0; k < 2; ++k) Ccomp[0][cell(0, 0, k)] = cold, Ccomp[0][cell(1, 0, k)] = warm;
  const double difference = kSpecificWeight * (waterDensity(cold) - waterDensity(warm));  // N/m3
  constexpr double area = 2 * 0.5;                                                     // side face, m2
  for (int i = 0; i < 2; ++i) {
    const std::vector<int> column = columnFromTop(cell(i, 0, 1));
    const std::vector<double> forces = columnBuoyancyForces(column, 1);
    ASSERT_EQ(forces.size(), 2u);
    EXPECT_NEAR(forces[0], difference * 0.25 * area, 1e-12) << "column " << i << ", top cell";
    EXPECT_NEAR(forces[1], difference * 0.75 * area, 1e-12) << "column " << i << ", bottom cell";
    for (double f : columnBuoyancyForces(column, 2)) EXPECT_NEAR(f, 0, 1e-12) << "column " << i << ", V equation";
  }
}

// The wind of the time series at a time: interpolated between the entries
// around it, extrapolated from the first interval before the first time,
// the last entry after the last time; one entry holds throughout; without a
// series the F 52 wind.
TEST_F(DepthAveraged, WindOfTheTimeSeries) {
  buildWithLayer(BoxBlock{}, false);
  ASSERT_TRUE(TimeiTime.allocate(4));
  ASSERT_TRUE(TimeiWind.allocate(4, 3));
  const double times[] = {10, 20, 40};
  const double speeds[] = {4, 8, 2};
  for (int e = 0; e < 3; ++e) TimeiTime[e] = times[e], TimeiWind[e][0] = speeds[e], TimeiWind[e][1] = 1, TimeiWind[e][2] = 0;
  FSets.Wind[0] = 7, FSets.Wind[1] = 0, FSets.Wind[2] = 1;
  struct Case {
    int entries;
    double time, speed, dx;
  } cases[] = {
      {0, 15, 7, 0},   // no series
      {3, 15, 6, 1},   // between the first two
      {3, 30, 5, 1},   // between the last two
      {3, 0, 0, 1},    // before the first time: extrapolated from the first interval
      {3, 50, 2, 1},   // after the last time
      {1, 50, 4, 1},   // a single entry
  };
  for (const Case& k : cases) {
    NoTimeiSteps = k.entries;
    const std::array<double, 3> wind = windAtTime(k.time);
    EXPECT_NEAR(wind[0], k.speed, 1e-9) << k.entries << " entries, time " << k.time;
    EXPECT_NEAR(wind[1], k.dx, 1e-9) << k.entries << " entries, time " << k.time;
  }
  NoTimeiSteps = 0;
}

// Neither solution computes a grid without its layer, or a layer that does
// not hold one cell per column.
TEST_F(DepthAveraged, GridWithoutAFittingLayerIsRefused) {
  struct Case {
    void (*solve)();
    bool layer;
    const char* message;
  } cases[] = {
      {solveFlowHydrostatic, false, "depth-averaged and hydrostatic flow solution (F 68 = 1) needs the depth-averaged layer block"},
      {solveFlow2DBlock, false, "2D-block flow solution (F 68 = 3) needs the depth-averaged layer block"},
      {solveFlow2DBlock, true, "the layer block 2 holds 3 cells for 4 columns"},
      {solveFlowHydrostatic, true, "pairs the depth-averaged layer cell 10 with the water column of top cell 4, which it does not cover"},
  };
  for (const Case& k : cases) {
    buildWithLayer(BoxBlock{.nI = 2, .nJ = 2, .nK = 2}, k.layer);
    // A layer short of a cell, or one whose second and third cells are
    // numbered the other way round (j outer over a block numbered i outer).
    if (k.solve == solveFlow2DBlock && k.layer) Blocks[2].lastCell -= 1;
    if (k.solve == solveFlowHydrostatic && k.layer) {
      std::swap(Cpoint1[10], Cpoint1[11]);
      std::swap(Cpoint3[10], Cpoint3[11]);
    }
    EXPECT_EXIT(k.solve(), ::testing::ExitedWithCode(255), "");
    EXPECT_NE(logText().find(k.message), std::string::npos) << k.message;
  }
}

// A vanishing centre coefficient of the layer's U equation is recorded in
// the shared log and the error flag, and the call ends before V; nothing
// ends the process.
TEST_F(DepthAveraged, VanishingCentreCoefficientSetsTheErrorFlag) {
  buildWithLayer(BoxBlock{.nI = 2, .nJ = 1, .nK = 2});
  const int layer = depthAveragedLayerBlock();
  FirstCell = Blocks[layer].firstCell, LastCell = Blocks[layer].lastCell;
  // No wall faces, no neighbour coefficients, no boundary terms: nothing
  // gives the layer cells a centre coefficient.
  for (int s = 1; s <= NoSurface; ++s) Fflagflow[s] = 0;
  markWallCells();
  for (int c = 1; c <= NoCells; ++c) {
    Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0;
    V[c] = 0.125;
  }
  const Row<double> cf = Cf;
  solveMomentumColumns(2);
  EXPECT_EQ(ErrorFlag, 1);
  EXPECT_EQ(Equation, 1);
  EXPECT_EQ(Cf.data(), cf.data());
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(V[c], 0.125);
  std::ifstream in("rezizo");
  std::stringstream shared;
  shared << in.rdbuf();
  EXPECT_NE(shared.str().find("Error 4, Cap(" + std::to_string(FirstCell) + ") = 0.000000e+00\n"), std::string::npos);
  EXPECT_NE(shared.str().find("Bed level: 0.000000e+00b = 1, i = 2, j = 2\nWater level: 2.000000e+00"),
            std::string::npos)
      << shared.str();
  EXPECT_NE(std::string(StatusText).find("Error, Cap("), std::string::npos);
}

// From the sediment loop (F 37 not 0) one call is one time step: Time
// advances by TimeStep and Iter is the loop's. A run of its own restarts
// Time and makes K 1 outer iterations, ending with Iter at the last of
// them (the end report counts the steps by it).
TEST_F(DepthAveraged, SedimentLoopCallIsOneTimeStep) {
  struct Case {
    void (*solve)();
    int flagTSC;
    int iter;
    double time;
  } cases[] = {
      {solveFlowHydrostatic, 1, 7, 12},
      {solveFlow2DBlock, 1, 7, 12},
      {solveFlowHydrostatic, 0, 3, 6},
      {solveFlow2DBlock, 0, 3, 6},
  };
  for (const Case& k : cases) {
    buildWithLayer(BoxBlock{.nI = 4, .nJ = 1, .nK = 2});
    channelGroups(200);
    allocateOldTimeArrays();
    TimeStep = 2;
    FSets.InnerIterMax = 1;
    KSets.iterGlobalMax = 3;
    FSets.FlagTSC = k.flagTSC;
    Iter = 7;
    Time = 10;
    k.solve();
    EXPECT_EQ(ErrorFlag, 0);
    EXPECT_EQ(Iter, k.iter);
    EXPECT_DOUBLE_EQ(Time, k.time);
    EXPECT_EQ(WaterFlowFlag, 0);
  }
}

// Wind along a closed basin 1000 m long and 2 m deep, the layer alone
// (F 68 = 3): the water piles up at the lee end until the pressure gradient
// balances the wind stress, so the pressure difference over the length is
// the stress times the length over the depth, in every cell of the columns.
TEST_F(DepthAveraged, WindSetUpOfAClosedBasin) {
  constexpr double length = 1000, depth = 2, speed = 10;
  buildWithLayer(BoxBlock{.nI = 20, .nJ = 1, .nK = 2, .dx = 50, .dy = 50, .dz = 1});
  FSets.Hydrostatic = 3;
  FSets.Wind[0] = speed, FSets.Wind[1] = 1, FSets.Wind[2] = 0;
  KSets.iterGlobalMax = 20;
  FSets.InnerIterMax = 1;
  solveFlow2DBlock();
  ASSERT_EQ(ErrorFlag, 0) << logText();
  const double stress = 0.0012 * windDragFactor(speed);  // N/m2
  const int west = cell(0, 0, 0), east = cell(19, 0, 1);
  const double gradient = (Pres[east] - Pres[west]) / (Cxcenter[east] - Cxcenter[west]);
  const double expected = stress * length / depth;
  EXPECT_NEAR(gradient * length, expected, 0.05 * expected);

  for (const LayerColumn& col : layerColumns())
    for (int c : columnFromTop(col.topCell)) EXPECT_EQ(Pres[c], Pres[col.layerCell]);
}

// Uniform flow along a straight channel with the hydrostatic solution
// (F 68 = 1): every cross-section of the layer carries the inflow, and the
// pressure slope along the channel is the friction slope of the log law.
TEST_F(DepthAveraged, UniformChannelFlow) {
  constexpr double width = 3, depth = 1, discharge = 500;  // kg/s
  buildWithLayer(BoxBlock{.nI = 10, .nJ = 3, .nK = 4, .dx = 4, .dy = 1, .dz = 0.25});
  FSets.Hydrostatic = 1;
  Roughness = 0.001;
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;
  channelGroups(discharge);
  KSets.iterGlobalMax = 40;
  FSets.InnerIterMax = 1;
  solveFlowHydrostatic();
  ASSERT_EQ(ErrorFlag, 0) << logText();

  const Block& layer = Blocks[depthAveragedLayerBlock()];
  const std::vector<double> sections = sectionDischarges(layer.firstSurface, layer.lastSurface);
  ASSERT_EQ(sections.size(), 9u);
  for (double q : sections) EXPECT_NEAR(q, discharge, 1e-6 * discharge);

  const int up = layerCell(2, 1), down = layerCell(7, 1);
  const double slope = (Pres[up] - Pres[down]) / (9810 * (Cxcenter[down] - Cxcenter[up]));
  const double mean = discharge / 1000 / (width * depth);
  const double ustar = 0.4 * mean / (std::log(30 * depth / Roughness) - 1);
  const double radius = width * depth / (width + 2 * depth);
  const double friction = ustar * ustar / (9.81 * radius);
  // The layer's bed shear comes from the wall law at mid-depth, which gives
  // a few per cent less friction than the depth-averaged log law.
  EXPECT_NEAR(slope, friction, 0.10 * friction);
  // The three-dimensional velocities under the layer pressure, which no
  // pressure correction balances, still carry nearly the whole inflow.
  for (double q : sectionDischarges(1, Blocks[1].lastSurface)) EXPECT_NEAR(q, discharge, 0.05 * discharge);
}

}  // namespace
}  // namespace quelm::test
