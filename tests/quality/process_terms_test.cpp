// The process terms of the Q records on small boxes of still water: the
// cell terms against values worked out by hand, the vertical transfer of
// settling, rising and buoyant components, the light field, the order of the
// fixing records and the exchange with the bed from a fresh start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "quality/process_terms.h"
#include "quality/quality.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "quality/wq_records.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;
constexpr auto addTermRecord = test::addProcessRecord;

constexpr double kdTerms = 1.182033e-05;

class ProcessTerms : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // One column per i of the block, numbered upwards from the bed; the
  // component count, time step and passes are set before the allocation.
  void build(const BoxBlock& b, int components, double timeStep = 1e-20, int passes = 1, int bedArrays = 0) {
    test::allocateBedModel(b.nK + 1, [=] {
      FSets.NoComponents = components;
      TimeStep = timeStep;
      FSets.InnerIterMax = passes;
      FSets.NoBedWQArrays = bedArrays;
    });
    ASSERT_TRUE(test::buildBedColumns({b}));
    ASSERT_EQ(NoBedCells, b.nI * b.nJ);
    setComputationRange();
    QSets.NoWQProcesses = 0;
  }

  // A constant irradiance from a series of two entries around Time.
  static void setIrradiance(double light) {
    NoTimeiSteps = 2;
    TimeiTime[0] = 0, TimeiTime[1] = 100;
    TimeiIrradiance[0] = TimeiIrradiance[1] = light;
    Time = 50;
  }

  static void setUniform(int c, double value) {
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp[c][cell] = value;
  }

  // Cap and Csource of component c from its sources alone.
  static void assemble(int c) {
    for (int cell = 1; cell <= NoCells; ++cell) Cap[cell] = Csource[cell] = 0;
    Equation = 8 + c;
    addComponentSources();
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// The surface, bottom and volume terms and those evaluated after the light
// table, on one column of a bottom and a top cell (2 m2, 0.5 m high: 1 m3
// each), with C = 2 and C1, C2, C3 = 3, 0.5, 4, in a steady run. The bottom
// cell's bed shear stress is 300 k = 3 Pa. A term that removes the
// component in proportion to its own concentration is in the diagonal
// (Cap) with its rate times the area or volume; any other loss is limited
// to what the cell holds: the loss over C = 2 in the diagonal; gains are in
// Csource.
TEST_F(ProcessTerms, CellTermsByHand) {
  struct Case {
    int code;
    std::initializer_list<int> ints;
    std::initializer_list<double> reals;
    double bottom, top;             // Csource / 1000
    double capBottom = 0, capTop = 0;  // Cap / 1000
  };
  const double reaction = 0.5 * 2 * 3 * kdTerms;  // p1 C C1 kd: the steady limit of codes 121 and 122
  const Case cases[] = {
      {1001, {}, {0.3}, 0, 0.3 * 2},
      {1002, {4}, {0.3}, 0, 0, 0, 0.3 * 2},  // index1 may be NoComponents
      {1002, {4}, {-0.3}, 0, 0.3 * 2 * 2},   // a gain stays a source
      {1012, {0}, {-0.3}, 0, 0, 0, 0.3 * 2},
      {2002, {0}, {-0.3}, 0, 0, 0.3, 0},
      {2, {0}, {-0.5}, 0, 0, 1, 1},         // 0.5^(N dt - 1) 0.5 with N dt = 0
      {3, {0, 1}, {-0.3}, 0, 0, 0.9, 0.9},  // rate p1 C1 with the other component's C1
      {3, {1, 0}, {-0.3}, 0, 0, 0.9, 0.9},
      {120, {1}, {-0.4, 1}, 0, 0, 0.3, 0.3},
      {2, {1}, {-0.5}, 0, 0, 1.5, 1.5},  // driven by another component: the loss 3 over C
      {3, {1, 2}, {-0.3}, 0, 0, 0.225, 0.225},
      {1, {}, {-0.5}, 0, 0, 0.5, 0.5},      // a constant loss
      {1001, {}, {-0.3}, 0, 0, 0, 0.3},
      {2030, {}, {1, -0.2, 1.5}, 0, 0, 1.1313708498984762 / 2, 0},
      {1102, {}, {5, -0.1}, 0, 0, 0, 0.006},  // away from R1: (5 - 2) x -0.004 over C
      {1003, {1, 2}, {0.3}, 0, 0.3 * 3 * 0.5 * 2},
      {1004, {1, 2}, {0.1, 9}, 0, 0.5 * 2},  // p1 C1 C2 = 0.15 is below C2
      {1012, {1}, {0.3}, 0, 0.3 * 3 * 2},
      {2001, {}, {0.3}, 0.3, 0},
      {2002, {1}, {0.3}, 0.9, 0},
      {2003, {1, 2}, {0.3}, 0.45, 0},
      {2004, {1, 2}, {1, 9}, 1.5, 0},
      {1, {}, {0.5}, 1, 1},  // 0.5^(N dt - 1) 0.5 with N dt = 0
      {2, {1}, {0.5}, 3, 3},
      {3, {1, 2}, {0.3}, 0.45, 0.45},
      {4, {1, 2}, {0.1, 9}, 0.5, 0.5},
      {120, {1}, {0.4, 1}, 0.6, 0.6},
      {230, {1, 2}, {0.4, 1, 0.5}, 0.4, 0.4},       // Monod factors 0.75 and 0.5
      {340, {1, 2, 3}, {0.4, 1, 0.5, 4}, 0.4, 0.4},  // and 0.5
      {2030, {}, {1, 0.2, 1.5}, 1.1313708498984762, 0},
      {2030, {}, {3, 0.2, 0}, 0, 0},  // 300 k at the critical stress
      {2030, {}, {5, 0.2, 1.5}, 0, 0},
      {1102, {}, {5, 0.1}, 0, 5 * 0.02 * 0.1 * 2, 0, 0.02 * 0.1 * 2},
      {122, {1}, {0.5, 7}, reaction, reaction},
      {121, {1}, {0.5, 7}, reaction, reaction},
      {122, {1}, {-0.5, 7}, 0, 0, reaction / 2, reaction / 2},  // p1 C1 kd
      {121, {1}, {-0.5, 7}, 0, 0, reaction / 2, reaction / 2},
      {5, {}, {3}, 0, 0},
      {17, {1}, {1, 2, 3, 4, 5, 6, 7}, 0, 0},
      {251, {1, 2}, {1, 2, 3, 4, 5}, 0, 0},
  };
  ASSERT_NO_FATAL_FAILURE(build({.nI = 1, .nK = 2, .dx = 2, .dz = 0.5}, 4));
  const int bottom = 1, top = 2;
  ASSERT_EQ(Ccellt[bottom], top);
  ASSERT_NEAR(Cvol[bottom], 1, 1e-12);
  setUniform(0, 2), setUniform(1, 3), setUniform(2, 0.5), setUniform(3, 4);
  Ck[bottom] = Ck[top] = 0.01;
  Cgamma[top] = 0.02;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    QSets.NoWQProcesses = 0;
    addTermRecord(0, k.code, k.ints, k.reals);
    // The record of another component adds nothing to this one.
    addTermRecord(1, k.code, k.ints, k.reals);
    assemble(0);
    EXPECT_NEAR(Csource[bottom] / 1000, k.bottom, 1e-12 * (1 + std::fabs(k.bottom)));
    EXPECT_NEAR(Csource[top] / 1000, k.top, 1e-12 * (1 + std::fabs(k.top)));
    EXPECT_NEAR(Cap[bottom] / 1000, k.capBottom, 1e-12 * k.capBottom);
    EXPECT_NEAR(Cap[top] / 1000, k.capTop, 1e-12 * k.capTop);
  }
}

