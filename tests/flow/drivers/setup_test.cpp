#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "model/records.h"
#include "model/run_values.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

class Setup : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    setRecordDefaults();
    for (double& n : ResidualNorm) n = 0;
    ComponentStartLaid = false;
  }

  // Makes group g an inflow of `discharge` kg/s through the given surfaces.
  static void inflow(int g, double discharge, std::initializer_list<int> surfaces) {
    DischargeGroup& group = DischargeGroups[g];
    group.groupKind = 1;
    group.discharge = discharge;
    group.surfaceCount = 0;
    for (int s : surfaces) group.surfaceList[group.surfaceCount++] = s;
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }
};

// One inflow of 1000 l/s through 10 m2, no wind, estimated turbulence: the
// mean inflow speed is 0.1 m/s.
TEST_F(Setup, NormsOfOneInflowGroup) {
  buildGrid(BoxBlock{.nI = 2, .dy = 5, .dz = 2});  // west faces of 5 x 2 m
  inflow(1, 1000, {Csurfw[1]});
  setResidualNorms();

  const DischargeGroup& g = DischargeGroups[1];
  EXPECT_NEAR(g.totalArea, 10, 1e-12);
  const double u = 1.0 / (10 + 1e-5), k0 = 0.0025 * u * u, e0 = 0.8 * k0 * std::sqrt(k0 / 10);
  EXPECT_NEAR(k0, 2.5e-5, 1e-9);
  EXPECT_NEAR(e0, 3.16e-8, 1e-10);
  for (int e = 1; e <= 3; ++e) EXPECT_NEAR(ResidualNorm[e], 100.1, 1e-3) << e;
  EXPECT_DOUBLE_EQ(ResidualNorm[4], 1010);
  EXPECT_NEAR(ResidualNorm[5], 0.02525, 1e-6);
  EXPECT_NEAR(ResidualNorm[6], 3.19e-5, 1e-7);
  EXPECT_NEAR(g.kInflow, k0, 1e-9 * k0);
  EXPECT_NEAR(g.epsInflow, e0, 1e-9 * e0);
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_EQ(Ck[c], g.kInflow);
    EXPECT_EQ(Ceps[c], g.epsInflow);
  }
  EXPECT_EQ(Blocks[0].firstCell, 1);
  EXPECT_EQ(Blocks[0].lastCell, NoCells);
}

// Norm sources other than a single estimated inflow.
// The k-omega models start and enter with omega = epsilon / (0.09 k) of the
// same estimates, and the norm of their second equation follows it; G 18's
// epsilon becomes omega the same way.
TEST_F(Setup, KOmegaStartsFromOmegaOfTheEstimates) {
  buildGrid(BoxBlock{.nI = 2, .dy = 5, .dz = 2});
  inflow(1, 1000, {Csurfw[1]});
  FSets.TurbulenceModel = 16;
  setResidualNorms();
  const DischargeGroup& g = DischargeGroups[1];
  const double u = 1.0 / (10 + 1e-5), k0 = 0.0025 * u * u, e0 = 0.8 * k0 * std::sqrt(k0 / 10);
  const double omega = e0 / (0.09 * k0);
  EXPECT_NEAR(g.epsInflow, omega, 1e-9 * omega);
  EXPECT_NEAR(ResidualNorm[6], 3.19e-5 / (0.09 * k0), 1e-7 / (0.09 * k0));
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Ceps[c], g.epsInflow);

  GSets.NoInitFlowValues = 1;
  GSets.InitFlowValues[1].k = 0.0015;
  GSets.InitFlowValues[1].eps = 0.0002;
  FlowFieldReady = 0;
  setResidualNorms();
  EXPECT_NEAR(Ceps[1], 0.0002 / (0.09 * 0.0015), 1e-12);
  FSets.TurbulenceModel = 0;
  GSets.NoInitFlowValues = 0;
}

