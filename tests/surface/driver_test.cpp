// The steps of one surface update on the box of the restart tests (3 x 2
// columns of three 0.5 m cells, bed at 10 m, water at 11.5 m): the rigid
// shift of F 36 = 3 towards a time-series level of 12 m, the levels from the
// pressures (F 36 = 0, 2 and 10), the water volume, the outlet level and the
// pressure after the update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/steps/outer_iteration.h"
#include "model/structured_arrays.h"
#include "grid/grid.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

std::string driverTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("surface-") + info->test_suite_name() + "-" + info->name();
}

class SurfaceDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::buildRestartBox());
    // Layers between the bed and the water level, which the generator
    // takes from the grid levels.
    FSets.GridAlgorithm = 2;
    Blocks[1].zLevelFlag = 1;
    test::useSurfaceMethod(3);
    ZRef = kUnsetReferenceLevel;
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
        if (GridZ[i][j][GSets.NoGridK] != level) return false;
    return true;
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  // The pressure methods anchored at a level of 11.6 m kept from an earlier
  // update (no time series).
  void anchorAt(double level, int method) {
    NoTimeiSteps = 0;
    ZRef = level;
    test::useSurfaceMethod(method);
  }

  static double totalVolume() {
    double volume = 0;
    for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
    return volume;
  }

  CaseDir dir_{driverTestName()};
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
  FSets.FlagTSC = 1;
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  surface();
  FSets.FlagTSC = 0;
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
    FSets.ModularSurfaceUpdate = k.modularFlag;
    FSets.Surface2DLLOption = k.surface2DLL;
    FSets.PressureAfterSurfaceOption = k.pressureAfter;
    NoSurfaceUpdates = 0;
    for (int c = 0; c <= NoCells; ++c) Pres[c] = 500;
    surface();
    EXPECT_EQ(NoSurfaceUpdates, k.updated ? 1 : 0) << k.modularFlag << " " << k.surface2DLL;
    EXPECT_EQ(Pres[1], k.pressureAfter == -1 ? 0 : 500);
  }
  FSets.ModularSurfaceUpdate = FSets.Surface2DLLOption = FSets.PressureAfterSurfaceOption = 0;
}

// At the reference pressure every corner 0.1 m below the reference level
// rises by a tenth of it, by either driver and the default methods.
TEST_F(SurfaceDriverTest, CornersRiseTowardsTheReferenceLevel) {
  for (int modularFlag : {0, 1})
    for (int method : {0, 2}) {
      ASSERT_TRUE(test::buildRestartBox());
      FSets.GridAlgorithm = 2;
      Blocks[1].zLevelFlag = 1;
      anchorAt(11.6, method);
      FSets.ModularSurfaceUpdate = modularFlag;
      for (int c = 0; c <= NoCells; ++c) Pres[c] = 500;
      surface();
      EXPECT_TRUE(allCornersAt(11.5 + 0.01)) << "driver " << modularFlag << ", F 36 = " << method;
    }
  FSets.ModularSurfaceUpdate = 0;
}

// With no column wetting or drying, the water volume the update measures
// changes as the cells do: by the corner levels and bed areas (default
// driver) or by the cell volumes (modular driver).
TEST_F(SurfaceDriverTest, VolumeChangeIsTheChangeOfTheCells) {
  for (int modularFlag : {0, 1}) {
    ASSERT_TRUE(test::buildRestartBox());
    FSets.GridAlgorithm = 2;
    Blocks[1].zLevelFlag = 1;
    anchorAt(11.5, 2);
    // The bed areas numbered with the bed cells, as the grid reader does.
    computeBedCellAreas();
    NoBedCells = 0;
    updateGridIndexes();
    FSets.ModularSurfaceUpdate = modularFlag;
    FSets.OutflowMode = 2;
    // Up to 0.3 m of head above the reference towards the inlet.
    for (int c = 0; c <= NoCells; ++c) Pres[c] = 500 + 981 * (6 - Cxcenter[c]) / 2;
    const double before = totalVolume();
    surface();
    const double change = before - totalVolume();
    EXPECT_LT(change, -0.01) << "the surface rises";
    EXPECT_NEAR(VolumeChange, change, 1e-9 * std::fabs(change)) << "driver " << modularFlag;
  }
  FSets.ModularSurfaceUpdate = FSets.OutflowMode = 0;
}

