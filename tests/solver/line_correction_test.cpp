// The additive line correction on blocks of box columns: a field that is
// constant on the lines it corrects is found in one call, an exact field is
// left alone, held lines split the systems, and blocks are corrected as
// their own index ranges say.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control/control.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/solver.h"
#include "support/box_grid.h"
#include "support/diffusion_equation.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

constexpr double kHeld = 1e30;

class LineCorrectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allocateSmallModel();
    Equation = 4;
  }
  void TearDown() override { setControlDefaults(); }

  // Builds a computed 3D block of box columns.
  static void block(int n, int iFirst, int jFirst, int nI, int nJ, int nK) {
    ASSERT_TRUE(buildBox({.block = n, .iFirst = iFirst, .jFirst = jFirst, .nI = nI, .nJ = nJ, .nK = nK,
                          .x0 = 10.0 * n, .y0 = 10.0 * n}));
    Blocks[n].activeFlag = 1;
  }
};

// The structured position (i, j) of every cell, from the columns.
struct Position {
  std::vector<int> i, j;
};
Position positions() {
  Position p{std::vector<int>(NoCells + 2), std::vector<int>(NoCells + 2)};
  for (int i = 0; i < static_cast<int>(GridZ.size0()); ++i)
    for (int j = 0; j < static_cast<int>(GridZ.size1()); ++j)
      for (int c = static_cast<int>(GridZ[i][j][0]); c > 0; c = Ccellt[c]) p.i[c] = i, p.j[c] = j;
  return p;
}

// Makes every cell east of cell a's column on its level the west neighbour
// of the matching cell of column b: joins two blocks along a grid line.
void joinColumns(int ia, int ja, int ib, int jb, bool eastWest) {
  int a = static_cast<int>(GridZ[ia][ja][0]), b = static_cast<int>(GridZ[ib][jb][0]);
  for (; a > 0 && b > 0; a = Ccellt[a], b = Ccellt[b]) {
    (eastWest ? Ccelle : Ccelln)[a] = b;
    (eastWest ? Ccellw : Ccells)[b] = a;
  }
}

// The diffusion equation of `exact`, Cf starting at 0.
void setEquation(const std::vector<double>& exact, double gi = 1.0, double gj = 1.5, double gk = 4.0) {
  setDiffusionEquation(exact, gi, gj, gk);
  for (int c = 1; c <= NoCells; ++c) Cf[c] = 0;
}

std::vector<double> fieldOf(const std::function<double(int i, int j, int c)>& f) {
  const Position p = positions();
  std::vector<double> u(NoCells + 2, 0.0);
  for (int c = 1; c <= NoCells; ++c) u[c] = f(p.i[c], p.j[c], c);
  return u;
}

double lineMaxError(const std::vector<double>& exact) {
  double e = 0;
  for (int c = 1; c <= NoCells; ++c) e = std::fmax(e, std::fabs(Cf[c] - exact[c]));
  return e;
}

// A field constant on every line that a system couples is the exact solution
// of the summed equations: one call finds it. Lines of constant j on any
// block; lines of constant i where the block is one j-line wide, so that the
// j-line pass before them leaves the error constant on each i-line.
struct ExactCase {
  std::string name;
  int mode, nI, nJ, nK;
  std::function<double(int i, int j)> field;
};
void PrintTo(const ExactCase& e, std::ostream* os) { *os << e.name; }