TEST_F(Setup, NormsFromOtherSources) {
  buildGrid(BoxBlock{.nI = 2, .dy = 5, .dz = 2});  // water surface 10 m2, half height 1 m
  struct Case {
    const char* name;
    double discharge = 0;
    int mode = 0;
    double wind = 0;
    int block = 0;
    double mom, cont, norm5, norm6, k, eps;
  };
  const double kWind = 0.0033333 * 1.2 * 0.5 * 0.001 * std::pow(5.0, 2.5);
  const double eWind = 0.164317 * 2.5 * std::pow(kWind, 1.5) / 1.0;
  const double kLight = 0.0033333 * 1.2 * 0.5 * 0.001 * std::pow(0.01, 2.5);
  const double eLight = 0.164317 * 2.5 * std::pow(kLight, 1.5) / 1.0;
  const double kInflowU = 1.0 / (10 + 1e-5), kInflowK = 0.0025 * kInflowU * kInflowU;
  const double kInflowEps = 0.8 * kInflowK * std::sqrt(kInflowK / 10);
  const double kBlockU = 0.5 / (10 + 1e-5);
  const double kBlockK = 0.0025 * kBlockU * kBlockU;
  const double kBlockEps = 0.8 * kBlockK * std::sqrt(kBlockK / 10);
  const Case cases[] = {
      // Nothing flows in: the base scales, norms 5 and 6 left as they were.
      {.name = "no inflow, no wind", .mom = 0.1, .cont = 10, .norm5 = 7, .norm6 = 8, .k = 1e-4, .eps = 1e-4},
      // Wind of 5 m/s over 10 m2: its force, 0.0012 x 25 x 10 = 0.3 N (the
      // drag law of F 73 0), added to the momentum, a tenth of it to the
      // discharge.
      {.name = "wind", .wind = 5, .mom = 0.4, .cont = 10.03, .norm5 = 10.03 * kWind, .norm6 = 10.03 * eWind,
       .k = kWind, .eps = eWind},
      // A light wind over an inflow: the flow starts from the wind's surface
      // layer, but the k and epsilon norms stay the inflow's (the wind's
      // alone, 2e-8, stopped the run as if no discharge were set).
      {.name = "light wind over an inflow", .discharge = 1000, .wind = 0.01, .mom = 100.1, .cont = 1010,
       .norm5 = 1010 * kInflowK, .norm6 = 1010 * kInflowEps, .k = kLight, .eps = eLight},
      {.name = "calm wind", .wind = 1e-6, .mom = 0.1 + 1e-3, .cont = 10 + 1e-4, .norm5 = 1e-4 * (10 + 1e-4),
       .norm6 = 1e-4 * (10 + 1e-4), .k = 1.99998e-11, .eps = 90000 * 1.99998e-11 * 1.99998e-11},
      // F 200 mode 1: given inflow k and epsilon.
      {.name = "given turbulence", .discharge = 1000, .mode = 1, .mom = 100.1, .cont = 1010, .norm5 = 1010 * 1e-4,
       .norm6 = 1010 * 1e-4, .k = 1e-4, .eps = 1e-4},
      // F 200 mode 2: every norm given.
      {.name = "given norms", .discharge = 1000, .mode = 2, .mom = 0.001, .cont = 0.002, .norm5 = 1e-4, .norm6 = 3e-4,
       .k = 1e-4, .eps = 3e-4},
      // MPI block mode: the estimates of the plain run, so that one case
      // gives one answer (500 kg/s through the 10 m2 west face at 0.05 m/s).
      {.name = "block mode", .discharge = 500, .block = 1, .mom = 0.1 + 500 * kBlockU, .cont = 510,
       .norm5 = 510 * kBlockK, .norm6 = 510 * kBlockEps, .k = kBlockK, .eps = kBlockEps},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setRecordDefaults();
    inflow(1, k.discharge, {Csurfw[1]});
    ResidualNorm[5] = 7;
    ResidualNorm[6] = 8;
    FSets.ResidualNormMode = k.mode;
    FSets.ResidualNormK = 1e-4;
    FSets.ResidualNormEps = k.mode == 2 ? 3e-4 : 1e-4;
    FSets.ResidualNormCont = 0.002;
    FSets.Wind[0] = k.wind;
    MpiBlock = k.block;
    FlowFieldReady = 0;
    setResidualNorms();
    EXPECT_NEAR(ResidualNorm[1], k.mom, 1e-3 * k.mom);
    EXPECT_DOUBLE_EQ(ResidualNorm[3], ResidualNorm[1]);
    EXPECT_NEAR(ResidualNorm[4], k.cont, 1e-3 * k.cont);
    EXPECT_NEAR(ResidualNorm[5], k.norm5, 1e-9 * std::fabs(k.norm5));
    EXPECT_NEAR(ResidualNorm[6], k.norm6, 1e-9 * std::fabs(k.norm6));
    EXPECT_NEAR(Ck[2], k.k, 1e-9 * k.k);
    EXPECT_NEAR(Ceps[2], k.eps, 1e-9 * k.eps);
  }
}

