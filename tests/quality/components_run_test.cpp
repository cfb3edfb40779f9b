// Letter C on the straight channel of tests/fixtures/channel (20 m long,
// 3 m wide, 1 m deep, 0.5 m3/s): the grid is loaded and the component
// transported in-process by the task letters U and C over the uniform flow
// that G 18 starts from (1/6 m/s along the channel, which conserves mass in
// every cell). Component 1 enters through group 1 at the concentration of
// its M data set; component 0, which the group's own record names with the
// value 0, is left alone.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "quality/quality.h"
#include "support/run_case.h"
#include "support/sediment_channel.h"
#include "support/thread_count.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

constexpr int kComponent = 1;
constexpr double kInflowConc = 2.5;
constexpr const char* kFlow =
    "F 50 2\nM 1 1 2.5\n"
    "G 18 0.16666666666666667 0 0 0 0.0001 0.00001\n";

class ComponentRun : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // Runs the letters U and C with the extra control lines.
  void run(const std::string& options) {
    dir_.write("control", test::channelControl("UC", "G 1 13 6 6 1\nN 0 1 1.0\n", kFlow + options));
    dir_.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
  }

  static std::vector<double> concentrations(const Table2<double>& a) {
    const Row<const double> row = a[kComponent];
    return std::vector<double>(row.data() + 1, row.data() + 1 + NoCells);
  }

  // Component mass (concentration times kg of water) in the channel.
  static double mass(const std::vector<double>& c) {
    double m = 0;
    for (int cell = 1; cell <= NoCells; ++cell) m += 1000 * Cvol[cell] * c[cell - 1];
    return m;
  }

  // What enters through group 1 and what leaves through the outflow end per
  // second at the concentrations c: the water leaving a cell through the
  // boundary is what enters it and does not leave through its other faces.
  static void boundaryFluxes(const std::vector<double>& c, double& in, double& out) {
    std::vector<double> net(NoCells + 1, 0.0);  // water entering minus leaving through inner faces
    for (int s = 1; s <= NoSurface; ++s) {
      if (Fcell1[s] == 0 || Fcell2[s] == 0) continue;
      net[Fcell1[s]] -= Fflux[s];
      net[Fcell2[s]] += Fflux[s];
    }
    const DischargeGroup& g = DischargeGroups[1];
    in = 0;
    for (int m = 0; m < g.surfaceCount; ++m) {
      const int s = g.surfaceList[m];
      const double q = Fareas[s] * g.discharge / g.totalArea;
      net[Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]] += q;
      in += q * kInflowConc;
    }
    out = 0;
    for (int cell = 1; cell <= NoCells; ++cell) out += std::max(net[cell], 0.0) * c[cell - 1];
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// A steady run makes one step of F 33 passes per component and leaves Time
// at 0; with enough passes the inflow concentration fills the channel.
TEST_F(ComponentRun, SteadyRunFillsTheChannel) {
  ASSERT_NO_FATAL_FAILURE(run("F 33 1e-20 20\n"));
  EXPECT_EQ(Time, 0);
  EXPECT_STREQ(StatusText, "Loop0 0 19 1");
  EXPECT_EQ(Equation, 9);
  double worst = 0;
  for (double c : concentrations(Ccomp)) worst = std::max(worst, std::fabs(c - kInflowConc));
  EXPECT_LT(worst, 1e-6);
  EXPECT_NE(dir_.read(LogFileName).find("Started components\n"), std::string::npos);
}

