#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/mpi_chain.h"
#include "common/scoped.h"
#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "model/flow_state.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// A steady flow computation on a box of 2 x 2 columns of two cells, after
// its fifth outer iteration, with a closed mass balance.
class Convergence : public test::FlowGridTest {
 protected:
  // Inside the flow solution, and out of it again after the test.
  ScopedValue<int> inFlow_{WaterFlowFlag, 1};
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(BoxBlock{.nI = 2, .nJ = 2, .nK = 2});
    Iter = 5;
    FSets.InnerIterMax = 1;
    QuietFlag = 0;
    FlushCount = 0;
    LargestResidual = LargestResidualPrev = 0;
    ContDefect = 0;
    DefMax = 0;
    DefMaxCell = 3;
    ResidualNorm[4] = 1010;
    ErrorFlag = 0;
    WrittenFromText[0] = 0;
    RelaxVel = RelaxPres = RelaxK = RelaxEps = 0.8;
    InvRelaxVel = 1 / 0.8;
  }
  static void setResiduals(double u, double v, double w, double p, double k, double eps) {
    const double r[7] = {0, u, v, w, p, k, eps};
    for (int i = 1; i <= 6; ++i) MaxResidual[i] = r[i];
  }
  static void setLargest(double value) { setResiduals(1e-4, value, 2e-4, 1e-4, 1e-5, 1e-5); }
  std::string log() const { return dir_.read("rezizo.mpi1"); }
  bool logHas(const std::string& part) const { return log().find(part) != std::string::npos; }
};