// A wind starts the flow with the turbulence of its surface layer: k =
// u*^2 / sqrt(0.09) and the epsilon that gives the log layer's eddy
// viscosity, 0.09 k^2 / epsilon = 0.4 u* d, at the first cell's wall
// distance d. An epsilon of sqrt(k) / d in its place started a 5 m/s wind
// with an eddy viscosity 9 000 times too small, a laminar surface that the
// stress drove to 7 times the discharge in the first iteration.
TEST_F(Setup, WindStartsWithTheEddyViscosityOfItsSurfaceLayer) {
  buildGrid(BoxBlock{.nI = 2, .dy = 5, .dz = 2});  // wall distance 1 m
  for (const double wind : {0.5, 5.0, 20.0}) {
    SCOPED_TRACE(wind);
    setRecordDefaults();
    inflow(1, 0, {Csurfw[1]});
    FSets.Wind[0] = wind;
    FlowFieldReady = 0;
    setResidualNorms();
    const double k = Ck[2], uStar = std::sqrt(std::sqrt(0.09) * k);
    EXPECT_NEAR(k, 0.0033333 * 1.2 * 0.5 * 0.001 * std::pow(wind, 2.5), 1e-9 * k);
    EXPECT_NEAR(0.09 * k * k / Ceps[2], 0.4 * uStar * Ckdist[1], 1e-5 * 0.4 * uStar * Ckdist[1]);
    EXPECT_EQ(Ceps[1], Ceps[2]);
  }
  FSets.Wind[0] = 0;
}

// In a chain every process starts a wind-driven run from the epsilon of
// the whole grid's first cell, the one process's start, not from its own
// first cell's (process 2's lies where the bed is deeper).
TEST_F(Setup, WindStartInAChainTakesTheWholeGridsFirstCell) {
  buildGrid(BoxBlock{.nI = 2, .dy = 5, .dz = 2});  // own wall distance 1 m
  inflow(1, 1000, {Csurfw[1]});
  MpiBlock = 1, NoProcesses = 2, ChainLastColumn = 3;
  ChainGroupArea[1] = 10, ChainWaterSurfaceArea = 20, ChainFirstCellWallDistance = 0.25;
  FSets.Wind[0] = 5;
  setResidualNorms();
  const double k = Ck[2], uStar = std::sqrt(std::sqrt(0.09) * k);
  EXPECT_NEAR(0.09 * k * k / Ceps[2], 0.4 * uStar * 0.25, 1e-5 * 0.4 * uStar * 0.25);
  MpiBlock = 0, NoProcesses = 1, ChainLastColumn = 0;
  ChainGroupArea[1] = ChainWaterSurfaceArea = ChainFirstCellWallDistance = 0;
  FSets.Wind[0] = 0;
}

TEST_F(Setup, BlockModeWithoutDischargeStops) {
  buildGrid(BoxBlock{});
  MpiBlock = 1;
  inflow(1, 0, {Csurfw[1]});
  EXPECT_EXIT(setResidualNorms(), ::testing::ExitedWithCode(-1 & 0xff), "");
  const std::string text = log();
  EXPECT_NE(text.find("Error in setting residual norms: flux = 0.000000. Use the F 237 data\n"
                      "To set the discharge in group 1 to a reasonable value\n\n"),
            std::string::npos);
}