// F 36 = 10: the level field solved at the columns' bottom cells from the
// reference level (held at the reference column (4, 2)), plus the pressure
// head of their top cells; what the top cells held before (999 here) plays
// no part. A supercritical flow holds every other column at its critical
// depth above the bed.
TEST_F(SurfaceDriverTest, LevelFromTheReferencePressure) {
  const double critical = 10 + std::pow(5.0 * 1.5 * 5.0 * 1.5 / 9.81, 1.0 / 3);
  for (double u : {1.0, 5.0}) {
    ASSERT_TRUE(test::buildRestartBox());
    FSets.GridAlgorithm = 2;
    Blocks[1].zLevelFlag = 1;
    anchorAt(11.6, 10);
    for (int c = 0; c <= NoCells; ++c) Pres[c] = 0, U[c] = u, V[c] = 0, Cf[c] = 999;
    surface();
    EXPECT_NEAR(ZRef, 11.6, 1e-12);
    const Block& b = Blocks[1];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        double sum = 0;
        int n = 0;
        for (int ci : {i, i + 1})
          for (int cj : {j, j + 1}) {
            if (ci < b.iFirst || ci > b.iLast || cj < b.jFirst || cj > b.jLast) continue;
            sum += (u > 1 && !(ci == 4 && cj == 2)) ? critical : 11.6;
            ++n;
          }
        EXPECT_NEAR(GridZ[i][j][GSets.NoGridK], 11.5 + 0.1 * (sum / n - 11.5), 1e-6) << u << " m/s at " << i << " " << j;
      }
  }
}

// The outlet group's open sides at the reference level: the top cell of the
// north-east column sets its east and north corners (three of them); a
// group surface of a cell with a cell above it is passed over.
TEST_F(SurfaceDriverTest, OutletSidesTakeTheReferenceLevel) {
  const int top = columnTopCell(4, 3), lower = static_cast<int>(GridZ[4][2][0]);
  DischargeGroup& group = DischargeGroups[3];
  ASSERT_TRUE(group.surfaceList.allocated() || group.surfaceList.allocate(4));
  group.surfaceList[0] = Csurfe[top];
  group.surfaceList[1] = Csurfe[lower];
  group.surfaceCount = 2;
  SurfaceRefCellGroup = 3;
  ZRef = 12;
  fixOutletLevel();
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const bool open = (i == 4 && j == 3) || (i == 4 && j == 2) || (i == 3 && j == 3);
      EXPECT_EQ(GridZ[i][j][GSets.NoGridK], open ? 12.0 : 11.5) << i << " " << j;
    }
  group.surfaceCount = 0;
  SurfaceRefCellGroup = -1;
}

// The outflow section held at the level the run holds the outlet at: only
// the east sides, on the last line, of the columns whose top cells border a
// face of an outflow group (not their north sides, as the reference group's
// hold does, nor a column whose face is that of a lower cell), with their
// previous levels.
TEST_F(SurfaceDriverTest, OutflowSectionTakesTheLevelHeld) {
  const int top = columnTopCell(4, 3), lower = static_cast<int>(GridZ[4][2][0]);
  DischargeGroup& group = DischargeGroups[3];
  ASSERT_TRUE(group.surfaceList.allocated() || group.surfaceList.allocate(4));
  group.groupKind = 0;
  group.surfaceList[0] = Csurfe[top];
  group.surfaceList[1] = Csurfe[lower];
  group.surfaceCount = 2;
  ZRef = 12;
  holdOutflowSectionLevel();
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const bool held = i == 4 && (j == 3 || j == 2);
      EXPECT_EQ(GridZ[i][j][GSets.NoGridK], held ? 12.0 : 11.5) << i << " " << j;
      if (held) {
        EXPECT_EQ(GridZ[i][j][GSets.NoGridK + 1], 12.0) << i << " " << j;
      }
    }
  group.surfaceCount = 0;
}