// A loss that does not go with the component's own concentration goes into
// the diagonal over the last solve's concentration, at least the floor: so
// it takes the whole loss at that concentration and never more than the cell
// holds. A gain, a cell and floor both at 0, or a quotient beyond the doubles
// give no coefficient.
TEST(LimitedLoss, CoefficientByHand) {
  struct Case {
    double term, last, floor, coefficient;
  };
  const Case cases[] = {
      {-3, 2, 1e-6, 1.5},    {-3, 1e-9, 1e-6, 3e6}, {-3, -1, 1e-6, 3e6}, {-3, 0, 0, 0},
      {3, 2, 1e-6, 0},       {0, 2, 0, 0},          {-1e300, 1e-300, 0, 0},
  };
  for (const Case& k : cases)
    EXPECT_DOUBLE_EQ(limitedLossCoefficient(k.term, k.last, k.floor), k.coefficient)
        << k.term << " " << k.last << " " << k.floor;
}

// A vertical velocity moves the component between the cells of a column of
// three (2 m2 surfaces): downwards it leaves the top cell and, through the
// bottom cell, the water; upwards nothing leaves the surface cell, so the
// column keeps its mass. C = 1 everywhere, so each cell's flux is the same
// F = v A 1000 times the moving part. The component itself moves upwind and
// implicitly: F / C in the diagonal of the cell it leaves and in the
// receiving cell's coefficient of that cell, set back after the solve. The
// part C1 C / (C + p1) of code 123 moves in the same way at p1 C1 / (C + p1).
TEST_F(ProcessTerms, VerticalTransfer) {
  const double nu20 = 1.0191612651882706e-06;  // the viscosity fit at 20 degrees
  const double stokes = 9.81 * 1e-4 * 1e-4 * (1 - 1.05) / (18 * nu20);
  struct Case {
    const char* name;
    int code;
    std::initializer_list<int> ints;
    std::initializer_list<double> reals;
    double c1;    // component 1 (the density ratio of 131 and 221)
    double dt;    // time step of the case
    double flux;  // F / 1000 of each cell
    bool implicit;
  };
  const Case cases[] = {
      {"settling", 11, {}, {-0.002}, 0, 1e-20, -0.002 * 2, true},
      {"rising", 11, {}, {0.002}, 0, 1e-20, 0.002 * 2, true},
      {"part moving up", 123, {1}, {0.001, 9}, 3, 1e-20, 0.001 * 2 * 3 / 1.001, true},
      {"part moving down", 123, {1}, {-0.001, 9}, 3, 1e-20, -0.001 * 2 * 3 / 0.999, true},
      {"Stokes, sinking", 131, {1}, {1e-4, 1, 20}, 1.05, 1e-20, stokes * 2, true},
      {"Stokes, rising", 131, {1}, {1e-4, 1, 20}, 0.95, 1e-20, -stokes * 2, true},
      // 3 mm organisms would sink 0.24 m/s: at most one 0.5 m cell in 10 s.
      {"Stokes, one cell per step", 131, {1}, {3e-3, 1, 20}, 1.05, 10, -0.05 * 2, true},
      {"Stokes, water temperature of a component", 221, {1, 2}, {1e-4, 1}, 1.05, 1e-20, stokes * 2, true},
  };
  ASSERT_NO_FATAL_FAILURE(build({.nI = 1, .nK = 3, .dx = 2, .dz = 0.5}, 3));
  const int bottom = 1, middle = 2, top = 3;
  setUniform(0, 1), setUniform(2, 20);
  const std::vector<double> cat(&Cat[0], &Cat[0] + NoCells + 1), cab(&Cab[0], &Cab[0] + NoCells + 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QSets.NoWQProcesses = 0;
    addTermRecord(0, k.code, k.ints, k.reals);
    setUniform(1, k.c1);
    TimeStep = k.dt;
    assemble(0);
    const double f = k.flux;
    const double tol = 1e-12 * std::fabs(f);
    if (k.implicit) {
      const double down = f < 0 ? -f : 0, up = f > 0 ? f : 0;
      EXPECT_NEAR(Cap[top] / 1000, down, tol);
      EXPECT_NEAR(Cap[middle] / 1000, down + up, tol);
      EXPECT_NEAR(Cap[bottom] / 1000, down + up, tol);
      EXPECT_NEAR((Cat[middle] - cat[middle]) / 1000, down, tol);
      EXPECT_NEAR((Cat[bottom] - cat[bottom]) / 1000, down, tol);
      EXPECT_NEAR((Cab[top] - cab[top]) / 1000, up, tol);
      EXPECT_NEAR((Cab[middle] - cab[middle]) / 1000, up, tol);
      for (int cell : {bottom, middle, top}) EXPECT_EQ(Csource[cell], 0);
      restoreNeighbourCoefficients();
      for (int cell : {bottom, middle, top}) {
        EXPECT_EQ(Cat[cell], cat[cell]);
        EXPECT_EQ(Cab[cell], cab[cell]);
      }
      continue;
    }
    EXPECT_NEAR(Csource[top] / 1000, f, tol);
    EXPECT_NEAR(Csource[middle] / 1000, 0, tol);
    EXPECT_NEAR(Csource[bottom] / 1000, f < 0 ? 0 : -f, tol);
  }
}

