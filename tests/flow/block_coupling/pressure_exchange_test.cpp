#include <string>
#include <vector>

#include "flow/correction_grid.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/params.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class PressureExchange : public CorrectionGrid {};

// BlockCouplingMode 8: pressures more than one metre of water (9810 Pa)
// above the reference cell, the bottom cell of column (iFirst, PresRefJ) of
// block 1, are set back to it; exactly 9810 Pa above and anything below
// stays. Without PresRefJ, or with no cell in the reference column, nothing
// changes.
TEST_F(PressureExchange, PressuresFarAboveTheReferenceAreSetBack) {
  struct Case {
    int refJ;
    bool limited;
  };
  for (const Case& k : {Case{3, true}, Case{0, false}, Case{7, false}}) {
    SCOPED_TRACE("PresRefJ " + std::to_string(k.refJ));
    buildColumns({.nI = 2, .nJ = 2, .nK = 2});
    FSets.PresRefJ[1] = k.refJ;
    const std::vector<double> pressures = {1000, 1000 + 9810, 1000 + 9811, 500, -3000, 20000, 1000 + 9810.5, 0};
    forCells([&](int c) { Pres[c] = pressures[c - 1]; });
    Pres[cell(0, 1, 0)] = 1000;  // the reference cell
    limitPressureToReference();
    for (int c = 1; c <= NoCells; ++c) {
      const double before = c == cell(0, 1, 0) ? 1000 : pressures[c - 1];
      EXPECT_EQ(Pres[c], k.limited && before > 1000 + 9810 ? 1000 : before) << "cell " << c;
    }
  }
  FSets.PresRefJ[1] = 0;
}

// With one process the exchanges send and receive nothing and change
// nothing, for every equation.
TEST_F(PressureExchange, OneProcessChangesNothing) {
  buildColumns({.nI = 3, .nJ = 2, .nK = 2});
  forCells([](int c) { Pres[c] = 100.0 * c, Csource[c] = c; });
  for (int eq : {1, 2, 3}) {
    Equation = eq;
    exchangeBoundaryPressureSource();
    exchangeBoundaryPressureSource2();
    exchangeBoundaryPressure();
  }
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_EQ(Pres[c], 100.0 * c);
    EXPECT_EQ(Csource[c], c);
  }
}

}  // namespace
}  // namespace quelm::test
