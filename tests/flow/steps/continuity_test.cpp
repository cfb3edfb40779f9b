#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "common/scoped.h"
#include "flow/correction_grid.h"
#include "flow/flow.h"
#include "flow/steps/join_fluxes.h"
#include "flow/steps/steps.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/inflow_tables.h"
#include "model/params.h"
#include "flow/skewed_parts.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class Continuity : public CorrectionGrid {
 protected:
  static double sourceSum(const std::vector<int>& cells) {
    double sum = 0;
    for (int c : cells) sum += Csource[c];
    return sum;
  }
  static double totalSource() {
    double sum = 0;
    for (int c = 1; c <= NoCells; ++c) sum += Csource[c];
    return sum;
  }
  static std::vector<int> cellsOf(const std::vector<int>& faces) {
    std::vector<int> cells;
    for (int s : faces) cells.push_back(Fcell1[s] ? Fcell1[s] : Fcell2[s]);
    return cells;
  }
  // A time series of group g's discharge (m3/s) at the given times; the
  // other groups' discharges are 0 in it.
  static void groupSeries(int g, const std::vector<std::pair<double, double>>& series) {
    TimeiTime.reset();
    TimeiTime.allocate(10);
    TimeiDischarge.reset();
    TimeiDischarge.allocate(10, 10);
    NoTimeiSteps = 0;
    for (auto [time, q] : series) {
      TimeiTime[NoTimeiSteps] = time;
      TimeiDischarge[NoTimeiSteps++][g] = q;
    }
    TimeiPresent = 1;
  }
  static void groupOneSeries(const std::vector<std::pair<double, double>>& series) { groupSeries(1, series); }
};

// A uniform flow through every surface, the boundary ones included, leaves
// each cell balanced; one surface carrying 0.3 kg/s more takes it from the
// cell before it and gives it to the cell after it.
TEST_F(Continuity, SourceIsMinusTheMassImbalanceOfEachCell) {
  buildColumns({.nI = 3, .nJ = 2, .nK = 2, .dx = 2, .dy = 1.5, .dz = 0.5});
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 1000 * (0.3 * Fareax[s] - 0.2 * Fareay[s] + 0.05 * Fareaz[s]);
  computeContinuitySource();
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Csource[c], 0, 1e-10) << "cell " << c;

  const int a = cell(1, 0, 0), b = cell(1, 1, 0);
  Fflux[between(a, b)] += 0.3;
  computeContinuitySource();
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Csource[c], c == a ? -0.3 : c == b ? 0.3 : 0, 1e-10) << "cell " << c;
}

// An inflow group spreads its discharge over its faces by area, whatever its
// boundary type; the balance of the groups counts it outside block mode only.
TEST_F(Continuity, InflowIsSpreadOverTheFacesByArea) {
  for (int type : {0, 1}) {
    for (int block : {0, 1}) {
      SCOPED_TRACE("boundary type " + std::to_string(type) + ", MpiBlock " + std::to_string(block));
      buildColumns({.nI = 2, .nJ = 2, .nK = 2});
      const std::vector<int> faces = westFaces();
      const double areas[] = {1, 2, 3, 4};
      for (int k = 0; k < 4; ++k) Fareas[faces[k]] = areas[k];
      setGroup(1, 1, type, 20, faces);
      MpiBlock = block;
      computeContinuitySource();
      EXPECT_DOUBLE_EQ(GroupDischarge[1], 20);
      EXPECT_DOUBLE_EQ(GroupDischargeBalance, block ? 0 : 20);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(Csource[cellsOf(faces)[k]], 2 * areas[k], 1e-12);
      EXPECT_NEAR(totalSource(), 20, 1e-12);
    }
  }
}