TEST_F(Convergence, MonitorAndResidualFileLines) {
  dir_.write("vexlin", "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
  FSets.ResidualFileFlag = 1;
  setResiduals(0.0123, 0.5, 2.5e-3, 1.0, 7.77e-5, 0);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_TRUE(logHas("Iter: 5, Resid: 1.23e-02 5.00e-01 2.50e-03 1.00e+00 7.77e-05 0.00e+00\n"));
  EXPECT_EQ(dir_.read("vexlin"),
            "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n"
            "5 0.012300 0.500000 0.002500 1.000000 0.000078 0.000000\n");
  EXPECT_STREQ(StatusText, "5 ResMax: 1.00e+00 for eq: 4");

  // No lines before the last inner iteration; a quiet iteration (not
  // reported in the log) still has its line in the residual file. The
  // decision is taken all the same.
  Iter = 6;
  FSets.InnerIterMax = 3;
  EXPECT_EQ(checkConvergence(2), 0);
  EXPECT_EQ(dir_.read("vexlin").find("\n6 "), std::string::npos);
  QuietFlag = 1;
  EXPECT_EQ(checkConvergence(3), 0);
  EXPECT_FALSE(logHas("Iter: 6"));
  EXPECT_STREQ(StatusText, "6 ResMax: 1.00e+00 for eq: 4");
  std::string vexlin = dir_.read("vexlin");
  EXPECT_EQ(vexlin.substr(vexlin.find("\n6 ") + 1), "6 0.012300 0.500000 0.002500 1.000000 0.000078 0.000000\n");

  // In a transient run the last inner iteration of a time step is the one
  // whose residuals fall below F 54.
  QuietFlag = 0;
  Iter = 7;
  TimeStep = 10;
  setLargest(1e-3);
  EXPECT_EQ(checkConvergence(2), 0);
  EXPECT_TRUE(logHas("Iter: 7, Resid: 1.00e-04 1.00e-03"));
  vexlin = dir_.read("vexlin");
  EXPECT_EQ(vexlin.substr(vexlin.find("\n7 ") + 1), "7 0.000100 0.001000 0.000200 0.000100 0.000010 0.000010\n");

  // The iteration that converges is in the file too.
  QuietFlag = 1;
  Iter = 8;
  TimeStep = 0;
  setLargest(1e-4);
  EXPECT_EQ(checkConvergence(3), 1);
  vexlin = dir_.read("vexlin");
  EXPECT_NE(vexlin.find("\n8 0.000100 0.000100"), std::string::npos);
}

TEST_F(Convergence, ConvergedBelowOneThousandth) {
  setLargest(0.001);
  EXPECT_EQ(checkConvergence(1), 0) << "0.001 is not converged";
  EXPECT_EQ(WaterFlowFlag, 1);

  setLargest(0.0009);
  EXPECT_EQ(checkConvergence(1), 1);
  EXPECT_TRUE(logHas("Solution converged\n"));
  EXPECT_STREQ(WrittenFromText, "Written from watersolver due to convergence");
  EXPECT_EQ(WaterFlowFlag, 0);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_TRUE(dir_.exists("result")) << "the results are written";

  // Tiny residuals are zeroed; a quiet iteration converges too.
  setResiduals(1e-95, 0, 0, 0, 0, 0);
  QuietFlag = 1;
  EXPECT_EQ(checkConvergence(1), 1);
  EXPECT_EQ(MaxResidual[1], 0);
}

TEST_F(Convergence, WhenSmallResidualsDoNotStop) {
  struct Case {
    const char* name;
    double timeStep;
    int convergeTransient;
    int block;
    int expected;
  } const cases[] = {
      {"transient", 10, 0, 0, 0},
      {"transient with F 221", 10, 1, 0, 1},
      {"block mode", 1e-20, 0, 1, 0},
      {"block mode, transient with F 221", 10, 1, 2, 0},
  };
  for (const Case& c : cases) {
    TimeStep = c.timeStep;
    FSets.ConvergeTransientFlag = c.convergeTransient;
    MpiBlock = c.block;
    setLargest(1e-6);
    EXPECT_EQ(checkConvergence(1), c.expected) << c.name;
  }
  MpiBlock = 0;
}

// A steady run whose level method moved the surface by more than 0.1 mm at
// its latest update, or has not updated it yet (a restart from converged
// results), is not converged, however small the flow residuals; a held
// surface, a settled one, a method that is not a level method, a transient
// run or the sediment loop are not held back.
TEST_F(Convergence, SteadySurfaceStillMovingIsNotConverged) {
  struct Case {
    const char* name;
    int method, update, tsc;
    double timeStep, lastChange;
    int expected;
  } const cases[] = {
      {"conveyance levels moving", 9, 1, 0, 1e-20, 1e-3, 0},
      {"pressure correction moving", 2, 1, 0, 1e-20, 2e-4, 0},
      {"reference cell moving", 0, 1, 0, 1e-20, 2e-4, 0},
      {"settled", 9, 1, 0, 1e-20, 5e-5, 1},
      {"no update yet", 2, 1, 0, 1e-20, kNoSurfaceUpdateYet, 0},
      {"surface held (K 2)", 9, 0, 0, 1e-20, 1e-3, 1},
      {"volume balance", 6, 1, 0, 1e-20, 1e-3, 1},
      {"sediment loop", 9, 1, 1, 1e-20, 1e-3, 1},
  };
  ScopedValue<int> method(FSets.FreeSurfaceOption, 0), update(KSets.SurfaceUpdateFlag, 1), tsc(FSets.FlagTSC, 0);
  ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  ScopedValue<double> change(LastSurfaceChange, 0);
  // A surface on its pressures, whatever a run of another test left.
  ScopedValue<double> departure(LastSurfaceDeparture, 0);
  ScopedValue<int> refCell(SurfaceRefCell, 1), refInterval(KSets.SurfaceRefInterval, 10);
  for (const Case& c : cases) {
    test::useSurfaceMethod(c.method);
    KSets.SurfaceUpdateFlag = c.update;
    FSets.FlagTSC = c.tsc;
    TimeStep = c.timeStep;
    LastSurfaceChange = c.lastChange;
    WaterFlowFlag = 1;
    setLargest(1e-6);
    EXPECT_EQ(checkConvergence(1), c.expected) << c.name;
  }
}

// The reference-cell update of F 36 = 0 comes only with a G 6 cell and its
// interval within the iteration limit, the level methods' updates with
// F 105 within it; the fast solver moves a level method's surface after
// every iteration and has no reference-cell update.
TEST(SteadySurfaceUpdates, ComeWithinTheIterationLimit) {
  struct Case {
    int method, refCell, refInterval, methodInterval, limit;
    bool referenceCellCounts, expected;
  } const cases[] = {
      {0, 0, 10, 10, 1000, true, false},          {0, 1, 10, 10, 1000, true, true},
      {0, 1, 50000, 10, 40000, true, false},      {0, 1, 10, 10, 1000, false, false},
      {2, 0, 50000, 10, 1000, true, true},        {9, 0, 50000, 100000, 20000, true, false},
      {9, 0, 50000, 100000, 20000, false, true},  {6, 1, 10, 10, 1000, true, false},
  };
  ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  ScopedValue<int> refCell(SurfaceRefCell, 0), refInterval(KSets.SurfaceRefInterval, 0),
      methodInterval(FSets.SurfaceMethodInterval, 0), limit(KSets.iterGlobalMax, 0), tsc(FSets.FlagTSC, 0);
  for (const Case& c : cases) {
    test::useSurfaceMethod(c.method);
    SurfaceRefCell = c.refCell;
    KSets.SurfaceRefInterval = c.refInterval;
    FSets.SurfaceMethodInterval = c.methodInterval;
    KSets.iterGlobalMax = c.limit;
    EXPECT_EQ(steadySurfaceUpdatesCome(c.referenceCellCounts), c.expected)
        << "F 36 = " << c.method << ", G 6 " << c.refCell << ", every " << c.refInterval << " / "
        << c.methodInterval << " of " << c.limit << (c.referenceCellCounts ? "" : ", fast solver");
  }
}

TEST_F(Convergence, DivergenceLimitItselfIsNotDiverged) {
  setLargest(FSets.DivergenceLimit);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_FALSE(logHas("diverged"));
}

// The divergence ends the flow computation and finishes MPI, not the
// process: the child process reports how the check ended.
TEST_F(Convergence, NotANumberDiverges) {
  setResiduals(0.5, std::numeric_limits<double>::quiet_NaN(), 1e20, 0.1, 0.1, 0.1);
  ContDefect = 0.25;
  DefMax = 0.125;
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = 0.05;
  EXPECT_EXIT(
      {
        const int result = checkConvergence(2);
        const bool ok = result == 1 && ErrorFlag == 1 && WaterFlowFlag == 0 && OutputOption == 91 &&
                        NoOutputVariables == 11 && OutputVariable[9].letter == 'R' && OutputVariable[10].level == 1 &&
                        mpiFinished();
        std::exit(ok ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
  const std::string text = log();
  const std::string expected =
      "Solution diverged after 2 inner and 5 outer iterations\n"
      "Max residual is nan\n"
      "Iter: 5, Resid: 5.00e-01      nan 1.00e+20 1.00e-01 1.00e-01 1.00e-01\n"
      "Cont: 2.50000000e-01, DefMax: 1.25000000e-01, U,V,W(3): 0.00000000e+00 0.00000000e+00 0.00000000e+00\n"
      "Largest residual is in cell at grid indexes i=0, j=0\n"
      "Please look at the ParaView2.vtk file to find out where the problem is\n\n"
      "Debugging information: Cell height: 1.000000 meters\n"
      "Horizontal cell distances: 1.000000 1.000000 meters\n"
      "Roughness 0.050000 meters, Neighbour cells (wsentb): 0 1 7 0 4 0\n"
      "Neighbour areas (wsen): 1.000000 1.000000 1.000000 1.000000\n"
      "Bed surface vector components: 0.000000 0.000000 1.000000\n"
      "Bed area components: 0.000000 0.000000 1.000000\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  // The file the line names is the plan view the report wrote.
  EXPECT_NE(dir_.read("ParaView2.vtk").find("DATASET STRUCTURED_GRID"), std::string::npos);
}

// An iteration that measured no mass defect (a divergence before the
// continuity was measured) has no cell of its own to name: the
// report names the first cell whose velocity or pressure is no number, else
// the cell of the fastest flow, and says so, where it named "cell 0".
TEST_F(Convergence, DivergenceWithoutADefectNamesAComputedCell) {
  struct Case {
    const char* name;
    int nanCell, fastCell;
    const char* words;
  };
  const Case cases[] = {
      {"a velocity that is no number", 6, 2,
       "no mass defect was measured in that iteration; the first cell whose velocity or pressure is no number is "
       "cell 6 ("},
      {"finite velocities", 0, 5, "no mass defect was measured in that iteration; the fastest flow is in cell 5 ("},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DefMaxCell = 0;
    setResiduals(0.5, 1e20, 1e20, 0.1, 0.1, 0.1);
    for (int c = 1; c <= NoCells; ++c) U[c] = V[c] = W[c] = Pres[c] = 0.1;
    U[k.fastCell] = 3;
    if (k.nanCell > 0) V[k.nanCell] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EXIT(
        {
          checkConvergence(2);
          const bool named = FlowStopReason.find(k.words) != std::string::npos &&
                             FlowStopReason.find("cell 0") == std::string::npos;
          std::exit(named ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
  }
}

// With P 10 the plan view of the diverged field is a numbered file, which
// takes the number of its write (the first free for the result written with
// it): the report names the file that write gave it.
TEST_F(Convergence, DivergenceNamesTheNumberedPlanItWrote) {
  ScopedValue<int> numbered(PSets.ResultInterval, 1);
  dir_.write("result.0000", "an earlier result\n");
  setResiduals(0.5, std::numeric_limits<double>::quiet_NaN(), 1e20, 0.1, 0.1, 0.1);
  EXPECT_EXIT(std::exit(checkConvergence(2) == 1 ? 7 : 8), ::testing::ExitedWithCode(7), "");
  const std::string text = log();
  EXPECT_NE(text.find("Please look at the pav2_00001.vtk file to find out where the problem is\n"), std::string::npos)
      << text;
  EXPECT_TRUE(dir_.exists("pav2_00001.vtk"));
  EXPECT_TRUE(dir_.exists("result.0001"));
  EXPECT_FALSE(dir_.exists("pav2_00000.vtk"));
}

// F 219 = 3 and a residual above 5e8 that keeps growing: three flushes, each
// setting the values of the start of the time step back, then the
// divergence.
TEST_F(Convergence, FlushesThenDiverges) {
  TimeStep = 10;
  for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Pres_old, &Ck_old, &Ceps_old}) {
    a->reset();
    ASSERT_TRUE(a->allocate(FSets.MaxCeller + 2));
  }
  auto spoil = [] {
    for (int c = 1; c <= NoCells; ++c) {
      U_old[c] = 0.5;
      Pres_old[c] = 9810;
      Ceps_old[c] = 0.01;
      U[c] = 1e6;
      Pres[c] = -1e9;
      Ceps[c] = -3;
    }
  };
  FSets.MaxFlush = 3;
  FluxScheme = 0;

  spoil();
  setLargest(1e9);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(FlushCount, 1);
  EXPECT_TRUE(logHas("Solution flushed at Iter=5, InnerIter=1, Residual=1000000000.000000, relax = 0.800000\n"));
  EXPECT_EQ(U[4], 0.5);
  EXPECT_EQ(Ceps[4], 0.01);
  EXPECT_EQ(Pres[4], 0) << "the first flush zeroes the pressure";
  EXPECT_EQ(FluxScheme, 0);

  spoil();
  setLargest(2e9);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(FlushCount, 2);
  EXPECT_EQ(Pres[4], 9810);
  EXPECT_EQ(FluxScheme, 7) << "the second flush switches the flux scheme";
  EXPECT_EQ(RelaxPres, 0.8);

  // Not larger than at the check before: no flush, and below the
  // divergence limit the computation goes on.
  setLargest(1.5e9);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(FlushCount, 2);

  setLargest(4e9);
  EXPECT_EQ(checkConvergence(2), 0);
  EXPECT_EQ(FlushCount, 3);
  EXPECT_TRUE(logHas("Solution flushed at Iter=5, InnerIter=2, Residual=4000000000.000000, relax = 0.800000\n"));
  EXPECT_EQ(RelaxPres, 0.4) << "the third flush halves the relaxation factors";
  EXPECT_EQ(RelaxVel, 0.4);
  EXPECT_EQ(RelaxK, 0.4);
  EXPECT_EQ(RelaxEps, 0.4);
  EXPECT_DOUBLE_EQ(InvRelaxVel, 2.5);
  EXPECT_EQ(FluxScheme, 7);
  EXPECT_EQ(ErrorFlag, 0);

  setLargest(2e10);
  EXPECT_EXIT(std::exit(checkConvergence(3) == 1 && FlushCount == 3 && ErrorFlag == 1 ? 7 : 8),
              ::testing::ExitedWithCode(7), "");
  EXPECT_TRUE(logHas("Solution diverged after 3 inner and 5 outer iterations\nMax residual is 2.000000e+10\n"));
}

// A steady run has no values of a time step start: a flush keeps the values
// and still zeroes the pressure.
TEST_F(Convergence, FlushInASteadyRun) {
  FSets.MaxFlush = 1;
  for (int c = 1; c <= NoCells; ++c) {
    U[c] = 2;
    Pres[c] = 5;
  }
  setLargest(1e9);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(FlushCount, 1);
  EXPECT_EQ(U[1], 2);
  EXPECT_EQ(Pres[1], 0);
}

TEST_F(Convergence, ContinuityError) {
  setLargest(0.01);
  ContDefect = 0.5;
  test::useSurfaceMethod(1);
  EXPECT_EQ(checkConvergence(1), 0) << "a free surface computation goes on";
  test::useSurfaceMethod(0);
  FSets.IgnoreContinuityError = 1;
  EXPECT_EQ(checkConvergence(1), 0) << "F 85 ignores the defect";
  FSets.IgnoreContinuityError = 0;
  EXPECT_EXIT(std::exit(checkConvergence(1) == 1 && ErrorFlag == 1 && WaterFlowFlag == 0 && mpiFinished() ? 7 : 8),
              ::testing::ExitedWithCode(7), "");
  EXPECT_TRUE(logHas("Error in continuity, WaterSolve. Defect = 0.500000 l/s\n"));
}

// The debug stop of F 183 (given as 99, or 1 turned into it by the first
// dumped cell) ends the flow computation with its reason in the log, and
// the computation's end names it rather than an error report never written.
TEST_F(Convergence, DebugStop) {
  ScopedValue<bool> stopped{FlowEndedStopped, false};
  for (int given : {99, 1}) {
    SCOPED_TRACE(given);
    ScopedValue<int> f183{FSets.F183Int1, given};
    ErrorFlag = 0;
    setLargest(0.01);
    PressureDebugDump = 99;
    EXPECT_EQ(checkConvergence(1), 1);
    EXPECT_TRUE(dir_.exists("result")) << "the results are written";
    EXPECT_EQ(ErrorFlag, 1);
    EXPECT_EQ(WaterFlowFlag, 0);
    EXPECT_FALSE(mpiFinished()) << "the run goes on with its next letters";
    EXPECT_TRUE(logHas(given == 99 ? "Stopped for debug information at outer iteration " + std::to_string(Iter) +
                                         ": F 183 = 99 stops the flow computation at its first convergence check"
                                   : "F 183 = 1 stops the flow computation after the pressure-correction dump of "
                                     "its first cell"))
        << log();
    FlowEndedStopped = false;
    endFlowReport();
    EXPECT_TRUE(logHas("Not converged: the flow computation was stopped for debug information (F 183, see above)\n"));
    EXPECT_TRUE(FlowEndedStopped);
  }
  PressureDebugDump = 0;
  ErrorFlag = 0;
}

// The extra lines of the debug letter D, in their order, with the
// discharges of groups 1 and 2 and then those above 0.
TEST_F(Convergence, DebugLines) {
  FSets.DebugLetter = 'D';
  TimeStep = 10;
  Time = 30;
  NoTimeiSteps = 2;
  const double discharges[MaxDischargeGroups] = {0, 2, 0, 5, 0, 7};
  for (int g = 0; g < MaxDischargeGroups; ++g) GroupDischarge[g] = discharges[g];
  PSets.MonitorType = 4;
  setLargest(0.5);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_TRUE(logHas("Iter: 5, Resid: 1.00e-04 5.00e-01 2.00e-04 1.00e-04 1.00e-05 1.00e-05\n"
                     "Cont: 0.00000000e+00, DefMax: 0.00000000e+00, U,V,W(3): 0.00000000e+00 0.00000000e+00 "
                     "0.00000000e+00\n"
                     "Time: 30.000000 seconds\n"
                     "Water discharge (l/s), group 1: 2.000000\n"
                     "Water discharge (l/s), group 2: 0.000000\n"
                     "Water discharge (l/s), group 3: 5.000000\n"
                     "NoCells = 8, NoSurfaces = "))
      << log();
  EXPECT_TRUE(logHas("Number of cells: 8, surfaces: "));
  EXPECT_FALSE(logHas("group 5"));

  // The amount of component 1 needs two components.
  PSets.MonitorType = 1;
  FSets.NoComponents = 1;
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_FALSE(logHas("Amount"));
  for (int g = 0; g < MaxDischargeGroups; ++g) GroupDischarge[g] = 0;
}


// The columns of the residual lines are named before the first line of a
// flow computation, once.
TEST_F(Convergence, ResidualColumnsNamedOncePerFlowComputation) {
  const std::string names =
      "Residual columns (largest normalised residual of each equation; converged below 0.001): "
      "U V W pressure-correction k epsilon\n";
  auto countNames = [&] {
    const std::string text = log();
    int n = 0;
    for (auto at = text.find(names); at != std::string::npos; at = text.find(names, at + 1)) ++n;
    return n;
  };
  beginFlowReport();
  setLargest(0.5);
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_TRUE(logHas(names + "Iter: 5, Resid: "));
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(countNames(), 1);
  beginFlowReport();
  EXPECT_EQ(checkConvergence(1), 0);
  EXPECT_EQ(countNames(), 2);
}

TEST(FlowEnd, StateFromTheLastResiduals) {
  struct Case {
    bool transient, error;
    double largest;
    bool surfaceMoving;
    FlowEnd expected;
  };
  const Case cases[] = {
      {false, false, 9.99e-4, false, FlowEnd::Converged},  {false, false, 1e-3, false, FlowEnd::Unconverged},
      {false, false, 0.5, false, FlowEnd::Unconverged},    {true, false, 0.5, false, FlowEnd::Transient},
      {true, false, 1e-5, false, FlowEnd::Transient},      {false, true, 1e-5, false, FlowEnd::Stopped},
      {true, true, 1e-5, false, FlowEnd::Stopped},         {false, false, 1e-5, true, FlowEnd::SurfaceMoving},
      {false, false, 0.5, true, FlowEnd::Unconverged},     {true, false, 1e-5, true, FlowEnd::Transient},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flowEndState(c.transient, c.error, c.largest, c.surfaceMoving), c.expected)
        << c.transient << " " << c.error << " " << c.largest << " " << c.surfaceMoving;
}

// A group carries its discharge only with faces, all on the grid's boundary,
// and, where the run imposes its discharge, within 1 % of it.
TEST(FlowEnd, GroupCarriesItsDischarge) {
  struct Case {
    long faces, stray;
    bool imposed;
    double through;
    bool carries;
  };
  const Case cases[] = {
      {23, 0, true, 8.0, true},   {23, 0, true, 7.93, true},  {23, 0, true, 8.09, false}, {23, 0, true, 1.36, false},
      {0, 0, true, 0.0, false},   {23, 1, true, 8.0, false},  {23, 0, false, 0.35, true}, {0, 0, false, 0.0, false},
  };
  for (const Case& c : cases) {
    GroupCarriage r;
    r.given = 8;
    r.faces = c.faces;
    r.strayFaces = c.stray;
    r.imposed = c.imposed;
    r.through = c.through;
    EXPECT_EQ(carriesItsDischarge(r), c.carries) << c.faces << " " << c.stray << " " << c.imposed << " " << c.through;
  }
}

// The group balance of a continuity error in a middle block of a chain
// names the chain's groups on the other blocks, whose water the block passes
// on through its joins, instead of "no inflow group".
TEST(FlowEnd, GroupBalanceOfAChainBlockNamesTheChainsGroups) {
  ScopedValue<int> processes{NoProcesses, 3}, block{MpiBlock, 2};
  ScopedValue<DischargeGroup> inflow{DischargeGroups[1], DischargeGroup{}}, outflow{DischargeGroups[2], DischargeGroup{}};
  DischargeGroups[1].groupKind = 1;
  DischargeGroups[1].discharge = 500;
  DischargeGroups[2].groupKind = 2;
  DischargeGroups[2].discharge = 500;
  EXPECT_EQ(groupBalanceText(),
            "The discharge groups of this block bring 0 l/s in (no inflow group on this block) and take 0 l/s out (no "
            "outflow group on this block); the chain's groups on other blocks, whose water this block passes on "
            "through its joins: group 1 (inflow, 500 l/s given), group 2 (outflow, 500 l/s given)\n");
}

// Residuals below the limit with the surface still moving, or not yet
// moved, end as not converged, and the warning says which.
TEST_F(Convergence, EndWithTheSurfaceStillMovingIsWarned) {
  ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
  ScopedValue<int> limit{KSets.iterGlobalMax, 500}, update(KSets.SurfaceUpdateFlag, 1), tsc(FSets.FlagTSC, 0);
  ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  ScopedValue<double> change(LastSurfaceChange, 3e-3);
  test::useSurfaceMethod(7);
  TimeStep = 1e-20;
  setLargest(5e-4);
  endFlowReport();
  EXPECT_TRUE(logHas("Warning: not converged. The iteration limit (K 1: 500) was reached with the flow's residuals "
                     "below 0.001 but the water surface still moving: the last update (F 36 = 7) left a level "
                     "0.003 m"))
      << log();
  EXPECT_TRUE(FlowEndedUnconverged);
  LastSurfaceChange = kNoSurfaceUpdateYet;
  endFlowReport();
  EXPECT_TRUE(logHas("reached before the first surface update (F 36 = 7)")) << log();
}

// A steady computation that ends above the limit: the last iteration and
// residuals, then the warning that names the iteration limit.
TEST_F(Convergence, EndAtTheIterationLimitUnconvergedIsWarned) {
  ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
  ScopedValue<int> limit{KSets.iterGlobalMax, 5};
  setResiduals(1e-4, 2.5e-3, 2e-4, 1e-4, 1e-5, 1e-5);
  endFlowReport();
  EXPECT_TRUE(logHas("Flow computation ended at iteration 5. Residuals U V W pressure-correction k epsilon: "
                     "1.00e-04 2.50e-03 2.00e-04 1.00e-04 1.00e-05 1.00e-05, largest 2.50e-03\n"
                     "Warning: not converged. The iteration limit (K 1: 5) was reached with the largest residual "
                     "2.50e-03, above 0.001"))
      << log();
  EXPECT_TRUE(FlowEndedUnconverged);

  FlowEndedUnconverged = false;
  setLargest(5e-4);
  endFlowReport();
  EXPECT_TRUE(logHas("largest 5.00e-04\nConverged: the largest residual is below 0.001\n")) << log();
  EXPECT_FALSE(FlowEndedUnconverged);
}

// A steady run whose residuals stop falling says so once when they stall,
// again when they fall, and at its end names the stall in place of the plain
// iteration limit.
TEST_F(Convergence, StalledResidualsAreReportedAndSummarised) {
  ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
  ScopedValue<int> limit{KSets.iterGlobalMax, 3000};
  ScopedValue<int> iter{Iter, 1};
  beginFlowReport();
  auto run = [&](int to, double largest) {
    for (; Iter <= to; ++Iter) {
      setLargest(largest);
      ASSERT_EQ(checkConvergence(FSets.InnerIterMax), 0);
    }
  };
  run(100, 5.18e2);
  run(1150, 5.0e2);
  EXPECT_TRUE(logHas("Warning: the residuals stalled at iteration 1001: the largest residual has not fallen by a "
                     "tenth since iteration 1, where it was 5.18e+02; it is 5.00e+02\n"))
      << log();
  run(1200, 4.0e2);
  EXPECT_TRUE(logHas("The residuals fall again at iteration 1151: largest residual 4.00e+02\n")) << log();
  run(2300, 3.9e2);
  --Iter;
  endFlowReport();
  EXPECT_TRUE(logHas("Warning: not converged. The residuals stalled: the largest residual has not fallen by a "
                     "tenth since iteration 1151, where it was 4.00e+02; it is 3.90e+02. More iterations"))
      << log();
  EXPECT_TRUE(FlowEndedUnconverged);
}

// A stall held by k and epsilon alone names its cause where the flow is
// nearly still (a tiny discharge: turbulence near zero); where the water
// flows the general advice stands.
TEST_F(Convergence, TurbulenceStallOfANearlyStillFlowNamesItsCause) {
  struct Case {
    double speed, pressure;
    const char* says;
  } const cases[] = {
      {1.7e-7, 1e-9, "the flow is nearly still (largest speed 1.70e-07 m/s), its turbulence is near zero"},
      // The pressure correction of such a flow may stand above the limit:
      // 1e-4 m3/s through a channel 200 m wide and 3 m deep ended so.
      {1.7e-7, 4.25e-3,
       "stalled at 1.30e+06 while the velocities converged and the pressure correction stands at 4.25e-03 (U V W "
       "pressure-correction"},
      {1.7e-7, 4.25e-3, "The mass balance is not closed yet (the pressure correction is above the limit); a constant "
                        "eddy viscosity (F 24 4 with F 34) converges such a flow\n"},
      {0.5, 1e-9, "More iterations will not converge it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
    ScopedValue<int> limit{KSets.iterGlobalMax, 3000};
    ScopedValue<int> iter{Iter, 1};
    for (int cell = 1; cell <= NoCells; ++cell) U[cell] = c.speed, V[cell] = W[cell] = 0;
    beginFlowReport();
    for (; Iter <= 1200; ++Iter) {
      setResiduals(1e-10, 1e-10, 1e-10, c.pressure, 2e3, 1.3e6);
      ASSERT_EQ(checkConvergence(FSets.InnerIterMax), 0);
    }
    --Iter;
    endFlowReport();
    EXPECT_TRUE(logHas(c.says)) << log();
    EXPECT_TRUE(FlowEndedUnconverged);
  }
}

// Residuals that bounce by two decades between the same low and high make
// no progress: a stall, as a frozen residual is. Under the explicit
// vegetation drag the end names that drag and the implicit form.
TEST_F(Convergence, BouncingResidualsUnderExplicitVegetationDragStall) {
  ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
  ScopedValue<int> limit{KSets.iterGlobalMax, 1500};
  ScopedValue<int> iter{Iter, 1};
  ScopedValue<int> vegetation{FSets.VegetationOption, 2};
  beginFlowReport();
  for (; Iter <= 1500; ++Iter) {
    setLargest(Iter % 3 ? 1.1e5 : 2.48e6);
    ASSERT_EQ(checkConvergence(FSets.InnerIterMax), 0);
  }
  --Iter;
  EXPECT_TRUE(logHas("Warning: the residuals stalled at iteration ")) << log();
  endFlowReport();
  EXPECT_TRUE(logHas("it is 2.48e+06. The explicit vegetation drag (F 115 = 2) holds it")) << log();
  EXPECT_TRUE(logHas("F 115 = 1 puts the same drag into the centre coefficient")) << log();
  EXPECT_TRUE(FlowEndedUnconverged);
}

// A moving-surface run whose residuals stalled ends saying what held it
// (the lows between the updates above the limit, or below it with the
// surface still moving or off its pressures: where and by how much) and
// with the advice measured for its settings: a relaxation above 1, of a
// method whose change it scales, is named as the cause; a corner-mean
// method (F 36 = 0, 2, 10) whose surface stands off its pressures is sent
// to the level-change equations, not to a smaller relaxation or fewer
// updates, which were measured not to help; nothing is advised that was
// not measured.
TEST_F(Convergence, StalledMovingSurfaceEndSaysWhatHoldsItAndWhatHelps) {
  struct Case {
    int method;
    double relax, low, change, departure;
    const char* hold;
    const char* advice;
    const char* notAdvised;
  };
  const Case cases[] = {
      {2, 2.0, 0.5, 0.02, 0.05, "The flow's residuals did not come below 0.001 between the updates. ",
       "The G 6 relaxation of 2 is above 1, so every update moves the levels past the change F 36 = 2 "
       "computes: more iterations, a restart from the results or fewer updates (F 105) repeat the cycle; "
       "take a relaxation of 1 or less (the default is 0.1)\n",
       "F 36 = 4"},
      // The narrowing channel: the corner correction settles 1.6 cm off the
      // pressures at the end of the contraction.
      {2, 0.1, 4.35e-4, 2.67e-4, -0.0159,
       "The flow's residuals came below 0.001, but the run went on as the surface still moves: its last update "
       "(F 36 = 2) moved the level of grid point i=0, j=2 of 3 x 3 (x = 0.0 m, y = 2.0 m) by 0.267 mm, more than "
       "the 0.1 mm of a settled surface, and the surface stands 0.0159 m from the level its top-cell pressures give "
       "it in column i=1, j=2 of 2 x 2, more than the 0.01 m of a settled surface. ",
       "More iterations, a restart from the results, a smaller G 6 relaxation or fewer updates (F 105) leave the "
       "surface where F 36 = 2 puts it, off its pressures: F 36 = 4, 7 or 8 (the level-change equations) moves "
       "every column to the level its own pressures give it; try one of them (docs/free-surface.md)\n",
       "above 1"},
      {10, 0.1, 4e-4, 0, -0.02,
       "The flow's residuals came below 0.001, but the run went on as the surface stands 0.02 m from the level its "
       "top-cell pressures give it in column i=1, j=2 of 2 x 2, more than the 0.01 m of a settled surface. ",
       "fewer updates (F 105) leave the surface where F 36 = 10 puts it, off its pressures: F 36 = 4, 7 or 8",
       "above 1"},
      {0, 3.0, 0.5, 0.02, 0.0, "did not come below 0.001",
       "The G 6 relaxation of 3 is above 1, so every update moves the levels past the change F 36 = 0 "
       "computes: more iterations, a restart from the results or fewer updates (K 1 second value) repeat",
       "F 36 = 4"},
      {8, 0.1, 6e-4, 3e-4, 0.0,
       "but the run went on as the surface still moves: its last update (F 36 = 8) moved the level of grid point "
       "i=0, j=2 of 3 x 3 (x = 0.0 m, y = 2.0 m) by 0.3 mm",
       "More iterations or a restart from the results repeat the cycle; no setting has been measured to end it",
       "G 6 relaxation"},
      // The conveyance levels are set without the relaxation.
      {9, 2.0, 0.5, 0.02, 0.0, "did not come below",
       "repeat the cycle; no setting has been measured to end it", "above 1"},
  };
  ScopedValue<bool> unconverged{FlowEndedUnconverged, false};
  ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  ScopedValue<int> option(FSets.FreeSurfaceOption, FSets.FreeSurfaceOption), updates(NoSurfaceUpdates, 0);
  ScopedValue<int> update(KSets.SurfaceUpdateFlag, 1), tsc(FSets.FlagTSC, 0), limit(KSets.iterGlobalMax, 2000);
  ScopedValue<double> relax(GSets.SurfaceRefRelax, GSets.SurfaceRefRelax), change(LastSurfaceChange, 0),
      departure(LastSurfaceDeparture, 0);
  const BoxBlock box;
  ScopedValue<int> changeI(LastSurfaceChangeI, box.iFirst - 1), changeJ(LastSurfaceChangeJ, box.jFirst + 1),
      departureI(LastSurfaceDepartureI, box.iFirst), departureJ(LastSurfaceDepartureJ, box.jFirst + 1);
  TimeStep = 1e-20;
  for (const Case& c : cases) {
    test::useSurfaceMethod(c.method);
    GSets.SurfaceRefRelax = c.relax;
    LastSurfaceChange = c.change;
    LastSurfaceDeparture = c.departure;
    beginFlowReport();
    // An update every 10 iterations, the lows between them staying put.
    for (int it = 1; it <= 1100; ++it) {
      NoSurfaceUpdates = it / 10;
      watchResidualStall(it, it % 10 == 1 ? 50.0 : c.low);
    }
    const std::size_t before = log().size();
    setLargest(0.6);
    endFlowReport();
    const std::string end = log().substr(before);
    char head[200];
    std::snprintf(head, sizeof head,
                  "Warning: not converged. The residuals stalled with the surface moving: at every update of "
                  "F 36 = %d they rise and fall back no lower than %8.2e (reached at iteration 2); it is 6.00e-01. ",
                  c.method, c.low);
    EXPECT_NE(end.find(head), std::string::npos) << end;
    EXPECT_NE(end.find(c.hold), std::string::npos) << end;
    EXPECT_NE(end.find(c.advice), std::string::npos) << end;
    EXPECT_EQ(end.find(c.notAdvised), std::string::npos) << end;
  }
}

// Residuals below the limit on a surface that holds the run: the log says
// why the flow is not accepted, once for each test that holds it in a flow
// computation (no update yet, a level still moving, the surface off its
// pressures), and not at all once the surface passes.
TEST_F(Convergence, ResidualsBelowTheLimitSayWhatHoldsTheRun) {
  ScopedValue<int> update(KSets.SurfaceUpdateFlag, 1), tsc(FSets.FlagTSC, 0), limit(KSets.iterGlobalMax, 2000);
  ScopedValue<SurfaceMethodTraits> choice(SurfaceMethodChoice, SurfaceMethodChoice);
  ScopedValue<double> change(LastSurfaceChange, kNoSurfaceUpdateYet),
      departure(LastSurfaceDeparture, kNoSurfaceUpdateYet);
  const BoxBlock box;
  ScopedValue<int> changeI(LastSurfaceChangeI, box.iFirst), changeJ(LastSurfaceChangeJ, box.jFirst),
      departureI(LastSurfaceDepartureI, box.iFirst + 1), departureJ(LastSurfaceDepartureJ, box.jFirst);
  test::useSurfaceMethod(2);
  TimeStep = 1e-20;
  beginFlowReport();
  struct Step {
    double change, departure;
    const char* said;  // nullptr: nothing new is said
  } const steps[] = {
      {kNoSurfaceUpdateYet, kNoSurfaceUpdateYet,
       "The flow's residuals are below 0.001 at iteration 5, but the run goes on: the surface has not been updated "
       "yet in this flow computation (F 36 = 2)\n"},
      {kNoSurfaceUpdateYet, kNoSurfaceUpdateYet, nullptr},
      {2e-4, 0.004,
       "The flow's residuals are below 0.001 at iteration 7, but the run goes on: the surface still moves: its last "
       "update (F 36 = 2) moved the level of grid point i=1, j=1 of 3 x 3 (x = 1.0 m, y = 1.0 m) by 0.2 mm, more "
       "than the 0.1 mm of a settled surface\n"},
      {3e-4, 0.004, nullptr},
      {5e-5, -0.012,
       "The flow's residuals are below 0.001 at iteration 9, but the run goes on: the surface stands 0.012 m from "
       "the level its top-cell pressures give it in column i=2, j=1 of 2 x 2, more than the 0.01 m of a settled "
       "surface\n"},
      {5e-5, 0.012, nullptr},
  };
  Iter = 5;
  for (const Step& step : steps) {
    LastSurfaceChange = step.change;
    LastSurfaceDeparture = step.departure;
    const std::size_t before = log().size();
    setLargest(5e-4);
    ASSERT_EQ(checkConvergence(FSets.InnerIterMax), 0) << Iter;
    const std::string said = log().substr(before);
    if (step.said)
      EXPECT_NE(said.find(step.said), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("but the run goes on"), std::string::npos) << said;
    ++Iter;
  }
  LastSurfaceChange = 5e-5;
  LastSurfaceDeparture = 0.002;
  setLargest(5e-4);
  EXPECT_EQ(checkConvergence(FSets.InnerIterMax), 1) << "a settled surface that agrees converges";
}

}  // namespace
}  // namespace quelm::test