// The outlet's shape: its width-weighted mean at the level held and its
// slope across the least-squares slope of the line before (a bend's
// superelevation, 0.1 m over 4 m here, runs out through it); a line before
// that is level, or curved but even across, leaves the outlet level.
TEST(OutflowSectionShape, MeanHeldSlopeOfTheLineBefore) {
  const std::vector<SectionPoint> outlet = {{0, 0, 1, 9}, {1, 2, 2, 9}, {2, 4, 1, 9}};
  struct Case {
    double z0, z1, z2, slope;
  } cases[] = {{1.0, 1.05, 1.1, 0.025}, {1.0, 1.0, 1.0, 0}, {1.0, 1.01, 1.0, 0}};
  for (const Case& c : cases) {
    const std::vector<SectionPoint> before = {{0, 0, 1, c.z0}, {1, 2, 2, c.z1}, {2, 4, 1, c.z2}};
    const SectionShape shape = heldSectionShape(before, outlet, 1.2);
    EXPECT_NEAR(shape.slope, c.slope, 1e-12);
    EXPECT_NEAR(shape.levelAt(0), 1.2 - 2 * c.slope, 1e-12);
    EXPECT_NEAR(shape.levelAt(4), 1.2 + 2 * c.slope, 1e-12);
    EXPECT_NEAR((shape.levelAt(0) + 2 * shape.levelAt(2) + shape.levelAt(4)) / 4, 1.2, 1e-12);
  }
  EXPECT_EQ(heldSectionShape({}, outlet, 1.2).levelAt(3), 1.2);
}

// F 128 = 2: a side crossed faster than the wave speed raises the pressures
// of the column upstream to the critical-flow level; just below it nothing
// changes.
TEST_F(SurfaceDriverTest, SupercriticalSideRaisesTheUpstreamPressures) {
  const int top = columnTopCell(2, 2);
  const double wave = std::sqrt(9.81 * 1.5);
  FSets.PressureAfterSurfaceOption = 2;
  GlobPresRef = 0;
  ZRef = 11.5;
  for (double factor : {0.999, 1.001}) {
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (int c = 0; c <= NoCells; ++c) Pres[c] = U[c] = V[c] = 0;
    double area = 0;
    for (int c = top; c > 0; c = Ccellb[c]) area += Fareas[Csurfe[c]];
    for (int c = top; c > 0; c = Ccellb[c]) Fflux[Csurfe[c]] = 1000 * factor * wave * Fareas[Csurfe[c]];
    adjustPressureAfterSurface();
    const double m = factor * wave;
    const double raised = 9810 * (10 + 1.5 * m * m / 9.81 - 11.5);
    for (int c = 1; c <= NoCells; ++c) {
      const bool upstream = bottomCellOf(c) == bottomCellOf(top);
      EXPECT_NEAR(Pres[c], factor > 1 && upstream ? raised : 0, 1e-6) << factor << " cell " << c;
    }
    EXPECT_GT(area, 0);
  }
  FSets.PressureAfterSurfaceOption = 0;
}

// The conveyance levels (F 36 = 9) in still water without discharges:
// every column settles at the reference level (12 m from the time series),
// and so does every corner of the regenerated grid.
TEST_F(SurfaceDriverTest, ConveyanceLevelsInStillWater) {
  test::useSurfaceMethod(9);
  FSets.SurfacePointSweeps = 2000;
  surface();
  EXPECT_EQ(NoSurfaceUpdates, 1);
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) EXPECT_NEAR(GridZ[i][j][GSets.NoGridK], 12.0, 1e-9) << i << " " << j;
  EXPECT_NE(log().find("Regenerating mesh"), std::string::npos);
}