// An outflow group of the same discharge takes out exactly what the inflow
// group brings: by area (fixed-value group) or partly by the outflow
// velocity of its cells (zero-gradient group), even where that velocity
// varies from face to face. Every kind but 1 is an outflow group.
TEST_F(Continuity, OutflowRuleRemovesExactlyTheInflow) {
  for (int kind : {0, 2}) {
    for (int type : {0, 1}) {
      SCOPED_TRACE("outflow group kind " + std::to_string(kind) + ", boundary type " + std::to_string(type));
      buildColumns({.nI = 3, .nJ = 2, .nK = 3, .dy = 2, .dz = 0.5});
      forCells([](int c) { U[c] = 0.2 + 0.1 * Czcenter[c] + 0.05 * Cycenter[c]; });
      setGroup(1, 1, 0, 7.5, westFaces());
      setGroup(2, kind, type, 7.5, eastFaces());
      computeContinuitySource();
      EXPECT_NEAR(sourceSum(cellsOf(westFaces())), 7.5, 1e-12);
      EXPECT_NEAR(sourceSum(cellsOf(eastFaces())), -7.5, 1e-12);
      EXPECT_NEAR(totalSource(), 0, 1e-12);
      EXPECT_DOUBLE_EQ(GroupDischargeBalance, 0);
      // The faster cells lose more water through a zero-gradient group.
      const int slow = cell(2, 0, 0), fast = cell(2, 1, 2);
      if (type == 1) {
        EXPECT_LT(Csource[fast], Csource[slow]);
      } else {
        EXPECT_DOUBLE_EQ(Csource[fast], Csource[slow]);
      }
    }
  }
}

// The discharges of the time series at Time: between entries, after the
// last, before the first (continued), and a series of one entry; groups
// without faces other than 1 and 2 keep their value.
TEST_F(Continuity, GroupDischargesFollowTheTimeSeries) {
  struct Case {
    std::vector<std::pair<double, double>> series;
    double time, expected;
  };
  const Case cases[] = {
      {{{0, 1}, {10, 3}}, 5, 2000},  {{{0, 1}, {10, 3}, {20, 3}}, 25, 3000}, {{{0, 1}, {10, 3}}, -10, -1000},
      {{{0, 1}, {10, 3}}, 10, 3000}, {{{4, 2.5}}, 0, 2500},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("time " + std::to_string(k.time));
    buildColumns({.nI = 2, .nJ = 1, .nK = 1});
    groupOneSeries(k.series);
    Time = k.time;
    GroupDischarge[3] = 7;
    computeContinuitySource();
    EXPECT_NEAR(GroupDischarge[1], k.expected, 1e-9);
    EXPECT_EQ(GroupDischarge[3], 7);
  }
}

// The depth-scaled outflow (F 180 1, under a method that moves the outflow
// surfaces) lets out q (sqrt(g h) rho / q)^(1/4) with h the group's area
// over its width, bounded by 0.74 q and 1.316 q, for the discharge q of the
// time series at this time, not the group's record. Two columns 1.5 m
// wide and 1 m deep: h = 1 m.
TEST_F(Continuity, DepthScaledOutflowTakesTheTimeSeries) {
  const ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  struct Case {
    double time, q;  // kg/s of the series at that time
  };
  for (const Case& k : {Case{5, 2000}, Case{10, 3000}, Case{0, 1000}, Case{20, 3000}}) {
    SCOPED_TRACE("time " + std::to_string(k.time));
    buildColumns({.nI = 2, .nJ = 2, .nK = 2, .dy = 1.5, .dz = 0.5});
    SurfaceMethodChoice = surfaceMethodOf(1);
    FSets.OutflowGroupSpread = 1;
    setGroup(2, 0, 0, 8, eastFaces());
    groupSeries(2, {{0, 1}, {10, 3}});
    Time = k.time;
    computeContinuitySource();
    const double r = std::sqrt(9.81 * 1.0) * 1000 / k.q;
    const double out = k.q * std::clamp(std::pow(r, 0.25), 0.74, 1.316);
    EXPECT_NEAR(sourceSum(cellsOf(eastFaces())), -out, 1e-9 * out);
    // Spread by area: the four faces are alike.
    for (int c : cellsOf(eastFaces())) EXPECT_NEAR(Csource[c], -out / 4, 1e-9 * out);
  }
  TimeiPresent = 0;
  Time = 0;
}