// In a transient run the component mass in the channel changes in each step
// by what entered minus what left, the outflow taken at the step's new
// concentrations (implicit steps). K 1 = n gives step n: its start in
// Ccomp_old, its end in Ccomp. The first step starts from zero whatever was
// there before.
TEST_F(ComponentRun, TransientStepsKeepTheMassBalance) {
  double outflowSeen = 0;
  for (int steps : {1, 6, 12}) {
    SCOPED_TRACE(steps);
    ASSERT_NO_FATAL_FAILURE(run("F 33 10 20\nK 1 " + std::to_string(steps) + "\n"));
    EXPECT_DOUBLE_EQ(Time, 10.0 * steps);
    const std::vector<double> before = concentrations(Ccomp_old), after = concentrations(Ccomp);
    double in = 0, out = 0;
    boundaryFluxes(after, in, out);
    EXPECT_NEAR(in, kInflowConc * 500, 1e-9);
    const double change = mass(after) - mass(before);
    // 20 passes per step solve it to round-off (a few 1e-15 of the inflow).
    EXPECT_NEAR(change, TimeStep * (in - out), 1e-9 * TimeStep * in);
    outflowSeen = std::max(outflowSeen, out / in);

    // A second run in the same process starts again from zero.
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp[kComponent][cell] = 100;
    solveComponents();
    EXPECT_EQ(concentrations(Ccomp), after);
    resetArrayPointers();
  }
  // The last step checked sees the component leave.
  EXPECT_GT(outflowSeen, 0.1);
}

// A component that no inflow gives a value (no M data set, not the group's
// own) still leaves with the flow: a fixed flux p1 through the water surface
// of area A leaves the channel at the mean concentration p1 A / Q, steady
// and after the flow has passed through it five times.
TEST_F(ComponentRun, ComponentWithoutInflowValueLeavesWithTheFlow) {
  constexpr int kFree = 2;
  const double p1 = 0.001, area = 20 * 3, q = 0.5;
  for (const char* timing : {"F 33 1e-20 40\n", "F 33 10 2\nK 1 60\n"}) {
    SCOPED_TRACE(timing);
    ASSERT_NO_FATAL_FAILURE(run(std::string("F 50 3\nQ 1001 2 0.001\n") + timing));
    ASSERT_LT(MSets.GroupInflowConc[1].column[kFree], 0);
    ASSERT_NE(DischargeGroups[1].componentNo, kFree);
    std::vector<double> net(NoCells + 1, 0.0);  // water entering minus leaving through inner faces
    for (int s = 1; s <= NoSurface; ++s) {
      if (Fcell1[s] == 0 || Fcell2[s] == 0) continue;
      net[Fcell1[s]] -= Fflux[s];
      net[Fcell2[s]] += Fflux[s];
    }
    double out = 0;  // kg/s of water times concentration through the outflow end
    for (int cell = 1; cell <= NoCells; ++cell) {
      if (net[cell] > 0) out += net[cell] * Ccomp[kFree][cell];
      EXPECT_GE(Ccomp[kFree][cell], 0) << "cell " << cell;
    }
    EXPECT_NEAR(out / (1000 * q), p1 * area / q, 0.01 * p1 * area / q);
    resetArrayPointers();
  }
}

// Sinks of the component in proportion to itself, in a steady run: each
// column of cells of the uniform flow (12 s to pass) stands at the balance
// of what comes in from the column upstream and what the sink takes (within
// 0.1 %, the diffusion along the channel), from the inflow value 2.5 down
// and never below 0, at a small rate and at one that takes 12 times the
// passing water's load. Code 2 takes the rate p1 (1 - |p1|)^(N dt - 1) =
// p1 / (1 - |p1|) per second, code 122 the rate p1 C kd; code 1 takes a
// constant p1 / (1 - |p1|) per second, up to all a column holds (at the
// large rate the first column takes everything, and no cell goes below 0).
TEST_F(ComponentRun, SinksStandAtTheirBalance) {
  constexpr double kPass = 12;  // s: 2 m at 1/6 m/s
  enum class Order { Zero, First, Second };
  struct Case {
    std::string q;
    double rate;  // per second: per unit of C^order
    Order order;
  };
  const Case cases[] = {
      {"Q 2 1 1 -0.001", 0.001 / 0.999, Order::First},
      {"Q 2 1 1 -0.5", 1, Order::First},
      {"Q 122 1 1 -84.6000069372 0", 1e-3, Order::Second},
      {"Q 122 1 1 -84600.0069372 0", 1, Order::Second},
      {"Q 1 1 -0.001", 0.001 / 0.999, Order::Zero},
      {"Q 1 1 -0.5", 1, Order::Zero},
  };
  auto balanceOf = [&](const Case& k, double up) {
    const double a = k.rate * kPass;
    switch (k.order) {
      case Order::Zero: return std::max(up - a, 0.0);
      case Order::First: return up / (1 + a);
      case Order::Second: return (std::sqrt(1 + 4 * a * up) - 1) / (2 * a);
    }
    return 0.0;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    ASSERT_NO_FATAL_FAILURE(run("F 33 1e-20 40\n" + k.q + "\n"));
    // The mean concentration of each column of cells, 1..10 along the flow.
    std::vector<double> mean(11, 0.0), count(11, 0.0);
    mean[0] = kInflowConc, count[0] = 1;
    for (int cell = 1; cell <= NoCells; ++cell) {
      const int i = static_cast<int>(Cxcenter[cell] / 2) + 1;
      ASSERT_TRUE(i >= 1 && i <= 10) << "cell " << cell;
      const double c = Ccomp[kComponent][cell];
      EXPECT_TRUE(c >= 0 && c < kInflowConc) << "cell " << cell << ": " << c;
      mean[i] += c, count[i] += 1;
    }
    for (int i = 1; i <= 10; ++i) {
      mean[i] /= count[i];
      const double balance = balanceOf(k, mean[i - 1]);
      EXPECT_NEAR(mean[i], balance, 1e-3 * std::max(balance, 1e-3 * kInflowConc)) << "column " << i;
    }
    resetArrayPointers();
  }
}