// The light field (code 6100) holds every cell at the surface irradiance
// shaded on the way down by up to five components: I exp(-k z) at the cell
// centres, I everywhere without shading; two records give the mean of their
// fields. A series of one entry holds its value. Columns of four 0.5 m cells.
TEST_F(ProcessTerms, LightField) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> records;  // per record: n, then p1..p2n
    int entries;
    std::function<double(double z)> light;
  };
  const double i0 = 400;
  const Case cases[] = {
      {"no shading", {{0}}, 2, [](double) { return 400.0; }},
      {"one entry", {{0}}, 1, [](double) { return 300.0; }},
      // k = 0.1 + 0.5 C1 = 1.1 and k = 0.2 + 0.25 C2 = 0.3.
      {"two shading components", {{2, 0.5, 0.1, 0.25, 0.2}}, 2,
       [=](double z) { return i0 * std::exp(-1.4 * z); }},
      {"two records", {{0}, {1, 0.5, 0.1}}, 2, [=](double z) { return i0 * (1 + std::exp(-1.1 * z)) / 2; }},
      // A negative extinction gives no more than the surface light.
      {"negative extinction", {{1, 0, -0.5}}, 2, [](double) { return 400.0; }},
  };
  ASSERT_NO_FATAL_FAILURE(build({.nI = 2, .nK = 4, .z0 = 3, .dz = 0.5}, 3, 1.0));
  setUniform(1, 2), setUniform(2, 0.4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QSets.NoWQProcesses = 0;
    for (const std::vector<double>& r : k.records) {
      addTermRecord(0, 6100, {static_cast<int>(r[0]), 1, 2}, {});
      for (size_t m = 1; m < r.size(); ++m) QSets.WQProcess[QSets.NoWQProcesses - 1].realPar[m - 1] = r[m];
    }
    setIrradiance(i0);
    if (k.entries == 1) NoTimeiSteps = 1, TimeiIrradiance[0] = 300;
    assemble(0);
    for (int cell = 1; cell <= NoCells; ++cell) {
      const double z = 5 - Czcenter[cell];  // below the water surface at 5 m
      EXPECT_NEAR(Csource[cell] / Cap[cell], k.light(z), 1e-12 * i0) << "cell " << cell;
    }
  }
}

