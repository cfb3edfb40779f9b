/*
 * Checks that one value read from the control text ends up as the matching derived choice in
 * global state. Each table row is turned into a one-line control text and scanned, and the global
 * that the scan leaves behind is compared with the row. The scans share those globals, so a row
 * also shows that nothing from the row before it survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/params.h"
#include "support/control_stream.h"

namespace quelm {
namespace {

// What the free-surface method read from F 36 selects: the method itself and
// the groups of methods the flow solver, the allocation and the reader ask
// about. Codes without a method of their own fall into the groups by their
// range, as every code the reader accepts must.
TEST(SurfaceMethodChoice, ChosenOnceFromTheCodeRead) {
  // Rows are filled by position and the eleven flags are all bool, so a flag added in the middle
  // shifts the later columns without a compile error, and a row left short ends in false. Codes 20
  // and 200 expect the same method and flags, while 50 between them has a method of its own and
  // also sets perTimeStep.
  struct Case {
    int code;
    SurfaceMethod method;
    bool freeSurface, referenceColumn, cornerLevels, afterOuter, secondNeighbours, perBlock, gravity, topCellRule,
        outflowSurfaces, indexesAtStart, perTimeStep;
  } cases[] = {
      {0, SurfaceMethod::ReferenceCell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, SurfaceMethod::BlockTopPressure, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0},
      {2, SurfaceMethod::PressureCorrection, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {3, SurfaceMethod::RigidShift, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {5, SurfaceMethod::ColumnBalance, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1},
      {6, SurfaceMethod::ColumnBalanceInside, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1},
      {7, SurfaceMethod::PressureGradient, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
      {10, SurfaceMethod::LevelFromPressure, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
      {11, SurfaceMethod::BlockPiezometric, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1},
      {12, SurfaceMethod::BlockColumnInflow, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1},
      {13, SurfaceMethod::BlockSurfaceVelocity, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1},
      {15, SurfaceMethod::BlockFluxAndOutflow, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1},
      {17, SurfaceMethod::BlockSlantedBlend, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1},
      {18, SurfaceMethod::BlockWithoutFormula, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0},
      {19, SurfaceMethod::BlockWithoutFormula, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0},
      {20, SurfaceMethod::Unnamed, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {50, SurfaceMethod::UnstructuredPoints, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {200, SurfaceMethod::Unnamed, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    test::scanControlText("F 36 " + std::to_string(k.code) + "\n");
    const SurfaceMethodTraits& t = SurfaceMethodChoice;
    EXPECT_EQ(t.code, k.code);
    EXPECT_EQ(t.method, k.method) << k.code;
    EXPECT_EQ(t.freeSurface, k.freeSurface) << k.code;
    EXPECT_EQ(t.referenceColumn, k.referenceColumn) << k.code;
    EXPECT_EQ(t.cornerLevels, k.cornerLevels) << k.code;
    EXPECT_EQ(t.afterOuterIterations, k.afterOuter) << k.code;
    EXPECT_EQ(t.secondNeighbours, k.secondNeighbours) << k.code;
    EXPECT_EQ(t.perBlock, k.perBlock) << k.code;
    EXPECT_EQ(t.setsGravity, k.gravity) << k.code;
    // The option must follow the flag in both directions: code 17 expects 1, and code 18 right
    // after it expects another value, so a setting kept from the previous scan fails here.
    EXPECT_EQ(FSets.GravityOption == 1, k.gravity) << k.code;
    EXPECT_EQ(t.topCellRule, k.topCellRule) << k.code;
    EXPECT_EQ(t.outflowSurfaces, k.outflowSurfaces) << k.code;
    EXPECT_EQ(t.indexesAtStart, k.indexesAtStart) << k.code;
    EXPECT_EQ(t.perTimeStep, k.perTimeStep) << k.code;
  }
  // The choice is global and outlives this test; without another scan it would still hold code
  // 200.
  test::scanControlText("");
}

// The F 10 letter read selects the formula of the bed concentration.
TEST(BedConcFormulaChoice, ChosenOnceFromTheLetterRead) {
  // R gives the same formula as a text without F 10, so the other six rows are the ones that prove
  // the letter is used.
  const struct {
    char letter;
    BedConcFormula formula;
  } cases[] = {
      {'R', BedConcFormula::VanRijn},        {'E', BedConcFormula::EngelundHansen},
      {'M', BedConcFormula::MeyerPeterMueller}, {'Y', BedConcFormula::Yang},
      {'S', BedConcFormula::ShenHung},       {'A', BedConcFormula::AckersWhite},
      {'I', BedConcFormula::Einstein},
  };
  for (const auto& k : cases) {
    test::scanControlText(std::string("F 10 ") + k.letter + "\n");
    EXPECT_EQ(BedConcFormulaChoice, k.formula) << k.letter;
  }
  test::scanControlText("");
  // The last row left Einstein behind, so this holds only if a scan without F 10 restores the
  // default.
  EXPECT_EQ(BedConcFormulaChoice, BedConcFormula::VanRijn);
  // A letter without a formula maps to None and does not fall back to the default.
  EXPECT_EQ(bedConcFormulaOf('Q'), BedConcFormula::None);
}

}  // namespace
}  // namespace quelm