// The logarithmic inflow profile gives each face A ln(30 z / ks) of the
// discharge, z the height of its cell's centre above the bed.
TEST_F(Continuity, LogarithmicInflowProfile) {
  for (int option : {1, 2}) {
    buildColumns({.nI = 2, .nJ = 1, .nK = 2, .z0 = 3});
    FSets.InflowProfileOption = option;
    FSets.InflowRoughness = 0.1;
    setGroup(1, 1, 0, 10, westFaces());
    computeContinuitySource();
    const double low = std::log(0.5 * 30 / 0.1), high = std::log(1.5 * 30 / 0.1);
    EXPECT_NEAR(Csource[cell(0, 0, 0)], 10 * low / (low + high), 1e-12);
    EXPECT_NEAR(Csource[cell(0, 0, 1)], 10 * high / (low + high), 1e-12);
  }
}

// The cyclic profile waits for the second iteration unless a result was
// read or the cyclic file had levels: before, the area split applies.
TEST_F(Continuity, CyclicProfileFromTheSecondIteration) {
  buildColumns({.nI = 2, .nJ = 1, .nK = 2});
  FSets.CyclicInterval = 2;
  CyclicU[1] = 1, CyclicU[2] = 3;
  DischargeGroup& d = setGroup(1, 1, 0, 8, westFaces());
  d.surfaceLevel[0] = 2;  // the top cell is listed first
  d.surfaceLevel[1] = 1;
  const int bottom = cell(0, 0, 0), top = cell(0, 0, 1);
  Iter = 1;
  computeContinuitySource();
  EXPECT_NEAR(Csource[bottom], 4, 1e-12);
  EXPECT_NEAR(Csource[top], 4, 1e-12);
  Iter = 2;
  computeContinuitySource();
  EXPECT_NEAR(Csource[bottom], 2, 1e-12);
  EXPECT_NEAR(Csource[top], 6, 1e-12);
  // A time series raising the discharge to 12 kg/s: the profile shapes it.
  groupOneSeries({{0, 0.012}, {100, 0.012}});
  computeContinuitySource();
  EXPECT_NEAR(Csource[bottom], 3, 1e-12);
  EXPECT_NEAR(Csource[top], 9, 1e-12);
  TimeiPresent = 0;
  CyclicU[1] = CyclicU[2] = 0;
}

// The inflow file shapes the discharge of group 1 by its velocities, and
// a time series sets the discharge it carries.
TEST_F(Continuity, InflowFileProfileCarriesTheTimeSeriesDischarge) {
  buildColumns({.nI = 2, .nJ = 1, .nK = 2});
  DischargeGroup& d = setGroup(1, 1, 0, 8, westFaces());
  d.surfaceLevel[0] = 2;  // the top cell is listed first
  d.surfaceLevel[1] = 1;
  InflowMaxI = 2, InflowMaxK = 3;
  InflowU[2][2] = 0.1, InflowU[2][3] = 0.3;
  const int bottom = cell(0, 0, 0), top = cell(0, 0, 1);
  computeContinuitySource();
  EXPECT_NEAR(Csource[bottom], 2, 1e-12);
  EXPECT_NEAR(Csource[top], 6, 1e-12);
  groupOneSeries({{0, 0.012}, {100, 0.012}});
  computeContinuitySource();
  EXPECT_NEAR(Csource[bottom], 3, 1e-12);
  EXPECT_NEAR(Csource[top], 9, 1e-12);
  TimeiPresent = 0;
  InflowMaxI = InflowMaxK = 0;
  InflowU[2][2] = InflowU[2][3] = 0;
}

