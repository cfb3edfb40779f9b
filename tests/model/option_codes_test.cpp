// The named ranges of the option codes against the codes they stand for.
#include <gtest/gtest.h>

#include "model/option_codes.h"
#include "support/control_values.h"

namespace quelm {
namespace {

// Models 4 to 7 solve no k and epsilon; models 2 to 7 write no production,
// 2 and 3 because the wall laws give their sources: the two ranges differ
// on purpose.
TEST(TurbulenceModelRanges, EquationsAndProductionOverEveryAcceptedCode) {
  for (int model = 0; model <= 20; ++model) {
    SCOPED_TRACE(model);
    EXPECT_EQ(turbulenceEquationsSolved(model), model < 4 || model > 7);
    EXPECT_EQ(turbulenceProductionWritten(model), model < 2 || model > 7);
    EXPECT_EQ(columnViscosityModel(model), model >= 8 && model <= 13);
    EXPECT_EQ(lowReynoldsModel(model) || shallowColumnModel(model), columnViscosityModel(model));
    EXPECT_EQ(epsilonDiffusionReduced(model), model == 0 || model == 2 || (model >= 8 && model <= 13));
    EXPECT_EQ(kEpsilonViscosityModel(model), model <= 3 || model >= 8);
  }
}

// The coupling codes pick the steps of an inner iteration: 0 and 1 momentum
// and pressure correction, 2 the pseudo-velocity step before them, 3 a
// second corrector after them, 4 the pseudo-velocity step and momentum
// alone, 5 the pseudo-velocity step and the velocity update alone.
TEST(CouplingCodes, StepsOfEveryCode) {
  struct Steps {
    int code;
    bool pseudoVelocity, momentum, pressureCorrection, simplePressure;
  };
  const Steps table[] = {
      {0, false, true, true, true},  {1, false, true, true, true},   {2, true, true, true, false},
      {3, false, true, true, false}, {4, true, true, false, false},  {5, true, false, false, false},
  };
  const int saved = FSets.CouplingOption;
  for (const Steps& s : table) {
    SCOPED_TRACE(s.code);
    test::FSets.CouplingOption = s.code;
    EXPECT_EQ(pseudoVelocityCoupling(), s.pseudoVelocity);
    EXPECT_EQ(FSets.CouplingOption != kCouplingVelocityUpdate, s.momentum);
    EXPECT_EQ(pressureCorrectionCoupling(), s.pressureCorrection);
    EXPECT_EQ(pressureCorrectedBySimple(), s.simplePressure);
  }
  test::FSets.CouplingOption = saved;
}

// F 68 2 solves no flow in the sediment loop, and moves the bed by the
// corner move, only where the flow-solver table picks it: F 328 1 and F 170
// come first and solve the flow.
TEST(SedimentStepFlow, NoFlowOnlyWhereTheTablePicksGroupAreas) {
  struct Case {
    int modular, fast, hydrostatic;
    bool noFlow;
  };
  const Case cases[] = {{0, 0, 2, true},  {1, 0, 2, false}, {0, 1, 2, false},
                        {0, 0, 0, false}, {0, 0, 1, false}, {0, 0, 4, false}};
  const FlowSolver saved = FlowSolverChoice;
  const int savedMethod = FSets.BedChangeMethod, savedMode = FSets.Hydrostatic;
  test::FSets.BedChangeMethod = kBedChangeColumns;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F 328 " << c.modular << ", F 170 " << c.fast << ", F 68 " << c.hydrostatic);
    test::FSets.Hydrostatic = c.hydrostatic;
    FlowSolverChoice = flowSolverOf(c.modular, c.fast, c.hydrostatic, 0);
    EXPECT_EQ(sedimentStepSolvesNoFlow(), c.noFlow);
    EXPECT_EQ(bedMovedByCorners(), c.noFlow);
  }
  FlowSolverChoice = saved;
  test::FSets.BedChangeMethod = savedMethod;
  test::FSets.Hydrostatic = savedMode;
}

}  // namespace
}  // namespace quelm