// A K 3 factor is used when strictly inside its band, else the band's lower end.
TEST_F(Setup, RelaxationFactorsKeepToTheirBands) {
  buildGrid(BoxBlock{});
  inflow(1, 1000, {Csurfw[1]});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double relax[7];
    double vel, pres, k, eps;
  };
  const Case cases[] = {
      {{0, 0.8, 0.8, 0.8, 0.2, 0.5, 0.5}, 0.8, 0.2, 0.5, 0.5},        // defaults
      {{0, 2.5, 0.8, 0.8, 2.0, 0.01, 0.005}, 0.001, 0.001, 0.01, 0.01},  // outside, and on the lower ends
      {{0, 0.001, 0, 0, 1.999, nan, 0.0101}, 0.001, 1.999, 0.01, 0.0101},
  };
  for (const Case& k : cases) {
    for (int e = 1; e <= 6; ++e) KSets.Relax[e] = k.relax[e];
    setResidualNorms();
    EXPECT_DOUBLE_EQ(RelaxVel, k.vel);
    EXPECT_DOUBLE_EQ(InvRelaxVel, 1 / k.vel);
    EXPECT_DOUBLE_EQ(RelaxPres, k.pres);
    EXPECT_DOUBLE_EQ(RelaxK, k.k);
    EXPECT_DOUBLE_EQ(RelaxEps, k.eps);
  }
  EXPECT_NE(log().find("Relaxation: 0.001000 0.001000 0.010000 0.010000\n"), std::string::npos);
}

// Defaults give every cell the Strickler roughness of W 1; a given F 16
// roughness is used, but not below 1e-5 m.
TEST_F(Setup, CellRoughness) {
  buildGrid(BoxBlock{.nI = 2, .nK = 2});
  inflow(1, 1000, {Csurfw[1]});
  const struct {
    double f16, strickler, ks;
  } cases[] = {{-2.0, 50, std::pow(26.0 / 50, 6)}, {-2.0, 26, 1.0}, {0.05, 50, 0.05}, {1e-7, 50, 1e-5}};
  for (const auto& k : cases) {
    Roughness = k.f16;
    WSets.StricklerCoef = k.strickler;
    setResidualNorms();
    EXPECT_DOUBLE_EQ(Roughness, k.ks);
    for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Croughness[c], k.ks) << c;
  }
  EXPECT_NEAR(std::pow(26.0 / 50, 6), 0.0198, 1e-4);
}

// The starting field: still water with the hydrostatic pressure of F 181 = 1
// to 3, below the datum (the piezometric pressure zero, as without the
// weight), or, for the surface methods that set F 181 themselves, below the
// top of a column 3 m deep; unless G 18 gives a positive pressure. A second
// call with a flow field present changes no flow value.
TEST_F(Setup, StartingFieldAndLaterCalls) {
  buildGrid(BoxBlock{.nI = 2, .nK = 3});
  inflow(1, 1000, {Csurfw[1]});
  for (int c = 1; c <= NoCells; ++c) U[c] = V[c] = W[c] = Pres[c] = CinvAp[c] = 3;
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 4;
  for (const int gravity : {1, 2, 3}) {
    FSets.GravityOption = gravity;
    setResidualNorms();
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_EQ(U[c] + V[c] + W[c] + CinvAp[c], 0);
      EXPECT_NEAR(Pres[c] + 9810 * Czcenter[c], 0, 1e-9) << gravity << " " << c;
    }
  }
  const SurfaceMethodTraits plain = SurfaceMethodChoice;
  SurfaceMethodChoice = surfaceMethodOf(1);
  FSets.GravityOption = 1;
  setResidualNorms();
  for (int c = 1; c <= NoCells; ++c) {
    const double depth = 3 - Czcenter[c];  // water surface at 3 m
    EXPECT_NEAR(Pres[c], 9810 * depth, 1e-9) << c;
  }
  SurfaceMethodChoice = plain;
  EXPECT_EQ(Fflux[1], 0);

  // G 18 with pressure 0 keeps the hydrostatic pressure.
  GSets.InitFlowValues[1] = InitFlowRec{.u = 0.5, .v = 0.25, .w = 0, .pressure = 0, .k = 0.01, .eps = 0.02};
  GSets.NoInitFlowValues = 1;
  setResidualNorms();
  EXPECT_EQ(U[1], 0.5);
  EXPECT_EQ(V[1], 0.25);
  EXPECT_EQ(Ck[1], 0.01);
  EXPECT_EQ(Ceps[1], 0.02);
  EXPECT_NEAR(Pres[1], -9810 * Czcenter[1], 1e-9);
  GSets.InitFlowValues[1].pressure = 100;
  setResidualNorms();
  EXPECT_EQ(Pres[1], 100);

  // A flow field exists: nothing of it changes, and no relaxation line.
  const std::string before = log();
  FlowFieldReady = 1;
  GSets.InitFlowValues[1].u = 9;
  Fflux[1] = 4;
  setResidualNorms();
  EXPECT_EQ(U[1], 0.5);
  EXPECT_EQ(Pres[1], 100);
  EXPECT_EQ(Fflux[1], 4);
  EXPECT_EQ(log(), before);
}