// Growth faster than the flow carries the component away has no steady
// state: the run stops with -1 when the component runs away, naming it and
// the cell, and never ends as finished.
TEST(ComponentRunaway, EndsTheRun) {
  CaseDir dir("component-runaway");
  InDir in(dir);
  dir.write("control", test::channelControl("UC", "G 1 13 6 6 1\nN 0 1 1.0\n",
                                            std::string(kFlow) + "F 33 1e-20 40\nQ 120 1 1 100 1\n"));
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  EXPECT_EXIT(
      {
        prepareProcess();
        kread();
        if (allocateUnstructuredArrays() >= 0) runTaskLetters();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Error: component 1 diverged: its concentration is "), std::string::npos) << log;
  resetArrayPointers();
}

// F 33 = 0 solves nothing but still sets the concentrations to zero, steps
// the time and leaves "timeo" empty.
TEST_F(ComponentRun, NoPassesSolveNothing) {
  dir_.write("timeo", "lines of an earlier run\n");
  ASSERT_NO_FATAL_FAILURE(run("F 33 10 0\nK 1 3\n"));
  NoTimeoRecords = 1;
  for (int cell = 1; cell <= NoCells; ++cell) Ccomp[kComponent][cell] = 100;
  solveComponents();
  EXPECT_DOUBLE_EQ(Time, 30);
  EXPECT_EQ(dir_.read("timeo"), "");
  for (double c : concentrations(Ccomp)) EXPECT_EQ(c, 0);
}

// The linear solver in 4 thread parts on 4 threads gives the concentrations
// of the serial solver within what its parallel sweeps allow: each part
// reads its neighbours' values before or after their update, which the
// passes of every step converge out.
TEST_F(ComponentRun, FourThreadsAsOne) {
  const test::ThreadCountGuard keep;
  std::vector<double> result[2];
  const char* threads[2] = {"F 206 1\n", "F 206 4\n"};
  for (int r = 0; r < 2; ++r) {
    omp_set_num_threads(4);
    ASSERT_NO_FATAL_FAILURE(run(std::string("F 33 10 4\nK 1 2\n") + threads[r]));
    EXPECT_EQ(FSets.NoThreads, r == 0 ? 1 : 4);
    result[r] = concentrations(Ccomp);
    resetArrayPointers();
  }
  ASSERT_EQ(result[0].size(), result[1].size());
  for (size_t m = 0; m < result[0].size(); ++m) EXPECT_NEAR(result[1][m], result[0][m], 1e-8 * kInflowConc);
}

// A transient flow run (letter W) carries its components from step to step
// whatever F 62 says: in the channel standing still (1e-9 m3/s), the
// temperature that starts at 15 degrees (G 40) and enters at 15 (M) stays
// at 15, and 100 units released at two cells in the first step stay, with
// the default F 62 0 as with F 62 1 (before, F 62 0 pulled both towards 0
// every step).
TEST(ComponentsInTransientFlow, KeepHeatAndReleasedMass) {
  for (const char* keep : {"", "F 62 1\n"}) {
    SCOPED_TRACE(keep);
    CaseDir dir("components-transient-flow");
    InDir in(dir);
    dir.write("control", test::channelControl("UW", "G 1 13 6 6 1\nN 0 1 1.0\n",
                                              std::string("F 50 2\nF 67 1\nM 1 0 15\nG 40 2 2 15 0 15\n"
                                                          "F 237 1 1e-9\nF 237 2 1e-9\nF 33 5 2\nK 1 4\n") +
                                                  keep));
    dir.write("unstruc", test::replacedOnce(test::readSourceFile("tests/fixtures/channel/unstruc"),
                                            "0 0 0.000000 \n", "1 2 100.0 1 2\n"));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
    ASSERT_DOUBLE_EQ(Time, 20);
    double volume = 0, heat = 0, mass = 0;
    for (int c = 1; c <= NoCells; ++c) {
      volume += Cvol[c];
      heat += Cvol[c] * Ccomp[0][c];
      mass += 1000 * Cvol[c] * Ccomp[1][c];
    }
    EXPECT_NEAR(heat / volume, 15, 15e-3);
    EXPECT_NEAR(mass, 100, 0.1);
    resetArrayPointers();
  }
}

// The sediment loop (letter S) solves the flow of every step anew, under a
// moving surface (F 36 5): the temperature must go on from the step before,
// as the tracer does. Both enter with the same share of the inflow (20
// degrees into water at 15, and the sand's 0.0002 that component 1 shares
// through its M data set) and obey one equation, so in every cell the
// warming over 5 degrees equals the tracer over 0.0002. Before, every step
// laid the G 40 profile over the temperature again: after 3 steps the cells
// held the warming of the last step only, a third of the tracer's share
// and up to 0.36 apart from it in a cell.
TEST(ComponentsInSedimentLoop, TemperatureGoesOnFromStepToStep) {
  CaseDir dir("components-sediment-loop");
  InDir in(dir);
  dir.write("control", test::channelControl("US", "G 1 13 6 6 1\nN 0 1 1.0\nS 1 0.0002 0.025\n",
                                            "F 37 2\nF 50 2\nF 67 1\nM 1 0 20\nM 1 1 0.0002\n"
                                            "G 40 2 2 15 -1 15\nF 36 5\nF 105 1\nF 33 5 10\nK 1 3\n"
                                            "F 4 0 5 0\nF 41 0.3\n"));
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
  ASSERT_NEAR(Time, 15, 1e-9);
  double heat = 0, tracer = 0, worst = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const double warming = (Ccomp[0][c] - 15) / 5, share = Ccomp[1][c] / 0.0002;
    worst = std::max(worst, std::fabs(warming - share));
    heat += Cvol[c] * warming, tracer += Cvol[c] * share;
  }
  EXPECT_GT(tracer, 0.5 * 15 * 0.5);  // most of the 15 s of inflow, in m3 of inflow water
  EXPECT_LT(worst, 1e-9);
  EXPECT_NEAR(heat, tracer, 1e-9 * tracer);
  resetArrayPointers();
}

// A lock exchange: the channel standing still, its cells at 10 and 20
// degrees in two halves (F 69), the density from the temperature (F 75).
// The warm water spreads over the cold in ten steps of 1 s, so the top
// cells warm and the bottom cells cool, while the heat stays (a mean of
// 15 degrees within 0.1 %). Before the transient runs kept their old
// temperatures, every step pulled them towards 0 and nothing moved.
TEST(ComponentsInTransientFlow, LockExchangeStratifies) {
  CaseDir dir("lock-exchange");
  InDir in(dir);
  dir.write("control", test::channelControl("UW", "G 1 13 6 6 1\nN 0 1 1.0\n",
                                            "F 67 1\nF 69 2 0 0 0 0 0 1\nF 75 4\nF 237 1 1e-9\nF 237 2 1e-9\n"
                                            "F 33 1 5\nK 1 10\n"));
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
  double volume = 0, heat = 0, top = 0, bottom = 0;
  int tops = 0, bottoms = 0;
  for (int c = 1; c <= NoCells; ++c) {
    volume += Cvol[c], heat += Cvol[c] * Ccomp[0][c];
    if (Ccellt[c] == 0) top += Ccomp[0][c], ++tops;
    if (Ccellb[c] == 0) bottom += Ccomp[0][c], ++bottoms;
  }
  EXPECT_NEAR(heat / volume, 15, 15e-3);
  EXPECT_GT(top / tops - bottom / bottoms, 0.1) << "top " << top / tops << ", bottom " << bottom / bottoms;
  resetArrayPointers();
}

// A transient run continued from the concentrations letter O read goes on
// from them: 5 steps, then 5 more after U R O (compres and result of the
// first), end where 10 steps in one run end, although G 40 gives a start
// profile of 10 degrees that the continued run must not lay over them (the
// water enters at 20).
TEST(ComponentsInTransientFlow, ContinueFromWhatLetterORead) {
  CaseDir dir("components-continued");
  InDir in(dir);
  const std::string options =
      "F 50 2\nF 67 1\nF 62 1\nM 1 0 20\nG 40 2 1 10 0 10\n"
      "G 18 0.16666666666666667 0 0 0 0.0001 0.00001\nF 33 10 2\n";
  auto run = [&](const char* letters, int steps) {
    dir.write("control", test::channelControl(letters, "G 1 13 6 6 1\nN 0 1 1.0\n",
                                              options + "K 1 " + std::to_string(steps) + "\n"));
    dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
  };
  ASSERT_NO_FATAL_FAILURE(run("UW", 10));
  const std::vector<double> whole(&Ccomp[0][1], &Ccomp[0][1] + NoCells);
  resetArrayPointers();
  ASSERT_NO_FATAL_FAILURE(run("UWEM", 5));
  const std::vector<double> half(&Ccomp[0][1], &Ccomp[0][1] + NoCells);
  resetArrayPointers();
  ASSERT_NO_FATAL_FAILURE(run("UROW", 5));
  double moved = 0, worst = 0;
  for (int c = 1; c <= NoCells; ++c) {
    moved = std::max(moved, std::fabs(whole[c - 1] - half[c - 1]));
    worst = std::max(worst, std::fabs(Ccomp[0][c] - whole[c - 1]));
  }
  EXPECT_GT(moved, 0.5) << "the last five steps warm the channel";
  EXPECT_LT(worst, 1e-3);
  resetArrayPointers();
}

// The pass inside the flow iterations gives each component the centre
// coefficient of its own scheme: with second-order convection for
// equations 8 and 9 only (F 63 = 1), the third component (equation 10) is
// solved first-order, so its Cap is the plain neighbour sum (and the water
// of the inflow group, which gives it no value), although the coefficients
// of equation 8 carry second neighbours.
TEST_F(ComponentRun, PassUsesEachComponentsOwnScheme) {
  ASSERT_NO_FATAL_FAILURE(run("F 50 3\nF 63 1\nF 33 1e-20 1\n"));
  ASSERT_EQ(SchemeFlag[10], 0);
  solveComponentsInFlow();
  EXPECT_EQ(Equation, 10);
  std::vector<double> inflow(NoCells + 1, 0.0);
  const DischargeGroup& g = DischargeGroups[1];
  for (int m = 0; m < g.surfaceCount; ++m) {
    const int s = g.surfaceList[m];
    inflow[Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]] += Fareas[s] * g.discharge / g.totalArea;
  }
  double second = 0;
  for (int c = 1; c <= NoCells; ++c) {
    second += std::fabs(Caee[c]) + std::fabs(Caww[c]) + std::fabs(Cann[c]) + std::fabs(Cass[c]);
    EXPECT_DOUBLE_EQ(Cap[c], Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c] + inflow[c]) << "cell " << c;
  }
  EXPECT_GT(second, 0);
}

}  // namespace
}  // namespace quelm
