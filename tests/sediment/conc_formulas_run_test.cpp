// The transport formulas on a computed flow: letters U and W on the straight
// channel of tests/fixtures/channel (20 m long, 3 m wide, 1 m deep, here
// carrying 1.5 m3/s) with three sand sizes, then the start value of the bed
// concentration by each F 10 letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "support/method_choice.h"
#include "support/run_case.h"

namespace quelm {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Every wet column gets for every size and letter a finite concentration
// that is not negative, the finest size moves under the largest shear, and
// the transport the concentration stands for (Bconc times the profile flux)
// grows with the shear of the column for the excess-shear bed load, which
// depends on nothing else.
TEST(ChannelBedConcFormulas, EveryLetterOnAComputedFlow) {
  test::CaseDir dir;
  test::InDir in(dir);
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  control = replaced(control, "G 1 13 6 6 1\nN 0 1 1.0\n",
                     "G 1 13 6 6 3\nN 0 1 0.2\nN 0 2 0.3\nN 0 3 0.5\n"
                     "S 1 0.001 0.1\nS 2 0.0005 0.06\nS 3 0.0002 0.025\n");
  control = replaced(control, "F 237 1 0.5\nF 237 2 0.5\n", "F 237 1 1.5\nF 237 2 1.5\n");
  control = replaced(control, "F 2 U", "F 2 UW");
  dir.write("control", control + "K 1 300\nF 11 2.65 0.047\n");
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
  ASSERT_EQ(NoBedCells, 30);
  FirstBedCell = 1;
  LastBedCell = NoBedCells;

  int strongest = 1;
  for (int b = 2; b <= NoBedCells; ++b)
    if (Ck[Bcellt[b]] > Ck[Bcellt[strongest]]) strongest = b;

  for (char letter : {'E', 'A', 'S', 'Y', 'I', 'M'}) {
    SCOPED_TRACE(letter);
    test::useSedimentFormula(letter);
    suspinit();
    for (int b = 1; b <= NoBedCells; ++b) {
      ASSERT_GE(Bcellt[b], 1);
      for (int g = 1; g <= GSets.NoSizes; ++g) {
        EXPECT_TRUE(std::isfinite(Bconc[g][b])) << "bed cell " << b << " size " << g;
        EXPECT_GE(Bconc[g][b], 0) << "bed cell " << b << " size " << g;
      }
      EXPECT_GE(Bd90[b], SSets.SedDiameter[GSets.NoSizes]);
      EXPECT_LE(Bd90[b], SSets.SedDiameter[1]);
      EXPECT_GE(Bformheight[b], 0);
    }
    EXPECT_GT(Bconc[GSets.NoSizes][strongest], 0);
  }

  // The excess-shear bed load of the finest size over the columns in order
  // of their shear.
  std::vector<std::pair<double, double>> loads;  // shear, transport
  std::vector<ColumnCell> column;
  const double ws = SSets.SedFallVelocity[GSets.NoSizes];
  for (int b = 1; b <= NoBedCells; ++b) {
    column.clear();
    for (int c = Bcellt[b]; c > 0; c = Ccellt[c]) column.push_back({Ckdist[c], std::hypot(U[c], V[c])});
    const double tau = 300 * Ck[Bcellt[b]];
    const double P = rouseProfileFlux(column, ws / (0.4 * std::sqrt(0.001 * (tau + 1e-20))));
    loads.emplace_back(tau, Bconc[GSets.NoSizes][b] * P);
  }
  std::sort(loads.begin(), loads.end());
  for (size_t n = 1; n < loads.size(); ++n) EXPECT_GE(loads[n].second, loads[n - 1].second * (1 - 1e-12));
  resetArrayPointers();
}

}  // namespace
}  // namespace quelm