// Several fixing records on one component: the last in the evaluation order
// wins, whatever the table order, and the light field adds. Code 132 with a
// zero time scale takes the local light, which without extinction is the
// surface light at every depth; code 151 takes the density ratio, bounded
// to 1.5 here.
TEST_F(ProcessTerms, FixingRecordsInEvaluationOrder) {
  struct Case {
    const char* name;
    std::vector<int> codes;  // in table order
    double value;
  };
  const Case cases[] = {
      {"remembered light after density", {132, 151}, 250},
      {"density after light field", {151, 6100}, 1.5},
      {"density, then remembered light", {151, 132}, 250},
  };
  ASSERT_NO_FATAL_FAILURE(build({.nI = 1, .nK = 3, .dz = 0.5}, 2, 1.0));
  setUniform(0, 1), setUniform(1, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QSets.NoWQProcesses = 0;
    for (int code : k.codes) {
      if (code == 132) addTermRecord(0, 132, {1}, {0.5, 0, 0});
      if (code == 151) addTermRecord(0, 151, {1}, {0, 100, 0, 0, 1});
      if (code == 6100) addTermRecord(0, 6100, {0}, {});
    }
    setIrradiance(250);
    assemble(0);
    for (int cell = 1; cell <= NoCells; ++cell) {
      EXPECT_EQ(Cap[cell], 1e30) << "cell " << cell;
      EXPECT_NEAR(Csource[cell] / Cap[cell], k.value, 1e-12 * k.value) << "cell " << cell;
    }
  }
}

