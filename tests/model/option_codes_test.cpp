// The named ranges of the option codes against the codes they stand for.
#include <gtest/gtest.h>

#include "model/option_codes.h"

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

}  // namespace
}  // namespace quelm