// A water level rising 1 cm in 10 s over a column of 1 m2 and two cells
// stores 1 kg/s, taken half from each cell.
TEST_F(Continuity, RisingSurfaceStoresWater) {
  buildColumns({.nI = 1, .nJ = 1, .nK = 2});
  FSets.BedChangeContinuity = 1;
  Bsurfchange.reset();
  Bsurfchange.allocate(Bcellt.size());
  Bsurfchange[1] = 0.01;
  TimeStep = 10;
  computeContinuitySource();
  EXPECT_NEAR(Csource[1], -0.5, 1e-12);
  EXPECT_NEAR(Csource[2], -0.5, 1e-12);
}

// With gravity, F 234 = 1 fixes the outflow cells at the hydrostatic
// pressure of the water above their centre and takes their source away;
// F 234 = 2 only takes the source away.
TEST_F(Continuity, HydrostaticOutflowCells) {
  for (int option : {1, 2}) {
    buildColumns({.nI = 2, .nJ = 1, .nK = 2});
    FSets.GravityOption = 1;
    FSets.HydrostaticOutflow = option;
    setGroup(1, 1, 0, 3, westFaces());
    setGroup(2, 0, 0, 3, eastFaces());
    forCells([](int c) { Pres[c] = -1; });
    computeContinuitySource();
    const int low = cell(1, 0, 0), high = cell(1, 0, 1);
    EXPECT_EQ(Csource[low], 0);
    EXPECT_EQ(Csource[high], 0);
    EXPECT_NEAR(Csource[cell(0, 0, 0)], 1.5, 1e-12);
    EXPECT_NEAR(Pres[low], option == 1 ? 1.5 * 9810 : -1, 1e-9);
    EXPECT_NEAR(Pres[high], option == 1 ? 0.5 * 9810 : -1, 1e-9);
  }
}

// The couplings that leave the velocities without a pressure correction
// measure the continuity of their fluxes with the groups' discharges: a
// uniform flow that carries the groups' discharge leaves no defect; a
// faster cell makes one in the cells beside it, and the residual and the
// defect's cell say so.
TEST_F(Continuity, VelocitiesWithoutCorrectionHaveTheirContinuityMeasured) {
  buildColumns({.nI = 4, .nJ = 2, .nK = 2, .dx = 2, .dy = 1.5, .dz = 0.5});
  const double u = 0.4, discharge = 1000 * u * 2 * 1.5 * 2 * 0.5;  // kg/s through the cross-section
  forCells([u](int c) { U[c] = u, V[c] = 0, W[c] = 0, Pres[c] = 0, CinvAp[c] = 1e-3; });
  setGroup(1, 1, 0, discharge, westFaces());
  setGroup(2, 0, 0, discharge, eastFaces());
  ResidualNorm[4] = discharge;
  measureContinuityOfVelocities();
  EXPECT_LT(MaxResidual[4], 1e-12);
  EXPECT_LT(DefMax, 1e-9);

  const int fast = cell(1, 1, 0);
  U[fast] = 2 * u;
  measureContinuityOfVelocities();
  EXPECT_GT(MaxResidual[4], 1e-3);
  EXPECT_GT(DefMax, 1);
  // The faster cell's faces carry the mean of two cells: the cell upstream
  // sends more than it gets, the one downstream gets more than it sends.
  EXPECT_TRUE(DefMaxCell == cell(0, 1, 0) || DefMaxCell == cell(2, 1, 0)) << DefMaxCell;
  EXPECT_NEAR(ContDefect, 0, 1e-9);
}

