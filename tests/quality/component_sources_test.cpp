// The sources of a component equation on the straight channel of
// tests/fixtures/channel (0.5 m3/s entering through group 1): inflow by
// the groups' own values and the M data sets, constant and in time, the
// release of the cell lists, and the surface heat exchange against values
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "flow/flow.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "quality/quality.h"
#include "support/run_case.h"
#include "support/sediment_channel.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

constexpr double kInflow = 500;  // kg/s of group 1
constexpr const char* kSizes = "G 1 13 6 6 1\nN 0 1 1.0\n";

class ComponentSources : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // The channel with two components and the extra control lines; the
  // group areas are summed as a flow task would.
  void load(const std::string& options) {
    ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir_, kSizes, "F 50 2\n" + options));
    setComputationRange();
    setResidualNorms();
    // The discharges the flow lets in, as its boundary sets them without a
    // time series.
    for (int g = 1; g < MaxDischargeGroups; ++g) GroupDischarge[g] = DischargeGroups[g].discharge;
  }

  // Cap and Csource of component c from its sources alone.
  void assemble(int c) {
    for (int cell = 1; cell <= NoCells; ++cell) Cap[cell] = Csource[cell] = 0;
    Equation = 8 + c;
    addComponentSources();
  }

  static double sum(const Vec1<double>& a) {
    double s = 0;
    for (int cell = 1; cell <= NoCells; ++cell) s += a[cell];
    return s;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// Each kind of inflow adds the group's water flux to Cap and the flux times
// its concentration to Csource of the cells behind the group's faces; a
// group that qualifies twice adds both; a group that gives the component no
// value adds its water flux at concentration 0; an outflow group and a
// group without faces add nothing. The channel is loaded
// once with the M data set "M 1 1 3"; a case without it clears its column.
TEST_F(ComponentSources, InflowByKind) {
  struct Case {
    const char* name;
    bool mSet;                                   // M 1 1 3 in use
    std::function<void(DischargeGroup&)> group;  // changes to group 1
    double cap, source;                          // sums over the cells, per kInflow
  };
  auto own = [](int component, double value, int kind = 1, bool faces = true) {
    return [=](DischargeGroup& g) {
      g.componentNo = component;
      g.componentValue = value;
      g.groupKind = kind;
      if (!faces) g.surfaceCount = 0;
    };
  };
  const Case cases[] = {
      {"the group's own value", false, own(1, 2), 1, 2},
      {"own value of another component", false, own(0, 2), 1, 0},
      {"M data set", true, own(0, 2), 1, 3},
      // The M data set replaces the group's own value: the water enters once.
      {"own value and M data set", true, own(1, 2), 1, 3},
      {"outflow group", true, own(1, 2, 2), 0, 0},
      {"group without faces", true, own(1, 2, 1, false), 0, 0},
  };
  ASSERT_NO_FATAL_FAILURE(load("M 1 1 3\n"));
  const DischargeGroup& g = DischargeGroups[1];
  ASSERT_EQ(g.groupKind, 1);
  ASSERT_GT(g.surfaceCount, 0);
  ASSERT_NEAR(g.discharge, kInflow, 1e-9);
  const int faces = g.surfaceCount, column = MSets.GroupInflowConc[1].column[1];
  ASSERT_GE(column, 0);
  // Only the cells behind the group's faces may receive anything.
  Vec1<double> behind;
  ASSERT_TRUE(behind.allocate(NoCells + 2));
  for (int m = 0; m < faces; ++m) {
    const int s = g.surfaceList[m];
    behind[Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]] = 1;
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DischargeGroups[1].surfaceCount = faces;
    k.group(DischargeGroups[1]);
    MSets.GroupInflowConc[1].column[1] = k.mSet ? column : -1;
    assemble(1);
    EXPECT_NEAR(sum(Cap), k.cap * kInflow, 1e-9);
    EXPECT_NEAR(sum(Csource), k.source * kInflow, 1e-9);
    for (int cell = 1; cell <= NoCells; ++cell) {
      if (behind[cell] == 0) {
        EXPECT_EQ(Cap[cell], 0) << "cell " << cell;
      }
    }
  }
}

// The inflow carries the discharge the flow lets in at this time (a time
// series' value), not the group's constant one: a wave raised by the
// inflow once brought its water without its heat and matter. Nothing
// enters while the series gives the group no water.
TEST_F(ComponentSources, InflowFollowsTheDischargeOfTheTime) {
  ASSERT_NO_FATAL_FAILURE(load("M 1 1 3\n"));
  for (const double share : {1.5, 0.0}) {
    SCOPED_TRACE(share);
    GroupDischarge[1] = share * kInflow;
    assemble(1);
    EXPECT_NEAR(sum(Cap), share * kInflow, 1e-9);
    EXPECT_NEAR(sum(Csource), 3 * share * kInflow, 1e-9);
  }
}

