// Wall laws of the coupled five-variable system.
#include <gtest/gtest.h>

#include <cmath>

#include "grid/grid.h"
#include "model/cell_arrays.h"
#include "turbulence_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

// u+ of the coupled laws: the sublayer of F 70 = 3 whatever the roughness,
// the rough law with its floor, and the sediment factor at the bed.
TEST(CoupledWallUplus, SublayerRoughLawAndSedimentFactor) {
  test::CaseDir dir;
  test::InDir in(dir);
  test::allocateSmallModel();
  FSets.MinUplus = 1;
  struct Case {
    const char* name;
    int sublayer;
    double yPlus, y, ks, factor, uPlus;
  } cases[] = {
      {"sublayer at y+ 5", 3, 5, 0.1, 0.001, 1, 5},
      {"sublayer at y+ 5, very rough", 3, 5, 0.1, 10, 1, 5},
      {"sublayer at y+ 5 with sediment", 3, 5, 0.1, 0.001, 1.25, 5},
      {"sublayer option 3 above y+ 11.63", 3, 20, 0.1, 0.01, 1, 2.5 * std::log(300)},
      {"no sublayer at y+ 5", 0, 5, 0.1, 0.01, 1, 2.5 * std::log(300)},
      {"cell thinner than its roughness: at half the roughness", 0, 100, 0.01, 1, 1, 2.5 * std::log(15)},
      {"bed concentration 0.1", 0, 100, 0.1, 0.01, 1 + 2.5 * 0.1, 1.25 * 2.5 * std::log(300)},
  };
  for (const Case& c : cases) {
    FSets.WallSublayerOption = c.sublayer;
    EXPECT_NEAR(coupledWallUplus(c.yPlus, c.y, c.ks, c.factor), c.uPlus, 1e-12) << c.name;
  }
  FSets.WallSublayerOption = 0;
  FSets.MinUplus = 20;
  EXPECT_EQ(coupledWallUplus(100, 0.1, 0.01, 1), 20) << "F 139 floor";
}

// A box of 2 x 1 columns of 2 cells with the coupled tables.
class CoupledWallLaws : public test::TurbulenceGrid {
 protected:
  void SetUp() override {
    TurbulenceGrid::SetUp();
    buildGrid(box_);
    for (Table2<double>* t : {&CinvApVar, &CsourceVar}) {
      t->reset();
      ASSERT_TRUE(t->allocate(5, FSets.MaxCeller + 2));
    }
    fillCells(U, 0.8), fillCells(V, 0.3), fillCells(W, 0.05), fillCells(Ck, 0.004), fillCells(Croughness, 0.02);
    Roughness = 0.01;
    FSets.MinUplus = 1;
    FSets.MinKinen = 1e-20;
    FSets.WallSublayerOption = 0;
    FSets.TurbulenceModel = 0;
  }
  static void presetSystem(double value) {
    for (int v = 0; v < 5; ++v)
      for (int c = 0; c <= NoCells; ++c) CinvApVar[v][c] = CsourceVar[v][c] = value;
  }
  const BoxBlock box_{.nI = 2, .nJ = 1, .nK = 2};
};

// The models without wall laws in the coupled solver add nothing.
TEST_F(CoupledWallLaws, ModelsFourToSevenAddNone) {
  for (int model : {4, 5, 6, 7}) {
    FSets.TurbulenceModel = model;
    presetSystem(3);
    applyWallLawsCoupled();
    for (int v = 0; v < 5; ++v)
      for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(CinvApVar[v][c], 3) << "model " << model;
  }
}

// A bed cell whose only wall is the bed: the shear of the rough law on the
// wall-parallel velocity, k production and dissipation, and epsilon fixed at
// its wall value. A bed concentration of 0.1 lowers the shear by 1.25, a
// cell roughness of 0 is taken as 1e-6, and a Roughness of 0 becomes 1e-4.
TEST_F(CoupledWallLaws, BedCellTerms) {
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft});
  const int c = boxCell(box_, 0, 0, 0), above = boxCell(box_, 0, 0, 1);
  const int f = Csurfb[c];
  const double cmu = 0.09, k = Ck[c], y = Ckdist[c];
  auto expectedShear = [&](double ks, double factor) {
    const double uPlus = std::max(1.0, 2.5 * std::log(30 * y / ks) * factor);
    return Fareas[f] * 31.62 * std::sqrt(1000 * std::sqrt(cmu) * k) / uPlus;
  };
  presetSystem(7);
  applyWallLawsCoupled();
  const double a = expectedShear(0.02, 1);
  for (int v = 0; v < 3; ++v) EXPECT_NEAR(CinvApVar[v][c], a, 1e-12 * a);
  const double un = U[c] * FvecX[f] + V[c] * FvecY[f] + W[c] * FvecZ[f];
  EXPECT_NEAR(CsourceVar[2][c], a * un * FvecZ[f], 1e-12);
  const double uPlus = 2.5 * std::log(30 * y / 0.02);
  EXPECT_NEAR(CinvApVar[3][c], Cvol[c] * 1000 * std::pow(cmu, 0.75) * std::sqrt(k) * uPlus / y, 1e-9);
  EXPECT_EQ(CinvApVar[4][c], 1e30);
  EXPECT_NEAR(CsourceVar[4][c] / CinvApVar[4][c], std::pow(cmu, 0.75) * std::pow(k, 1.5) / (0.4 * y), 1e-15);
  EXPECT_EQ(CinvApVar[0][above], 7);  // no wall: untouched

  conc.reset();
  ASSERT_TRUE(conc.allocate(1, FSets.MaxCeller + 2));
  conc[0][c] = 0.1;
  applyWallLawsCoupled();
  EXPECT_NEAR(CinvApVar[0][c], expectedShear(0.02, 1.25), 1e-12);
  EXPECT_NEAR(a / CinvApVar[0][c], 1.25, 1e-12);

  Croughness[c] = 0;
  Roughness = 0;
  applyWallLawsCoupled();
  EXPECT_TRUE(std::isfinite(CinvApVar[0][c]));
  EXPECT_NEAR(CinvApVar[0][c], expectedShear(1e-6, 1.25), 1e-12);
  EXPECT_EQ(Roughness, 1e-4);
}