class ExactLines : public LineCorrectionTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactLines, OneCallSolvesAFieldConstantOnTheLines) {
  const ExactCase& e = GetParam();
  FSets.BlockCorrectionMode = e.mode;
  block(1, 2, 2, e.nI, e.nJ, e.nK);
  const std::vector<double> exact = fieldOf([&](int i, int j, int) { return e.field(i, j); });
  setEquation(exact);
  applyBlockCorrection();
  EXPECT_LT(lineMaxError(exact), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    LineCorrection, ExactLines,
    ::testing::Values(ExactCase{"JLinesPerBlock", 0, 4, 6, 3, [](int, int j) { return std::sin(0.9 * j) + 0.2 * j; }},
                      ExactCase{"JLinesAcrossBlocks", 1, 4, 6, 3, [](int, int j) { return std::sin(0.9 * j) + 0.2 * j; }},
                      ExactCase{"ILinesPerBlock", 0, 9, 1, 3, [](int i, int) { return 1.0 + 0.5 * i - 0.03 * i * i; }},
                      ExactCase{"ILinesAcrossBlocks", 1, 9, 1, 3, [](int i, int) { return 1.0 + 0.5 * i - 0.03 * i * i; }},
                      ExactCase{"SingleColumnLines", 0, 1, 5, 2, [](int, int j) { return std::cos(1.3 * j); }}),
    [](const auto& info) { return info.param.name; });

// A solution of the equation has no residual on any line: nothing moves.
TEST_F(LineCorrectionTest, AnExactSolutionGetsNoCorrection) {
  block(1, 2, 2, 5, 4, 3);
  for (int mode : {0, 1}) {
    FSets.BlockCorrectionMode = mode;
    const std::vector<double> exact = fieldOf([](int i, int j, int c) { return 1.0 + 0.3 * i + std::sin(0.7 * j) + 0.01 * c; });
    setEquation(exact);
    for (int c = 1; c <= NoCells; ++c) Cf[c] = exact[c];
    applyBlockCorrection();
    EXPECT_LT(lineMaxError(exact), 1e-13) << "mode " << mode;
  }
}

// A j-line of held cells takes no correction; the lines on either side form
// two systems that meet it as a fixed value, so the field is still found in
// one call. (The i-line pass after it moves the held cells with their lines
// by what is left: round-off here.)
TEST_F(LineCorrectionTest, AHeldLineSplitsTheSystem) {
  block(1, 2, 2, 4, 7, 2);
  const std::vector<double> exact = fieldOf([](int, int j, int) { return 2.0 + std::sin(0.8 * j); });
  setEquation(exact);
  const Position p = positions();
  for (int c = 1; c <= NoCells; ++c)
    if (p.j[c] == 5) {
      Cap[c] += kHeld;
      Csource[c] += kHeld * exact[c];
      Cf[c] = exact[c];
    }
  applyBlockCorrection();
  for (int c = 1; c <= NoCells; ++c) {
    if (p.j[c] == 5) {
      EXPECT_NEAR(Cf[c], exact[c], 1e-14) << "held cell " << c;
    }
  }
  EXPECT_LT(lineMaxError(exact), 1e-12);
}

// Per block, a block whose lines start above 2 starts its recursions from
// zero, not from what the block before it left in the work lines: it gets
// the same correction as when it is corrected alone. A block that is not
// computed is left alone.
TEST_F(LineCorrectionTest, EachBlockIsCorrectedAsIfAlone) {
  block(1, 2, 2, 3, 5, 2);  // lines i 2..4, j 2..6
  block(2, 5, 7, 3, 3, 2);  // lines i 5..7, j 7..9
  const std::vector<double> exact = fieldOf([](int i, int j, int c) { return std::sin(0.5 * i) + 0.4 * j + 0.01 * c; });
  setEquation(exact);
  applyBlockCorrection();
  const std::vector<double> both(Cf.data(), Cf.data() + NoCells + 1);

  setEquation(exact);
  Blocks[1].activeFlag = 0;
  applyBlockCorrection();
  for (int c = Blocks[1].firstCell; c <= Blocks[1].lastCell; ++c) EXPECT_EQ(Cf[c], 0.0) << "cell " << c;
  double moved = 0;
  for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c) {
    EXPECT_EQ(Cf[c], both[c]) << "cell " << c;
    moved = std::fmax(moved, std::fabs(Cf[c]));
  }
  EXPECT_GT(moved, 0.1);
}

// Across blocks, two blocks stacked in j and joined form one system of
// j-lines, and two blocks side by side in i one system of i-lines in which
// each column counts once: a field constant on those lines is found in one
// call.
TEST_F(LineCorrectionTest, AcrossBlocksJoinsStackedAndSideBySideBlocks) {
  FSets.BlockCorrectionMode = 1;
  block(1, 2, 2, 4, 3, 2);  // j 2..4
  block(2, 2, 5, 4, 4, 2);  // j 5..8 above it
  for (int i = 2; i <= 5; ++i) joinColumns(i, 4, i, 5, false);
  std::vector<double> exact = fieldOf([](int, int j, int) { return std::cos(0.6 * j) + 0.1 * j; });
  setEquation(exact);
  applyBlockCorrection();
  EXPECT_LT(lineMaxError(exact), 1e-12) << "stacked in j";

  allocateSmallModel();
  Equation = 4;
  FSets.BlockCorrectionMode = 1;
  block(1, 2, 2, 3, 1, 2);  // i 2..4
  block(2, 5, 2, 4, 1, 2);  // i 5..8 beside it
  joinColumns(4, 2, 5, 2, true);
  exact = fieldOf([](int i, int, int) { return 1.0 + 0.5 * i - 0.04 * i * i; });
  setEquation(exact);
  applyBlockCorrection();
  EXPECT_LT(lineMaxError(exact), 1e-12) << "side by side in i";
}

// The modes other than 0 and 1, the second-order stencil with its arrays and
// multi-neighbour grids leave the values as they are.
TEST_F(LineCorrectionTest, OtherSettingsLeaveTheValuesAlone) {
  block(1, 2, 2, 4, 4, 2);
  const std::vector<double> exact = fieldOf([](int i, int j, int) { return 1.0 + i + 2.0 * j; });
  const std::vector<std::pair<std::string, std::function<void()>>> settings = {
      {"F 98 = 2", [] { FSets.BlockCorrectionMode = 2; }},
      {"second order", [] {
         SchemeFlag[Equation] = 1;
         for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->allocate(NoCells + 2);
       }},
      {"F 137", [] { MultiNeighbourFlag = 1; }},
  };
  for (const auto& [name, set] : settings) {
    FSets.BlockCorrectionMode = 0;
    set();
    setEquation(exact);
    applyBlockCorrection();
    for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(Cf[c], 0.0) << name;
    SchemeFlag[Equation] = 0;
    MultiNeighbourFlag = 0;
  }
}

// Lines that do not fit the work lines end the run instead of being written
// past them: mode 1 with more j-lines than the lines hold when they were
// allocated for mode 0.
TEST_F(LineCorrectionTest, LinesBeyondTheWorkLinesEndTheRun) {
  FSets.BlockCorrectionMode = 1;
  block(1, 2, 2, 2, 9, 1);
  block(2, 5, 2, 2, 9, 1);
  setEquation(std::vector<double>(NoCells + 2, 1.0));
  EXPECT_EXIT(applyBlockCorrection(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace quelm::test