// The exchange with the bed (code 2149) on a fresh run starts from zero
// bed arrays: every column gets finite, positive arrays and a finite loss
// from the first call on, also a column without the component and one
// whose water holds none of index1, which gives no flux.
TEST_F(ProcessTerms, BedExchangeFromAFreshStart) {
  ASSERT_NO_FATAL_FAILURE(build({.nI = 3, .nK = 2}, 2, 1e-20, 1, 3));
  addTermRecord(0, 2149, {1, 0, 1, 2}, {0.2, 0.5, 0.3, 0.05, 0.01, 0, 0.4, 2, 3});
  // Columns of the bottom cells 1, 3 and 5.
  setUniform(0, 1), setUniform(1, 0.5);
  Ccomp[0][3] = 0;
  Ccomp[1][5] = 0;
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    assemble(0);
    for (int b = 1; b <= NoBedCells; ++b) {
      for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isfinite(BWQArrays[a][b])) << "array " << a << " column " << b;
      EXPECT_GT(BWQArrays[2][b], 0) << "column " << b;
    }
    for (int cell = 1; cell <= NoCells; ++cell) {
      EXPECT_TRUE(std::isfinite(Csource[cell])) << "cell " << cell;
      EXPECT_TRUE(std::isfinite(Cap[cell])) << "cell " << cell;
    }
    // The water above a bed that takes up the component loses it, no more
    // than it holds: the loss over its concentration in the diagonal, over
    // the floor 1e-6 of the largest concentration (1) where it holds none.
    EXPECT_GT(Cap[1], 0);
    EXPECT_EQ(Csource[1], 0);
    EXPECT_EQ(Cap[2], 0);
    EXPECT_EQ(Csource[3], 0);
    EXPECT_GE(Cap[3], 0);
  }
}

// A record naming a component that does not exist (not through the
// reader) is left out and logged; so is a term that divides by a zero
// parameter, which would otherwise spread through the solution.
TEST_F(ProcessTerms, UnusableRecordsAndTermsAreLeftOut) {
  ASSERT_NO_FATAL_FAILURE(build({.nI = 1, .nK = 2}, 2));
  setUniform(0, 1), setUniform(1, 1);
  addTermRecord(0, 120, {5}, {0.4, 1});
  addTermRecord(0, 131, {1}, {1e-4, 0, 20});  // shape parameter 0
  addTermRecord(0, 1001, {}, {0.5});
  assemble(0);
  for (int cell = 1; cell <= NoCells; ++cell) EXPECT_TRUE(std::isfinite(Csource[cell]));
  EXPECT_NEAR(Csource[2], 500 * Fareas[Csurft[2]], 1e-9);
  const std::string log = dir_.read(LogFileName);
  EXPECT_NE(log.find("Q 120 0: the record names a component or bed array that does not exist"), std::string::npos);
  EXPECT_NE(log.find("Q 131 0: a term that is not finite"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