// A side wall brakes only the horizontal wall-parallel velocity: W gets no
// source from it, and the normal part of U, V is given back.
TEST_F(CoupledWallLaws, SideWallLeavesTheVerticalAlone) {
  openWalls({&Csurfe, &Csurfs, &Csurfn, &Csurft, &Csurfb});
  const int c = boxCell(box_, 0, 0, 1);
  const int f = Csurfw[c];
  ASSERT_EQ(Fflagflow[f], -1);
  presetSystem(0);
  applyWallLawsCoupled();
  const double a = CinvApVar[0][c];
  EXPECT_GT(a, 0);
  EXPECT_EQ(CinvApVar[2][c], a);
  EXPECT_EQ(CsourceVar[2][c], 0);
  const double un = U[c] * FvecX[f] + V[c] * FvecY[f];
  EXPECT_NEAR(CsourceVar[0][c], a * un * FvecX[f], 1e-12);
  EXPECT_NEAR(CsourceVar[1][c], a * un * FvecY[f], 1e-12);
}

// A wedge bed cell (on the bed at three corners, a fifth of the volume
// above) shares the bed's shear with the cell above it: the two momentum
// coefficients add up to the law at the pair's centre with the pair's
// volume-weighted k, split by volume, and the force acts on the pair's mean
// velocity. Its k and epsilon keep their own wall terms.
TEST_F(CoupledWallLaws, WedgeBedCellSharesTheBedWithTheCellAbove) {
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft});
  const int bed = boxCell(box_, 0, 0, 0), above = boxCell(box_, 0, 0, 1), f = Csurfb[bed];
  const double share = 0.2, half = 0.05, kBed = 0.006;
  Ck[bed] = kBed;
  U[bed] = 0.4;
  Cvol[bed] = share * Cvol[above];
  Ckdist[bed] = half;
  for (const Vec1<int>* corner : {&Cpoint6, &Cpoint7, &Cpoint8}) Pz[(*corner)[bed]] = Pz[Cpoint2[bed]];
  geometryChanged();
  const double layerK = (share * kBed + Ck[above]) / (1 + share), y = half + Ckdist[above];
  const double a = Fareas[f] * 31.62 * std::sqrt(1000 * std::sqrt(0.09) * layerK) / (2.5 * std::log(30 * y / 0.02));
  presetSystem(0);
  applyWallLawsCoupled();
  EXPECT_NEAR(CinvApVar[0][bed], a * share / (1 + share), 1e-12 * a);
  EXPECT_NEAR(CinvApVar[0][above], a / (1 + share), 1e-12 * a);
  const double un[2] = {U[bed] * FvecX[f] + V[bed] * FvecY[f] + W[bed] * FvecZ[f],
                        U[above] * FvecX[f] + V[above] * FvecY[f] + W[above] * FvecZ[f]};
  EXPECT_NEAR(CsourceVar[2][bed], CinvApVar[0][bed] * un[0] * FvecZ[f], 1e-12);
  EXPECT_NEAR(CsourceVar[2][above], CinvApVar[0][above] * un[1] * FvecZ[f], 1e-12);
  // k and epsilon: the wedge's own wall distance and k; none above.
  const double ownUplus = 2.5 * std::log(30 * half / 0.02);
  EXPECT_NEAR(CinvApVar[3][bed], Cvol[bed] * 1000 * std::pow(0.09, 0.75) * std::sqrt(kBed) * ownUplus / half, 1e-9);
  EXPECT_EQ(CinvApVar[3][above], 0);
  EXPECT_EQ(CinvApVar[4][above], 0);
}

}  // namespace
}  // namespace quelm::test