// The inflow of an M data set in time: linear between the entries around
// Time, the first interval extrapolated before it, the last value after the
// last entry, and a series of one entry holding its value.
TEST_F(ComponentSources, InflowInTime) {
  struct Case {
    const char* series;
    double time, cin;
  };
  const char* three = "M 20 10 1.0\nM 100 10 3.0\nM 200 10 5.0\n";
  const Case cases[] = {
      {three, 60, 2.0}, {three, 100, 3.0}, {three, 150, 4.0}, {three, 0, 0.5},
      {three, 500, 5.0}, {"M 0 10 4.0\n", 500, 4.0},
  };
  ASSERT_NO_FATAL_FAILURE(load("F 33 10 1\nM 1 1 7\n"));
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.series) + " at " + std::to_string(k.time));
    dir_.write("timei", k.series);
    ASSERT_EQ(readTimei(), 0);
    Time = k.time;
    assemble(1);
    EXPECT_NEAR(sum(Csource), k.cin * kInflow, 1e-9);
  }
}

// A list releases its amount in the first time step, shared among its cells
// by their top areas; only into its own component, and never again.
TEST_F(ComponentSources, ReleaseInTheFirstStepOnly) {
  ASSERT_NO_FATAL_FAILURE(load("F 33 10 1\n"));
  CellList& list = CellLists[0];
  list.listId = 1;
  list.cellCount = 3;
  list.listValue = 60;
  list.listCells[0] = 4, list.listCells[1] = 8, list.listCells[2] = 9;
  CellLists[1] = list;
  CellLists[1].listId = 0;
  double area = 0;
  for (int m = 0; m < 3; ++m) area += Fareas[Csurft[list.listCells[m]]];

  Time = TimeStep;
  assemble(1);
  EXPECT_NEAR(sum(Csource) * TimeStep, 60, 1e-9);
  for (int m = 0; m < 3; ++m) {
    const int cell = list.listCells[m];
    EXPECT_NEAR(Csource[cell] * TimeStep, 60 * Fareas[Csurft[cell]] / area, 1e-9);
  }
  assemble(0);
  EXPECT_NEAR(sum(Csource) * TimeStep, 60, 1e-9);

  Time = 2 * TimeStep;
  assemble(1);
  EXPECT_EQ(sum(Csource), 0);
}

// A steady run has no time step to release the amount over: nothing is
// released, and the log says so.
TEST_F(ComponentSources, NoReleaseInASteadyRun) {
  ASSERT_NO_FATAL_FAILURE(load(""));
  CellLists[0].listId = 1;
  CellLists[0].cellCount = 1;
  CellLists[0].listValue = 60;
  CellLists[0].listCells[0] = 4;
  Time = 0;
  assemble(1);
  EXPECT_EQ(sum(Csource), 0);
  EXPECT_NE(dir_.read(LogFileName).find("Cell list 0 of component 1: nothing is released in a steady computation\n"),
            std::string::npos);
}

