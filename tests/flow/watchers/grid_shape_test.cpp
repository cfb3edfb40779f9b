// The grid shape the log states at the start of a steady run: the largest
// ratios over the cells, either horizontal side counting as the length, and
// the settings rule that follows from them.
#include "flow/watchers/grid_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace quelm {
namespace {

TEST(GridShape, LargestRatiosAndTheRuleThatFollows) {
  struct Case {
    const char* name;
    double cells[3][3];
    double lengthToWidth, lengthToHeight;
    bool nearSquare;
  };
  const Case cases[] = {
      {"the example channel", {{2, 1, 0.125}, {2, 1, 0.125}, {2, 1, 0.125}}, 2, 16, true},
      {"five times longer than wide", {{5, 1, 0.2}, {2, 1, 0.2}, {1, 1, 0.2}}, 5, 25, false},
      {"wider than long", {{0.5, 2, 0.2}, {1, 1, 0.2}, {1, 1, 0.2}}, 4, 10, false},
      {"square but flat", {{1, 1, 0.04}, {1, 1, 0.2}, {1, 1, 0.2}}, 1, 25, false},
      {"at the bound but for round-off", {{5 * (1 + 1e-12), 2.5, 0.25}, {1, 1, 0.2}, {1, 1, 0.2}}, 2 * (1 + 1e-12),
       5 * (1 + 1e-12) / 0.25, true},
      {"a side of no length adds nothing", {{2, 1, 0.5}, {0, 1, 0.5}, {7, 1, -1}}, 2, 4, true},
  };
  for (const Case& c : cases) {
    GridShape shape;
    for (const auto& cell : c.cells) shape = withCell(shape, cell[0], cell[1], cell[2]);
    EXPECT_DOUBLE_EQ(shape.lengthToWidth, c.lengthToWidth) << c.name;
    EXPECT_DOUBLE_EQ(shape.lengthToHeight, c.lengthToHeight) << c.name;
    EXPECT_EQ(nearSquareCells(shape), c.nearSquare) << c.name;
    // Under a moving surface k and epsilon take 0.6 on any cells.
    EXPECT_EQ(recommendedRelaxationLine(shape, true), "K 3 0.9 0.9 0.9 1 0.6 0.6") << c.name << ", moving surface";
    EXPECT_EQ(recommendedRelaxationLine(shape, false),
              c.nearSquare ? "K 3 0.9 0.9 0.9 1 0.9 0.9" : "K 3 0.8 0.8 0.8 1 0.6 0.6")
        << c.name << ", fixed surface";
  }
}

// The schemes of K 6 that a straight channel did not converge with, by
// scheme and the relaxation of k and epsilon: a warning names each, the
// schemes that converged get none.
TEST(GridShape, SchemeWarningsFollowTheMeasuredChannel) {
  struct Case {
    int uvw, turbulence;
    double relax;
    const char* says;  // nullptr: no warning
  } cases[] = {
      {0, 0, 0.9, nullptr},
      {10, 0, 0.9, nullptr},                       // U, V, W alone converge relaxed 0.9
      {16, 16, 0.6, nullptr},                      // on k and epsilon relaxed 0.6 too
      {0, 18, 0.9, nullptr},                       // 18 adds no correction
      {10, 10, 0.9, "diverged within 5 outer iterations relaxed above 0.6"},
      {0, 14, 0.61, "schemes 14 and 14, with their relaxation 0.61 and 0.61"},
      {13, 13, 0.6, "K 6 13 on k or epsilon did not converge"},
      {1, 1, 0.6, "K 6 1 on k or epsilon did not converge"},
      {12, 0, 0.9, "K 6 12 (SMART) stalled on U, V and W"},
      {15, 0, 0.9, "K 6 15 (superbee) on U, V and W stalled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uvw) + " " + std::to_string(c.turbulence) + " " + std::to_string(c.relax));
    const int scheme[7] = {0, c.uvw, c.uvw, c.uvw, 0, c.turbulence, c.turbulence};
    const std::string advice = schemeRelaxationAdvice(scheme, c.relax, c.relax);
    if (c.says)
      EXPECT_NE(advice.find(c.says), std::string::npos) << advice;
    else
      EXPECT_EQ(advice, "");
  }
}

// F 24 3 is refused on a grid of more than one cell per column, where it
// gives a nearly flat profile; one cell per column and every other model
// pass.
TEST(GridShape, WallLawTurbulenceNeedsOneCellPerColumn) {
  const std::string why = turbulenceModelGridRefusal(3, 10);
  EXPECT_NE(why.find("Error in control file: F 24 3 "), std::string::npos) << why;
  EXPECT_NE(why.find("over the 10 cells of this grid's columns"), std::string::npos) << why;
  EXPECT_NE(why.find("Allowed for F 24 3: a grid of one cell per column"), std::string::npos) << why;
  EXPECT_EQ(why.back(), '\n');
  EXPECT_EQ(turbulenceModelGridRefusal(3, 1), "");
  EXPECT_EQ(turbulenceModelGridRefusal(3, 0), "");
  for (int model : {0, 1, 2, 4, 6, 12, 15, 20}) EXPECT_EQ(turbulenceModelGridRefusal(model, 10), "") << model;
}

// Under a fixed surface the fast solver is told the recommended line with
// its pressure correction relaxed 0.3, which it converges with, not the
// unrelaxed one it diverges with; under a moving surface the default
// relaxation. A divergence under it with the pressure relaxed above 0.5
// says so.
TEST(GridShape, FastSolverRelaxesThePressureCorrection) {
  GridShape square, longCells;
  square = withCell(square, 2, 1, 0.125);
  longCells = withCell(longCells, 5, 1, 0.2);
  struct Case {
    const GridShape& shape;
    bool moves;
    const char* segregated;
    const char* fast;
  } cases[] = {
      {square, false, "K 3 0.9 0.9 0.9 1 0.9 0.9", "K 3 0.9 0.9 0.9 0.3 0.9 0.9"},
      {longCells, false, "K 3 0.8 0.8 0.8 1 0.6 0.6", "K 3 0.8 0.8 0.8 0.3 0.6 0.6"},
      {square, true, "K 3 0.9 0.9 0.9 1 0.6 0.6", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recommendedRelaxationLine(c.shape, c.moves), c.segregated);
    if (!c.moves) {
      EXPECT_EQ(recommendedRelaxationLine(c.shape, c.moves, kCoupledSolverPressureRelax), c.fast);
    }
    const std::string advice = coupledSolverRelaxationAdvice(c.shape, c.moves);
    const std::string asked = *c.fast ? std::string("give it ") + c.fast : "give it no K 3 line";
    EXPECT_NE(advice.find(asked), std::string::npos) << advice;
  }
  const std::string window = coupledSolverRelaxationAdvice(square, false, true);
  EXPECT_NE(window.find("with a nested window (F 130) give it no K 3 line"), std::string::npos) << window;
  const std::string note = coupledSolverDivergenceNote(true, 1);
  EXPECT_NE(note.find("relaxed 1 (K 3 value 4) it diverges; relax it 0.3"), std::string::npos) << note;
  EXPECT_EQ(note.back(), '\n');
  EXPECT_EQ(coupledSolverDivergenceNote(true, 0.3), "");
  EXPECT_EQ(coupledSolverDivergenceNote(true, 0.5), "");
  EXPECT_EQ(coupledSolverDivergenceNote(false, 1), "");
}

// k-epsilon on layered columns that all touch a side wall computes no
// turbulence of its own: the line says so and asks for 4 columns across.
TEST(GridShape, ColumnsThatAllTouchASideWall) {
  const std::string note = sideWallColumnsNote(0, {120, 0}, 12);
  EXPECT_NE(note.find("every column touches a side wall"), std::string::npos) << note;
  EXPECT_NE(note.find("at least 4 columns across"), std::string::npos) << note;
  EXPECT_EQ(sideWallColumnsNote(0, {240, 116}, 12), "");  // 4 across: the middle two lie away
  EXPECT_EQ(sideWallColumnsNote(0, {120, 0}, 1), "");     // one cell per column
  EXPECT_EQ(sideWallColumnsNote(3, {120, 0}, 12), "");
  EXPECT_EQ(sideWallColumnsNote(0, {0, 0}, 0), "");
}

}  // namespace
}  // namespace quelm
