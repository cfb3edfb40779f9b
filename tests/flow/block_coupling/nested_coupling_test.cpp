#include <gtest/gtest.h>

#include <string>

#include "flow/discretisation/sources.h"
#include "flow/flux_grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// A row of four unit cubes along x: cells 0 and 1 are block 1, cells 2 and
// 3 a nested block one level finer. Records: the east face of cell 3 (its
// area vector points out of the nested block) and the south face of cell 2
// (it points in).
class NestedCoupling : public test::FlowGrid {
 protected:
  void SetUp() override {
    build(BoxBlock{.nI = 4, .nJ = 1, .nK = 1});
    NoBlocks = 2;
    Blocks[1].firstCell = cell(0), Blocks[1].lastCell = cell(1);
    Blocks[2] = Blocks[1];
    Blocks[2].firstCell = cell(2), Blocks[2].lastCell = cell(3);
    Blocks[2].nestLevel = 1;
    MaxNestKind = 1;
    NoNestBoundSurf = 2;
    NestBoundSurf[1] = Csurfe[cell(3)], NestBoundCell[1] = cell(3), NestBoundBlock[1] = 2;
    NestBoundSurf[2] = Csurfs[cell(2)], NestBoundCell[2] = cell(2), NestBoundBlock[2] = 2;
    for (int r = 1; r <= 2; ++r)
      for (int k = 0; k < 4; ++k) {
        NestDonorCell[r][k] = 0;
        for (int a = 0; a < 3; ++a) NestDonorDir[r][k][a] = 0;
      }
    forCells([](int c) { U[c] = V[c] = W[c] = Cap[c] = Csource[c] = 0; });
  }

  static void donor(int record, int slot, int cell, double dx, double dy) {
    NestDonorCell[record][slot] = cell;
    NestDonorDir[record][slot][0] = dx, NestDonorDir[record][slot][1] = dy, NestDonorDir[record][slot][2] = 0;
  }
};