// The heat exchange of a surface cell is A H 1000 with H worked out by hand
// from the weather at Time (halfway between two entries), taken with the
// temperature of component 0 whichever component the record belongs to.
// Cells below the surface get nothing.
TEST_F(ComponentSources, HeatExchangeByHand) {
  struct Case {
    const char* name;
    double p[6];  // p1..p6 of the record
    double irradiance, airTemp, wind, water;
    double flux;  // H by hand
  };
  const Case cases[] = {
      {"sun, warmer water", {0.5, 0.6, 5, 0.03, 0.97, 0.4}, 300, 15, 3, 20, -13143540.820180982},
      // Warmer than the air with no sun: the water loses heat.
      {"no sun, warmer water", {0.5, 0.6, 5, 0.03, 0.97, 0.4}, 0, 10, 3, 20, -14624447.774872359},
      // Without radiation: conduction (-6) and evaporation into air of 5 mmHg.
      {"air alone, dry air", {0, 0.6, 5, 1, 0, 0.4}, 300, 15, 3, 20, -38.1562543208734},
      // Air saturated at the water's temperature (17.59 mmHg at 20 degrees):
      // conduction alone.
      {"air alone, saturated air", {0, 0.6, 17.59453294234208, 1, 0, 0.4}, 300, 15, 3, 20, -6},
      // Humid warm air over cold water: condensation and conduction warm it.
      {"air alone, humid warm air", {0, 0.6, 20, 1, 0, 0.4}, 300, 20, 2, 10, 26.31510485450882},
  };
  ASSERT_NO_FATAL_FAILURE(load("F 67 1\nF 33 10 1\nQ 1060 1 2.2e-7 0.6 5 0.99999999999732 2.68e-12 4e-7\n"));
  ASSERT_EQ(QSets.NoWQProcesses, 1);
  ASSERT_EQ(QSets.WQProcess[0].code, 1060);
  ASSERT_EQ(QSets.WQProcess[0].component, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int m = 0; m < 6; ++m) QSets.WQProcess[0].realPar[m] = k.p[m];
    // Two entries 100 s apart around the case's weather.
    NoTimeiSteps = 2;
    TimeiTime[0] = 0, TimeiTime[1] = 100;
    TimeiIrradiance[0] = k.irradiance - 50, TimeiIrradiance[1] = k.irradiance + 50;
    TimeiAirTemp[0] = k.airTemp - 4, TimeiAirTemp[1] = k.airTemp + 4;
    TimeiWind[0][0] = k.wind - 1, TimeiWind[1][0] = k.wind + 1;
    Time = 50;
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp[0][cell] = k.water, Ccomp[1][cell] = -100;

    assemble(0);
    EXPECT_EQ(sum(Csource), 0);
    assemble(1);
    int surfaceCells = 0;
    for (int cell = 1; cell <= NoCells; ++cell) {
      if (Ccellt[cell] != 0) {
        EXPECT_EQ(Csource[cell], 0) << "cell " << cell;
        continue;
      }
      ++surfaceCells;
      const double expected = Fareas[Csurft[cell]] * k.flux * 1000;
      EXPECT_NEAR(Csource[cell], expected, 1e-12 * std::fabs(expected)) << "cell " << cell;
    }
    EXPECT_EQ(surfaceCells, 30);
  }
}

// The heat exchange is explicit in the water's temperature: a transient run
// whose step is longer than a surface cell's height over the exchange rate
// says so once, with the rate and the longest step. Without a weather
// series only the back radiation 0.0049 p5 (tw + 273)^4 changes with tw:
// about 1.3e-6 m/s per degree at 20 degrees, too slow for a step of 1e7 s
// (116 days) over cells of a few decimetres.
TEST(HeatExchangeRecord, StepTooLongForTheExchangeIsReported) {
  CaseDir dir("heat-exchange-step");
  InDir in(dir);
  ASSERT_NO_FATAL_FAILURE(
      test::loadChannel(dir, kSizes, "F 50 2\nF 67 1\nF 33 1e7 1\nQ 1060 0 2.2e-7 0.6 5 0.99999999999732 2.68e-12 4e-7\n"));
  setComputationRange();
  setResidualNorms();
  ASSERT_TRUE(isTransient());
  double height = 1e30;
  for (int cell = 1; cell <= NoCells; ++cell) {
    Ccomp[0][cell] = 20;
    if (Ccellt[cell] == 0) height = std::min(height, 2 * Ckdist[cell]);
  }
  Equation = 8;
  addComponentSources();
  const double rate = 0.0049 * 2.68e-12 * (std::pow(293.5, 4) - std::pow(292.5, 4)) / height;
  char expected[200];
  std::snprintf(expected, sizeof expected, "by %g per second per degree from the air's, so steps above %g s", rate,
                1 / rate);
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Warning: Q 1060 0: the surface heat exchange is explicit"), std::string::npos) << log;
  EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  resetArrayPointers();
}

// The vapour pressure of the air enters under a square root: a negative one
// is refused, naming the record.
TEST(HeatExchangeRecord, NegativeVapourPressureOfTheAirIsRefused) {
  CaseDir dir("heat-exchange-negative-vapour-pressure");
  InDir in(dir);
  EXPECT_EXIT(
      {
        test::loadChannel(dir, kSizes, "F 67 1\nQ 1060 0 0 0.6 -1 1 0 0.4\n");
        setComputationRange();
        setResidualNorms();
        Equation = 8;
        addComponentSources();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1")
                .find("Input error for Q 1060 0 in control\n"
                      "The vapour pressure of the air (third number) must not be negative\n"),
            std::string::npos);
  resetArrayPointers();
}

}  // namespace
}  // namespace quelm::test