// The G 40 temperature profile is interpolated at the cell centres, the
// end values hold beyond it; the F 69 patterns replace it. Each stage
// stands for a run of its own: within a run the profiles are laid once, and
// a later solution (a step of the sediment loop, the refresh after a grid
// move) keeps what the run computed.
TEST_F(Setup, TemperatureProfiles) {
  const BoxBlock b{.nI = 2, .nK = 4};  // centres at 0.5 .. 3.5
  buildGrid(b);
  inflow(1, 1000, {Csurfw[1]});
  ASSERT_TRUE(Ccomp.allocate(2, FSets.MaxCeller + 2));
  FSets.NoComponents = 2;
  FSets.TemperatureFlag = 1;
  GSets.NoInitTempPoints = 2;
  GSets.InitTempProfile[0][0] = 3, GSets.InitTempProfile[0][1] = 20;  // highest level first
  GSets.InitTempProfile[1][0] = 1, GSets.InitTempProfile[1][1] = 10;
  setResidualNorms();
  const int column[4] = {boxCell(b, 1, 0, 0), boxCell(b, 1, 0, 1), boxCell(b, 1, 0, 2), boxCell(b, 1, 0, 3)};
  EXPECT_DOUBLE_EQ(Ccomp[0][column[0]], 10);  // below the profile
  EXPECT_NEAR(Ccomp[0][column[1]], 12.5, 1e-12);
  EXPECT_NEAR(Ccomp[0][column[2]], 17.5, 1e-12);
  EXPECT_DOUBLE_EQ(Ccomp[0][column[3]], 20);  // above it
  Ccomp[0][column[0]] = 16;  // computed by the run
  setResidualNorms();
  EXPECT_DOUBLE_EQ(Ccomp[0][column[0]], 16);

  // Component 1 from a G 41 profile.
  ComponentStartLaid = false;
  GSets.NoInitConcProfiles = 1;
  GSets.InitConcVariable[0] = 1;
  GSets.NoInitConcPoints[0] = 2;
  GSets.InitConcProfile[0][0][0] = 4, GSets.InitConcProfile[0][0][1] = 0;
  GSets.InitConcProfile[0][1][0] = 0, GSets.InitConcProfile[0][1][1] = 8;
  setResidualNorms();
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(Ccomp[1][column[k]], 8 - 2 * (k + 0.5), 1e-12);

  // F 69 method 2: 20 degrees within 2 m of the W 1 water level.
  FSets.TempInitMethod = 2;
  WSets.InitWaterLevel = 4;
  ComponentStartLaid = false;
  setResidualNorms();
  EXPECT_EQ(Ccomp[0][column[0]], 10);
  EXPECT_EQ(Ccomp[0][column[1]], 10);
  EXPECT_EQ(Ccomp[0][column[2]], 20);
  EXPECT_EQ(Ccomp[0][column[3]], 20);
}

TEST_F(Setup, ProfileOfAComponentNotComputedIsRefused) {
  buildGrid(BoxBlock{});
  inflow(1, 1000, {Csurfw[1]});
  GSets.NoInitConcProfiles = 1;
  GSets.InitConcVariable[0] = 3;  // F 50 gives no components
  GSets.NoInitConcPoints[0] = 1;
  EXPECT_EXIT(setResidualNorms(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Input error for G 41 in control"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