TEST_F(NestedCoupling, DonorsFeedTheInflowOfTheirRecordUpwind) {
  struct Case {
    const char* name;
    double donorU;       // U of both donors, toward +x: negative flows into the east face
    double dirY;         // y direction of the first donor (1: perpendicular to its velocity)
    int skip;            // F 126
    double cap, source;  // expected at the record's cell, equation 1
  };
  const Case cases[] = {
      // Weights |dir . u|: 2 and 0, so the first donor carries all of
      // Q = 2 m3/s: 2000 kg/s times its U.
      {"inflow", -2, 0, 0, 2000, -4000},
      {"outflow adds nothing", 2, 0, 0, 0, 0},
      {"velocities across the directions", -2, 1, 0, 0, 0},
      {"F 126 skips the coupling", -2, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FSets.SkipZoneFluxFlag = c.skip;
    donor(1, 0, cell(0), c.dirY == 0 ? -1 : 0, c.dirY);
    donor(1, 1, cell(1), 0, 1);
    U[cell(0)] = U[cell(1)] = c.donorU;
    Equation = 1;
    addZoneInterfaceFluxes();
    EXPECT_DOUBLE_EQ(Cap[cell(3)], c.cap);
    EXPECT_DOUBLE_EQ(Csource[cell(3)], c.source);
    // Equation 2 reuses the weights of equation 1 with the donors' V.
    V[cell(0)] = 0.5;
    Cap[cell(3)] = Csource[cell(3)] = 0;
    Equation = 2;
    addZoneInterfaceFluxes();
    EXPECT_DOUBLE_EQ(Csource[cell(3)], c.cap * 0.5);
  }
  FSets.SkipZoneFluxFlag = 0;
}

TEST_F(NestedCoupling, PressureCorrectionBalancesTheOutflowOfEachBlock) {
  struct Case {
    const char* name;
    double eastU, southV;         // velocities of the two record cells
    double eastSource, southSource;  // kg/s added to their continuity sources
  };
  // With donors at rest the stored fluxes are 0 and each record takes half
  // the flux of its cell's own velocity (F 280 = 0).
  const Case cases[] = {
      {"outflow scaled to the inflow", -2, -1, 1000, -1000},
      {"no inflow: outflows scaled to 0", 2, -1, 0, 0},
      {"no outflow: inflows unscaled", -2, 1, 1000, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    donor(1, 0, cell(0), -1, 0);
    donor(2, 0, cell(1), 0, -1);
    U[cell(3)] = c.eastU;
    V[cell(2)] = c.southV;
    Equation = 4;
    addZoneInterfaceFluxes();
    EXPECT_NEAR(Csource[cell(3)], c.eastSource, 1e-9);
    EXPECT_NEAR(Csource[cell(2)], c.southSource, 1e-9);
    EXPECT_DOUBLE_EQ(Cap[cell(3)], 0.0);
  }
  // A record with neither a donor nor a coarse cell joined to it lies on the
  // grid's edge (a window whose ring reaches the bank): a wall, through which
  // the cell's own velocity carried water out of the grid.
  SetUp();
  donor(1, 0, cell(0), -1, 0);
  U[cell(3)] = -2, V[cell(2)] = -1;
  Equation = 4;
  addZoneInterfaceFluxes();
  EXPECT_NEAR(Csource[cell(3)], 1000, 1e-9);
  EXPECT_DOUBLE_EQ(Csource[cell(2)], 0.0);
  EXPECT_DOUBLE_EQ(NestBoundFlux[2], 0.0);
}

TEST_F(NestedCoupling, OutflowRulesOfF280KeepStoredInflowsOrTakeTheCellsOutflow) {
  Blocks[2].nestLevel = 2;
  MaxNestKind = 2;
  // The donor gives the east record an inflow of 2 m3/s; the cell's own
  // velocity an outflow of 1 m3/s.
  donor(1, 0, cell(0), -1, 0);
  U[cell(0)] = -2;
  U[cell(3)] = 1;
  for (auto [rule, expected] : {std::pair{0, 500.0}, {1, 2000.0}, {2, 0.0}}) {
    SCOPED_TRACE(rule);
    FSets.ZoneOutflowBalance = rule;
    Csource[cell(3)] = 0;
    Equation = 4;
    addZoneInterfaceFluxes();
    // Rule 2 takes the outflow, which no inflow balances: scaled to 0.
    EXPECT_NEAR(Csource[cell(3)], expected, 1e-9);
  }
  FSets.ZoneOutflowBalance = 0;
}

TEST_F(NestedCoupling, FineValuesReplaceTheCoveredShareOfTheirParent) {
  for (int f : {cell(2), cell(3)}) CnestParent[f] = cell(0);
  U[cell(0)] = 1, U[cell(1)] = 3, U[cell(2)] = 2, U[cell(3)] = 4;
  Cf = viewOf(U);
  FSets.NestCouplingRelax = 0.5;
  coupleNestedSources();
  // Two unit cubes in a unit cube: the mean of the nested cells, halfway.
  EXPECT_DOUBLE_EQ(U[cell(0)], 0.5 * 1 + 0.5 * 3);
  EXPECT_DOUBLE_EQ(U[cell(1)], 3.0);  // no nested cells: unchanged
  EXPECT_DOUBLE_EQ(U[cell(2)], 2.0);
}

TEST_F(NestedCoupling, FineTermsOfTheParentEquationByOption) {
  struct Case {
    int option;
    double cap, source;  // of the parent, from Cap 10 and Csource 0
  };
  // Nested cells of U 2 and 4, one parent, r = 0.5.
  const Case cases[] = {
      {11, 40, 0.5 * 20 * 2 + 0.5 * 40 * 4},   // Cap / (1 - r) for each nested cell
      {16, 10 * 1.0 * 1.0 * 4 / 1, 0},         // filled in below
      {17, 10, 0},                             // only blocks deeper than level 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    SetUp();
    for (int f : {cell(2), cell(3)}) CnestParent[f] = cell(0);
    U[cell(2)] = 2, U[cell(3)] = 4;
    Cf = viewOf(U);
    Cap[cell(0)] = 10;
    FSets.NestCouplingOption = c.option;
    FSets.NestCouplingRelax = 0.5;
    coupleNestedSourcesF261();
    if (c.option == 16) {
      // Each nested cell adds Cap x its volume share (1): 10, then 20.
      EXPECT_DOUBLE_EQ(Cap[cell(0)], 40.0);
      EXPECT_DOUBLE_EQ(Csource[cell(0)], 0.5 * 2 * 10 + 0.5 * 4 * 20);
    } else {
      EXPECT_DOUBLE_EQ(Cap[cell(0)], c.cap);
      EXPECT_DOUBLE_EQ(Csource[cell(0)], c.source);
    }
  }
  FSets.NestCouplingOption = 0;
}

}  // namespace
}  // namespace quelm::test