// The pressure-correction coefficients and the continuity source of a grid
// whose parts cut columns and lines: with the threads on, in any number of
// parts, both are those of the serial form, bit for bit, with the inflow and
// outflow groups, the bounded side areas and the bed-change storage terms.
TEST_F(Continuity, CorrectionSourcesInThreadPartsAreTheSerialOnes) {
  struct Sources {
    std::vector<double> cae, caw, can, cas, cat, cab, source;
  };
  auto assemble = [this](int parts, int bedChange, bool skewed = false) {
    buildColumns({.nI = 5, .nJ = 3, .nK = 3, .dx = 2, .dy = 0.5, .dz = 0.1});
    setGroup(1, 1, 0, 40, westFaces());
    setGroup(2, 0, 0, 40, eastFaces());
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 1000 * (0.3 * Fareax[s] + 0.01 * std::sin(s) * Fareas[s]);
    forCells([](int c) { CinvAp[c] = 1e-3 * (1 + 0.1 * std::cos(c)); });
    FSets.BoundedCorrectionArea = 1;
    FSets.BedChangeContinuity = bedChange;
    if (bedChange != 0) {
      Bsurfchange.reset();
      Bsurfchange.allocate(Bcellt.size());
      for (int b = 1; b <= NoBedCells; ++b) Bsurfchange[b] = 0.001 * b;
      TimeStep = 10;
    }
    FirstSurface = 1, LastSurface = NoSurface;
    FSets.NoThreads = parts;
    if (skewed) test::skewFlowParts(parts);
    assemblePressureCorrectionSources();
    test::equalFlowParts();
    FSets.NoThreads = 0;
    Sources out;
    for (int c = 1; c <= NoCells; ++c) {
      out.cae.push_back(Cae[c]), out.caw.push_back(Caw[c]), out.can.push_back(Can[c]);
      out.cas.push_back(Cas[c]), out.cat.push_back(Cat[c]), out.cab.push_back(Cab[c]);
      out.source.push_back(Csource[c]);
    }
    return out;
  };
  omp_set_num_threads(3);
  for (const int bedChange : {0, 1}) {
    const Sources serial = assemble(0, bedChange);
    double largest = 0;
    for (double a : serial.cae) largest = std::max(largest, a);
    EXPECT_GT(largest, 0);
    for (const auto& [parts, skewed] : {std::pair{2, false}, {3, false}, {4, false}, {7, false}, {4, true}}) {
      SCOPED_TRACE(std::to_string(parts) + (skewed ? " skewed" : "") + " parts, F 271 " + std::to_string(bedChange));
      const Sources p = assemble(parts, bedChange, skewed);
      EXPECT_EQ(p.cae, serial.cae);
      EXPECT_EQ(p.caw, serial.caw);
      EXPECT_EQ(p.can, serial.can);
      EXPECT_EQ(p.cas, serial.cas);
      EXPECT_EQ(p.cat, serial.cat);
      EXPECT_EQ(p.cab, serial.cab);
      EXPECT_EQ(p.source, serial.source);
    }
  }
  omp_set_num_threads(1);
}

// The fluxes of a join held to the chain's discharge q. A profile that
// flows one way keeps its shape; one with a return current, whose sum may
// be near 0 or below it, takes the difference spread by area (a factor
// q / sum gave 10 times the fluxes in the second case and turned the third
// over).
TEST(JoinFluxes, HeldToTheDischargeWithoutAmplifyingAReturnCurrent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> flux, area;
    double q;
    std::vector<double> held;
  };
  const Case cases[] = {
      {"one way: scaled", {1, 3}, {1, 1}, 5, {1.25, 3.75}},
      {"return current, sum near 0", {3, -2.9}, {1, 1}, 1, {3.45, -2.45}},
      {"return current, sum below 0", {-1, 0.5}, {1, 3}, 1, {-0.625, 1.625}},
      {"no flow: q by area", {0, 0}, {1, 3}, 4, {1, 3}},
      {"not a number: q by area", {nan, 1}, {1, 3}, 4, {1, 3}},
      {"no area: scaled", {2, -1}, {0, 0}, 2, {4, -2}},
      {"no discharge", {2, 1}, {1, 1}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> flux = c.flux;
    holdJoinFluxesToDischarge(flux.data(), c.area.data(), static_cast<int>(flux.size()), c.q);
    for (std::size_t i = 0; i < flux.size(); ++i) EXPECT_NEAR(flux[i], c.held[i], 1e-12);
    EXPECT_NEAR(std::accumulate(flux.begin(), flux.end(), 0.0), c.q, 1e-12);
  }
}

}  // namespace
}  // namespace quelm::test