// Full unstructured arrays during the regeneration end the run after the
// generator's message, instead of going on with a partial grid.
TEST_F(SurfaceDriverTest, FullArraysEndTheRun) {
  EXPECT_EXIT(
      {
        FSets.MaxCeller = 9;  // the new grid needs 12 cells
        surface();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_NE(log().find("Error: the grid could not be regenerated after the surface update"), std::string::npos)
      << log();
}

// A regeneration that moves no grid point leaves the fluxes as they were,
// with their pressure-weighted term: the flow goes on from its converged
// state instead of from fluxes thrown off the pressure field.
TEST_F(SurfaceDriverTest, StillSurfaceKeepsTheFluxes) {
  FluxScheme = 3;  // one-sided differences: the short lines of the box get a pressure term
  TimeiZRef[0] = 11.5;
  surface();  // the numbering of the generator
  for (int c = 1; c <= NoCells; ++c) {
    U[c] = 0.3;
    V[c] = W[c] = 0;
    Pres[c] = 100.0 * ((c * 7) % 5);
    CinvAp[c] = 1e-3;
  }
  computeFluxes(FirstSurface, LastSurface);
  std::vector<double> before(NoSurface + 1);
  double pressureTerm = 0;
  for (int s = 1; s <= NoSurface; ++s) {
    before[s] = Fflux[s];
    const int p = Fcell1[s], q = Fcell2[s];
    if (p > 0 && q > 0) pressureTerm = std::max(pressureTerm, std::fabs(Fflux[s] - 1000 * 0.3 * Fareax[s]));
  }
  ASSERT_GT(pressureTerm, 1e-3) << "the fixture must have a pressure-weighted term";
  surface();
  ASSERT_TRUE(allCornersAt(11.5));
  EXPECT_NE(log().find("Regenerating mesh"), std::string::npos) << log();
  for (int s = 1; s <= NoSurface; ++s) EXPECT_NEAR(Fflux[s], before[s], 1e-9 * (1 + std::fabs(before[s]))) << s;
  FluxScheme = 0;
}

// Levels no water surface can have end the run with a line naming the
// method and the grid point, before the generator builds cells from them.
TEST_F(SurfaceDriverTest, ImplausibleLevelsEndTheRun) {
  struct Case {
    double level;
    const char* why;
  } cases[] = {{std::nan(""), "is not a number"},
               {2e6, "is beyond 1e6 m"},
               {5.0, "is below the bed by more than the deepest water"}};
  for (const Case& k : cases) {
    TimeiZRef[0] = k.level;
    EXPECT_EXIT(surface(), ::testing::ExitedWithCode(255), "") << k.why;
    const std::string text = log();
    EXPECT_NE(text.find("Error: the free-surface method F 36 = 3 put the water level of grid point i=1, j=1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(k.why), std::string::npos) << text;
  }
}

// The methods that change the levels per time step and the levels from the
// top-cell pressure serve transient runs only, the rigid shift needs a
// time-series level, 18 and above (but 50) change no level at all; the
// others serve both.
TEST(SurfaceMethodSituation, RefusedOutsideTheirSituation) {
  struct Case {
    int method;
    bool transient, series, refused;
  };
  const Case cases[] = {
      {0, false, false, false}, {2, false, false, false}, {4, false, false, false},  {7, false, false, false},
      {8, false, false, false}, {10, false, false, false}, {1, false, false, true}, {1, true, false, false}, {5, false, false, true},
      {6, false, false, true},  {11, false, false, true},  {14, false, false, true}, {17, false, false, true},
      {50, false, false, true}, {5, true, false, false},   {17, true, false, false}, {50, true, false, false},
      {3, true, false, true},   {3, false, false, true},   {3, true, true, false},   {9, false, false, false},
      {18, false, false, true}, {18, true, true, true},    {19, false, false, true}, {19, true, false, true},
      {30, true, false, true},  {200, false, false, true}, {50, true, false, false},
  };
  for (const Case& c : cases) {
    const char* why = surfaceMethodOutOfSituation(surfaceMethodOf(c.method), c.transient, c.series);
    EXPECT_EQ(why != nullptr, c.refused) << "F 36 = " << c.method << (c.transient ? " transient" : " steady")
                                         << (c.series ? " with a time series" : "");
  }
  const auto steadyWhy = [](int code) { return std::string(surfaceMethodOutOfSituation(surfaceMethodOf(code), false, false)); };
  EXPECT_NE(steadyWhy(12).find("time step"), std::string::npos);
  EXPECT_NE(steadyWhy(3).find("time series"), std::string::npos);
  EXPECT_NE(steadyWhy(1).find("pressure"), std::string::npos);
  // The methods a steady run may use instead, the conveyance levels among them.
  for (int code : {1, 5, 12, 50}) EXPECT_NE(steadyWhy(code).find("0, 2, 4, 7, 8, 9 or 10"), std::string::npos) << code;
  EXPECT_NE(steadyWhy(19).find("changes no water level"), std::string::npos);
  // The flux through the surface comes from the faces between layers: a
  // grid of one layer has none.
  for (int method : {11, 12, 13, 14, 15, 16, 17}) {
    const char* why = surfaceMethodWithoutLayers(surfaceMethodOf(method), 1);
    ASSERT_NE(why, nullptr) << "F 36 = " << method;
    EXPECT_NE(std::string(why).find("two layers"), std::string::npos) << "F 36 = " << method;
    EXPECT_EQ(surfaceMethodWithoutLayers(surfaceMethodOf(method), 2), nullptr) << "F 36 = " << method;
  }
  for (int method : {1, 5, 18})
    EXPECT_EQ(surfaceMethodWithoutLayers(surfaceMethodOf(method), 1), nullptr) << "F 36 = " << method;
  // The levels from the column inflow and from the top cell's loss stay
  // still on any number of layers; one layer has the reason above.
  for (int method : {11, 12, 13, 14, 17, 5})
    for (int layers : {1, 2, 12}) {
      const bool refused = (method == 11 || method == 12) && layers > 1;
      const char* why = methodThatLeavesALakeStill(surfaceMethodOf(method), layers);
      EXPECT_EQ(why != nullptr, refused) << "F 36 = " << method << ", " << layers << " layers";
      if (why) {
        EXPECT_NE(std::string(why).find("F 36 = 13 or 14"), std::string::npos);
      }
    }
  // The second-order time term under a moving surface: refused in a
  // transient run, where the surface's own step stays first order.
  struct Order {
    int method;
    bool transient;
    int flag;
    bool refused;
  } orders[] = {{5, true, 1, true}, {14, true, 2, true}, {2, true, 1, true}, {5, true, 0, false},
                {5, false, 1, false}, {0, true, 1, false}, {5, true, -1, false}};
  for (const Order& o : orders)
    EXPECT_EQ(secondOrderTimeUnderMovingSurface(surfaceMethodOf(o.method), o.transient, o.flag) != nullptr, o.refused)
        << "F 36 = " << o.method << ", F 208 = " << o.flag << (o.transient ? " transient" : " steady");
}

// The fast flow solver moves the levels of the corner methods and of the
// column volume balance, but has no step of the per-block updates nor of
// the kinematic levels: those are refused under it, and only under it.
TEST(SurfaceMethodSituation, FastSolverRefusesTheMethodsItDoesNotMove) {
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 50})
    for (FlowSolver solver : {FlowSolver::Segregated, FlowSolver::Coupled, FlowSolver::Modular}) {
      const bool refused = solver == FlowSolver::Coupled && (code == 1 || code >= 11);
      const char* why = surfaceMethodOutsideFlowSolver(surfaceMethodOf(code), solver);
      EXPECT_EQ(why != nullptr, refused) << "F 36 = " << code << ", solver " << static_cast<int>(solver);
      if (why) {
        EXPECT_NE(std::string(why).find("F 36 = 5 or 6"), std::string::npos);
      }
    }
}

// The kinematic levels refuse, in a transient run, a corner rule that moves
// no corner: the flow would store water that no level holds.
TEST(SurfaceMethodSituation, KinematicCornersMustMove) {
  struct Case {
    int method, pointMethod;
    bool transient, refused;
  } cases[] = {
      {50, 1, true, false}, {50, 0, true, false}, {50, 2, true, false}, {50, 3, true, true},
      {50, 227, true, true}, {50, 3, false, false}, {5, 3, true, false},
  };
  for (const Case& k : cases) {
    const char* why = kinematicCornersStill(surfaceMethodOf(k.method), k.pointMethod, k.transient);
    EXPECT_EQ(why != nullptr, k.refused) << "F 36 = " << k.method << ", F 227 = " << k.pointMethod;
  }
}

// The surface flux pass runs only in time: a steady run refuses it, naming
// the transient run as the way.
TEST(SurfaceMethodSituation, SurfaceFluxPassNeedsTime) {
  struct Case {
    int fluxPass;
    bool transient, refused;
  } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {226, false, false}};
  for (const Case& k : cases) {
    const char* why = surfaceFluxPassOutOfSituation(k.fluxPass, k.transient);
    EXPECT_EQ(why != nullptr, k.refused) << "F 226 = " << k.fluxPass << (k.transient ? " in time" : " steady");
    if (why) {
      EXPECT_NE(std::string(why).find("transient run"), std::string::npos);
    }
  }
}

// In time the surface flux pass is refused under the methods that read the
// levels from the top pressures, and runs under those whose levels keep the
// water the surface passes (5, 6, 50) or that take no level from the
// pressures (9, 11); a steady run is left to the check above.
TEST(SurfaceMethodSituation, SurfaceFluxPassRefusedUnderPressureLevels) {
  struct Case {
    int method, fluxPass;
    bool transient, refused;
  } cases[] = {
      {2, 1, true, true},   {10, 1, true, true},  {4, 1, true, true},   {7, 1, true, true},  {8, 1, true, true},
      {1, 1, true, true},   {2, 0, true, false},  {2, 226, true, false}, {2, 1, false, false}, {5, 1, true, false},
      {6, 1, true, false},  {50, 1, true, false}, {9, 1, true, false},  {11, 1, true, false},
  };
  for (const Case& k : cases) {
    const char* why = surfaceFluxPassUnderPressureLevels(k.fluxPass, surfaceMethodOf(k.method), k.transient);
    EXPECT_EQ(why != nullptr, k.refused) << "F 36 = " << k.method << ", F 226 = " << k.fluxPass
                                         << (k.transient ? " in time" : " steady");
  }
}

// A discharge that the time series changes is carried only by the methods
// whose flow stores the water under the surface (5, 6), by the kinematic
// levels (50) and by the rigid shift, which follows the series' level; the
// steady level methods and the per-block methods are refused, naming why.
TEST(SurfaceMethodSituation, ChangingDischargeNeedsStorage) {
  struct Case {
    int method;
    bool moves, refused;
    const char* why;
  };
  const Case cases[] = {
      {5, true, false, ""},   {6, true, false, ""},   {50, true, false, ""},  {3, true, false, ""},
      {0, false, false, ""},  {0, true, true, "steady flow"},                  {2, true, true, "steady flow"},
      {4, true, true, "steady flow"},                  {7, true, true, "steady flow"},
      {8, true, true, "steady flow"},                  {9, true, true, "steady flow"},
      {10, true, true, "steady flow"},                 {1, true, true, "stores no water"},
      {11, true, true, "stores no water"},             {14, true, true, "stores no water"},
      {17, true, true, "stores no water"},             {18, true, false, ""}, {200, true, false, ""},
  };
  for (const Case& c : cases) {
    const char* why = methodWithoutStorageOfAChangingDischarge(surfaceMethodOf(c.method), c.moves);
    EXPECT_EQ(why != nullptr, c.refused) << "F 36 = " << c.method;
    if (why) {
      EXPECT_NE(std::string(why).find(c.why), std::string::npos) << "F 36 = " << c.method << ": " << why;
    }
  }
}

// Groups that bring in more or less than they take out are apart by more
// than 1 % and 1 l/s; an outflow that follows the flow, a reach without an
// inflow or an outflow, and groups on no block are not held to it.
TEST(SurfaceMethodSituation, GroupDischargesApart) {
  auto group = [](bool inflow, double q, bool imposed = true, long faces = 4) {
    GroupCarriage r;
    r.inflow = inflow, r.given = q, r.imposed = imposed, r.faces = faces;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<GroupCarriage> groups;
    bool apart;
    double in, out;
  };
  const Case cases[] = {
      {"equal", {group(true, 10), group(false, 10)}, false, 10, 10},
      {"outflow short", {group(true, 10), group(false, 8)}, true, 10, 8},
      {"outflow over", {group(true, 10), group(false, 12)}, true, 10, 12},
      {"within 1 %", {group(true, 10), group(false, 9.95)}, false, 10, 9.95},
      {"within 1 l/s", {group(true, 0.05), group(false, 0.0495)}, false, 0.05, 0.0495},
      {"tributary balanced", {group(true, 6), group(false, 10), group(true, 4)}, false, 10, 10},
      {"tributary left out", {group(true, 6), group(false, 10), group(true, 4, true, 0)}, true, 6, 10},
      {"outflow follows the flow", {group(true, 10), group(false, 8, false)}, false, 10, 8},
      {"no outflow group", {group(true, 10)}, false, 10, 0},
  };
  for (const Case& c : cases) {
    const GroupBalance b = groupBalance(c.groups);
    EXPECT_EQ(groupDischargesApart(b), c.apart) << c.name;
    EXPECT_DOUBLE_EQ(b.in, c.in) << c.name;
    EXPECT_DOUBLE_EQ(b.out, c.out) << c.name;
  }
}

// A level series that moves the outlet is refused by the same methods as a
// changing discharge, naming where the water would come from; the column
// balances, the kinematic levels and the rigid shift are not.
TEST(SurfaceMethodSituation, MovingLevelSeriesNeedsStorage) {
  for (int method : {0, 2, 4, 10, 1, 11, 17}) {
    const char* why = methodWithoutStorageOfALevelSeries(surfaceMethodOf(method), true);
    ASSERT_NE(why, nullptr) << "F 36 = " << method;
    EXPECT_NE(std::string(why).find("comes from no group"), std::string::npos) << "F 36 = " << method;
  }
  for (int method : {5, 6, 50, 3})
    EXPECT_EQ(methodWithoutStorageOfALevelSeries(surfaceMethodOf(method), true), nullptr) << "F 36 = " << method;
  EXPECT_EQ(methodWithoutStorageOfALevelSeries(surfaceMethodOf(0), false), nullptr) << "F 36 = 0 without its cell";
}

// The column balances (5, 6) take no level series: a transient run that
// gives one is told; F 36 = 2 and 3 take it, and a run without levels or a
// steady one is told nothing.
TEST(SurfaceMethodSituation, LevelSeriesUnusedByTheColumnBalances) {
  struct Case {
    int method;
    bool transient, series, told;
  };
  const Case cases[] = {{5, true, true, true},   {6, true, true, true},   {5, true, false, false},
                        {6, false, true, false}, {2, true, true, false},  {3, true, true, false},
                        {1, true, true, false},  {50, true, true, false}};
  for (const Case& c : cases) {
    const char* why = levelSeriesUnusedBy(surfaceMethodOf(c.method), c.transient, c.series);
    EXPECT_EQ(why != nullptr, c.told) << "F 36 = " << c.method << (c.transient ? " transient" : " steady")
                                      << (c.series ? " with a level series" : "");
  }
  EXPECT_NE(std::string(levelSeriesUnusedBy(surfaceMethodOf(5), true, true)).find("not used"), std::string::npos);
}

// The corner-level methods of the steady update compute subcritical reaches
// only; the column volume balance, the per-block methods, the fixed
// reference cell and the rigid shift are not judged. The steep channel's
// section (12 m3/s through 10 m x 0.356 m) passes at Froude 1.80 with a
// critical depth of 0.528 m; a mild one at 0.26.
TEST(SurfaceMethodSituation, SupercriticalSectionsAndTheMethodsThatComputeSubcriticalOnly) {
  for (int code : {2, 7, 8, 9, 10}) EXPECT_TRUE(surfaceMethodSubcriticalOnly(surfaceMethodOf(code))) << code;
  for (int code : {0, 1, 3, 4, 5, 6, 11, 14, 17, 50}) EXPECT_FALSE(surfaceMethodSubcriticalOnly(surfaceMethodOf(code))) << code;
  const double steep = sectionFroude(12, 3.56, 0.356);
  EXPECT_NEAR(steep, 1.8037, 1e-4);
  EXPECT_NEAR(criticalDepthOfSection(0.356, steep), 0.5276, 1e-4);
  EXPECT_NEAR(sectionFroude(-30, 30, 1.5), 0.2607, 1e-4);  // an outflow's sign does not matter
  EXPECT_NEAR(criticalDepthOfSection(2.0, 1.0), 2.0, 1e-12);
  EXPECT_EQ(sectionFroude(12, 0, 0.356), 0);  // a section without area or depth gives none
  EXPECT_EQ(sectionFroude(12, 3.56, 0), 0);
}

// The reference-level correction (F 116 = 1 to 9) moves levels only with
// F 36 = 4, and only the reference columns': transient runs only. Methods
// that do not pass through the default driver's update are not its concern.
TEST(SurfaceMethodSituation, ReferenceLevelCorrectionOnlyWhereItMovesLevels) {
  struct Case {
    int option, method;
    bool transient, refused;
  };
  const Case cases[] = {
      {0, 2, false, false}, {1, 4, true, false}, {9, 4, true, false},  {1, 4, false, true},  {1, 2, true, true},
      {5, 0, true, true},   {1, 9, false, true}, {1, 1, true, false},  {1, 14, true, false}, {1, 50, true, false},
      {10, 2, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(levelCorrectionOutOfSituation(c.option, surfaceMethodOf(c.method), c.transient) != nullptr, c.refused)
        << "F 116 = " << c.option << ", F 36 = " << c.method << (c.transient ? " transient" : " steady");
}

// The layered grid algorithms that build a block's levels, the surface
// included, from the G 3 table or from the block's uniform levels leave a
// moved surface without cells under it; F 64 2 on a block of its own levels
// follows it, and the other algorithms are not judged.
TEST(SurfaceMethodSituation, GridAlgorithmsThatDoNotFollowTheSurface) {
  struct Case {
    int algorithm, zLevelFlag;
    const char* levels;
  };
  const Case cases[] = {{0, 1, "the levels of G 3"}, {31, 1, "the levels of G 3"},
                        {1, 1, "the levels of G 3"}, {2, 1, nullptr},
                        {32, 1, nullptr},           {2, 0, "the block's uniform levels"},
                        {30, 2, "the block's uniform levels"}, {8, 0, nullptr},
                        {3, 1, nullptr}};
  for (const Case& c : cases) {
    const char* levels = levelsBuiltWithoutSurface(c.algorithm, c.zLevelFlag);
    EXPECT_STREQ(levels, c.levels) << "F 64 = " << c.algorithm << ", zLevelFlag " << c.zLevelFlag;
  }
}

// A surface update after a time step's inner iterations moves the step's
// values into the old-time arrays once: the next step keeps U_old2 one step
// behind U_old, as second order in time (F 208) needs, where it made the two
// equal; a step without an update shifts them itself.
TEST_F(SurfaceDriverTest, StepValuesShiftOnceAcrossSurfaceUpdate) {
  for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Pres_old, &Ck_old, &Ceps_old, &U_old2, &V_old2, &W_old2,
                        &Ck_old2, &Ceps_old2})
    if (!a->allocated()) {
      ASSERT_TRUE(a->allocate(U.size()));
    }
  FSets.SecondOrderTimeFlag = 1;
  TimeStep = 1;
  FirstCell = 1;
  LastCell = NoCells;
  TimeLevelsHeld = 1;
  OldTimeValuesAdvanced = false;
  for (int c = 1; c <= NoCells; ++c) U_old2[c] = 0, U_old[c] = 1, U[c] = 2, Ck_old2[c] = 0, Ck_old[c] = 1, Ck[c] = 2;
  keepOldValues(1, NoCells, true);
  advanceTime();
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_EQ(U_old2[c], 1) << c;
    EXPECT_EQ(U_old[c], 2) << c;
    EXPECT_EQ(Ck_old2[c], 1) << c;
    EXPECT_EQ(Ck_old[c], 2) << c;
  }
  EXPECT_EQ(TimeLevelsHeld, 2);
  EXPECT_FALSE(OldTimeValuesAdvanced);
  for (int c = 1; c <= NoCells; ++c) U[c] = 3;
  advanceTime();
  EXPECT_EQ(U_old2[1], 2);
  EXPECT_EQ(U_old[1], 3);
  FSets.SecondOrderTimeFlag = 0;
  TimeStep = 1e-20;
  TimeLevelsHeld = 0;
  Time = 0;
}

}  // namespace
}  // namespace quelm::test
