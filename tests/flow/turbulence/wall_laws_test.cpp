#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "grid/grid.h"
#include "turbulence_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

constexpr double kLog30 = 8.502993;  // 2.5 ln 30

class WallLaws : public test::TurbulenceGrid {
 protected:
  // The wall terms of cell c alone for `equation`, starting from zeros.
  static void wallTerms(int equation, int c) {
    Equation = equation;
    clearSystem();
    applyWallLaws(c, c);
  }
  // Friction force of the momentum wall terms on cell c: per component the
  // source minus the centre coefficient times the velocity; `a` gets the
  // three centre coefficients.
  static std::array<double, 3> friction(int c, std::array<double, 3>& a) {
    const Vec1<double>* vel[3] = {&U, &V, &W};
    std::array<double, 3> force{};
    for (int e = 1; e <= 3; ++e) {
      wallTerms(e, c);
      a[e - 1] = Cap[c];
      force[e - 1] = Csource[c] - Cap[c] * (*vel[e - 1])[c];
    }
    return force;
  }
  // Sets the velocity and k of cell c.
  static void setCell(int c, double u, double v, double w, double k) {
    U[c] = u, V[c] = v, W[c] = w, Ck[c] = k;
  }
};

// --- u+ law ---------------------------------------------------------------------------

TEST(WallLawUplus, RoughSmoothAndTransitionalLaws) {
  test::CaseDir dir;
  test::InDir in(dir);
  test::allocateSmallModel();
  FSets.MinUplus = 2;
  auto transitional = [](double yPlus, double ksPlus) {
    return 2.5 * std::log(yPlus) + 5.5 + (3 - 2.5 * std::log(ksPlus)) * std::sin(0.4258 * (std::log(ksPlus) - 0.811));
  };
  struct Case {
    const char* name;
    int type;
    double yPlus, yOverKs, uPlus;
  } cases[] = {
      {"rough at y/ks = 1", 0, 100, 1, kLog30},
      {"rough at y/ks = 10", 0, 100, 10, 2.5 * std::log(300)},
      {"rough, cell thinner than its roughness: at half the roughness", 0, 100, 0.01, 2.5 * std::log(15)},
      {"rough at 30 y = ks", 0, 100, 1.0 / 30, 2.5 * std::log(15)},
      {"rough, logarithm not a number", 0, 100, std::nan(""), 2},
      {"smooth, sublayer", 5, 5, 1, 5},
      {"smooth, log layer", 5, 100, 1, 2.5 * std::log(900)},
      {"transitional, smooth branch", 8, 50, 100, 2.5 * std::log(450)},
      {"transitional, rough branch", 8, 1000, 5, 2.5 * std::log(150)},
      {"transitional, rough branch thinner than the roughness", 8, 1000, 0.01, 2.5 * std::log(15)},
      {"transitional at ks+ = 2.25", 8, 22.5, 10, transitional(22.5, 2.25)},
      {"transitional at ks+ = 90", 8, 900, 10, transitional(900, 90)},
      {"transitional ramp at y+ = 5.85", 8, 5.85, 1, 0.5 * transitional(5.85, 5.85)},
      {"transitional floor", 8, 0.01, 1e-4, 0.025},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.WallLawType = k.type;
    EXPECT_NEAR(computeWallLawUplus(k.yPlus, k.yOverKs), k.uPlus, 1e-5);
  }
  // The smooth law is continuous where its branches meet.
  FSets.WallLawType = 5;
  EXPECT_NEAR(computeWallLawUplus(11.63 - 1e-9, 1), computeWallLawUplus(11.63, 1), 0.01);
  // F 139 floors the rough law.
  FSets.WallLawType = 0;
  FSets.MinUplus = 9;
  EXPECT_EQ(computeWallLawUplus(100, 1), 9);
}

// The rough law's wall distance: the cell's own where it stands at least
// half the roughness from the wall, else half the roughness.
TEST(RoughLawDistance, NotBelowHalfTheRoughness) {
  struct Case {
    const char* name;
    double y, ks, distance;
  } cases[] = {
      {"far above the roughness", 0.25, 0.01, 0.25},
      {"at half the roughness", 0.005, 0.01, 0.005},
      {"film of 1.7 mm under ks 0.0198 m", 0.00085, 0.0198, 0.0099},
      {"no depth", 0, 0.02, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roughLawDistance(c.y, c.ks), c.distance);
  }
  // The law stays continuous and rises with the distance across the limit.
  const double below = 2.5 * std::log(30 * roughLawDistance(0.005 - 1e-12, 0.01) / 0.01);
  EXPECT_NEAR(below, 2.5 * std::log(15), 1e-9);
}

// --- Bed and side walls -------------------------------------------------------------------

// The bed cell of a sloping bed, by the rough law of either path: the
// coefficient is area x density x u* x kappa / (f ln(30 y / ks)), and the
// friction -a (u - (u.n) n) brakes only the velocity parallel to the bed.
TEST_F(WallLaws, BedCoefficientBrakesOnlyTheVelocityAlongTheBed) {
  const BoxBlock b{.nK = 2, .dz = 0.5};
  buildGrid(b, 0.2, 0.1);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  const int c = boxCell(b, 0, 0, 0), f = Csurfb[c];
  const double ks = 0.01, k = 0.02;
  fillCells(Croughness, ks);
  setCell(c, 0.5, -0.2, 0.3, k);
  conc[0][c] = 0.04;  // f = 1.1
  const double n[3] = {FvecX[f], FvecY[f], FvecZ[f]};
  ASSERT_GT(std::fabs(n[0]), 0.1);
  const double y = Ckdist[c], G = 31.62 * std::sqrt(300 * k), A = Fareas[f];
  for (int perFace : {0, 1}) {
    SCOPED_TRACE(perFace ? "per face" : "all wall faces");
    FSets.WallLawsOutblockedOnly = perFace;
    const double a = perFace ? A * G / (2.5 * std::log(30 * y / ks)) : A * G * 0.4 / (1.1 * std::log(30 * y / ks));
    std::array<double, 3> coef;
    const std::array<double, 3> force = friction(c, coef);
    const double un = U[c] * n[0] + V[c] * n[1] + W[c] * n[2];
    const double vel[3] = {U[c], V[c], W[c]};
    double along = 0;
    for (int e = 0; e < 3; ++e) {
      EXPECT_NEAR(coef[e], a, 1e-12 * a);
      EXPECT_NEAR(force[e], -a * (vel[e] - un * n[e]), 1e-12);
      along += force[e] * n[e];
    }
    EXPECT_NEAR(along, 0, 1e-12);
  }
}

// A bed cell that lies on the bed at some corners and holds less than half
// the cell above's volume (the wedge beside a grid line of one point more
// than its neighbours) is sampled with the cell above: the pair takes the
// rough law at its centre's wall distance with its volume-weighted k, each
// cell its volume's share, so the bed pulls on the pair's mean velocity.
// Thicker bed cells, and thin ones even over the column, keep their own law.
// The sediment routines' bed shear takes the k of the same layer.
TEST_F(WallLaws, WedgeBedCellSharesTheBedWithTheCellAbove) {
  const BoxBlock b{.nK = 3, .dz = 0.5};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft});
  const int bed = boxCell(b, 0, 0, 0), above = boxCell(b, 0, 0, 1);
  const double ks = 0.01, A = Fareas[Csurfb[bed]];
  fillCells(Croughness, ks);
  setCell(bed, 0.3, 0, 0, 0.03);
  setCell(above, 0.6, 0, 0, 0.01);
  auto law = [&](double y, double k) { return A * 31.62 * std::sqrt(300 * k) * 0.4 / std::log(30 * y / ks); };
  // The wall law reads the cells' volumes and half extents and the bed
  // cell's corner heights: these make its shape.
  const Vec1<int>* topCorners[3] = {&Cpoint6, &Cpoint7, &Cpoint8};
  const double topLevel = Pz[Cpoint6[bed]], bedLevel = Pz[Cpoint2[bed]];
  struct Case {
    const char* name;
    double share, half;  // the bed cell's volume against the cell above's, its half extent
    bool wedge, paired;  // collapsed at three corners; sampled with the cell above
  } cases[] = {
      {"even layers", 1, 0.25, false, false},
      {"a wedge half as large", 0.5, 0.125, true, false},
      {"a thin even layer", 0.2, 0.05, false, false},
      {"a wedge a fifth as large", 0.2, 0.05, true, true},
  };
  std::array<double, 3> coef;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cvol[bed] = k.share * Cvol[above];
    Ckdist[bed] = k.half;
    for (const Vec1<int>* corner : topCorners) Pz[(*corner)[bed]] = k.wedge ? bedLevel : topLevel;
    geometryChanged();
    const double bedForce = friction(bed, coef)[0], bedCoef = coef[0];
    const double aboveForce = friction(above, coef)[0], aboveCoef = coef[0];
    // The bed shear of the sediment routines takes the k the law takes.
    const double total = 1 + k.share;
    EXPECT_NEAR(bedLayerK(bed), k.paired ? (k.share * 0.03 + 0.01) / total : 0.03, 1e-15);
    if (!k.paired) {
      EXPECT_NEAR(bedCoef, law(k.half, 0.03), 1e-9);
      EXPECT_EQ(aboveCoef, 0);
      continue;
    }
    const double a = law(k.half + 0.25, (k.share * 0.03 + 0.01) / total);
    EXPECT_NEAR(bedCoef, a * k.share / total, 1e-9);
    EXPECT_NEAR(aboveCoef, a / total, 1e-9);
    EXPECT_NEAR(bedForce + aboveForce, -a * (k.share * 0.3 + 0.6) / total, 1e-9);
  }
}

// Every bed law pairs a wedge bed cell with the cell above (smooth,
// transitional, with transpiration, k held, the per-face form): the two
// coefficients add up to the law of one even bed cell at the pair's centre
// with the pair's volume-weighted k, each cell taking its volume's share.
TEST_F(WallLaws, EveryBedLawSharesAWedgeWithTheCellAbove) {
  const BoxBlock b{.nK = 3, .dz = 0.5};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft});
  const int bed = boxCell(b, 0, 0, 0), above = boxCell(b, 0, 0, 1);
  fillCells(Croughness, 0.001);
  const Vec1<int>* topCorners[3] = {&Cpoint6, &Cpoint7, &Cpoint8};
  const double topLevel = Pz[Cpoint6[bed]], bedLevel = Pz[Cpoint2[bed]];
  const double share = 0.2, half = 0.05, kBed = 0.03, kAbove = 0.01;
  const double layerK = (share * kBed + kAbove) / (1 + share), layerY = half + Ckdist[above];
  struct Case {
    const char* name;
    int type, perFace;
  } cases[] = {
      {"rough", 0, 0},        {"rough, k held", 11, 0}, {"rough top and bed, smooth sides", 19, 0},
      {"smooth", 5, 0},       {"transitional", 8, 0},   {"transitional with transpiration", 9, 0},
      {"per face, rough", 0, 1}, {"per face, smooth", 5, 1}, {"per face, transitional", 8, 1},
  };
  std::array<double, 3> coef;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.WallLawType = k.type;
    FSets.WallLawsOutblockedOnly = k.perFace;
    // The wedge: a fifth of the volume above, on the bed at three corners.
    setCell(bed, 0.3, 0.05, 0.01, kBed);
    setCell(above, 0.6, 0, 0, kAbove);
    Cvol[bed] = share * Cvol[above];
    Ckdist[bed] = half;
    for (const Vec1<int>* corner : topCorners) Pz[(*corner)[bed]] = bedLevel;
    geometryChanged();
    friction(bed, coef);
    const double bedCoef = coef[0];
    friction(above, coef);
    const double aboveCoef = coef[0];
    // One even bed cell at the pair's centre with the pair's k.
    for (const Vec1<int>* corner : topCorners) Pz[(*corner)[bed]] = topLevel;
    geometryChanged();
    Ckdist[bed] = layerY;
    Ck[bed] = layerK;
    friction(bed, coef);
    const double layerCoef = coef[0];
    ASSERT_GT(layerCoef, 0);
    EXPECT_NEAR(bedCoef + aboveCoef, layerCoef, 1e-12 * layerCoef);
    EXPECT_NEAR(bedCoef, share / (1 + share) * layerCoef, 1e-12 * layerCoef);
  }
}

// A side wall brakes the horizontal velocity along it and the whole vertical
// velocity: its normal counts as horizontal.
TEST_F(WallLaws, SideWallBrakesVerticalVelocityFully) {
  const BoxBlock b{.nI = 2, .nJ = 3, .nK = 3};
  buildGrid(b);
  const int c = boxCell(b, 1, 1, 1);  // east wall only
  setCell(c, 0.3, 0.5, 0.1, 0.01);
  Roughness = 0.05;
  const double y = Cidist[c];
  const double a = Fareas[Csurfe[c]] * 31.62 * std::sqrt(300 * 0.01) * 0.4 / std::log(30 * y / 0.05);
  std::array<double, 3> coef;
  const std::array<double, 3> force = friction(c, coef);
  EXPECT_NEAR(force[0], 0, 1e-12);
  EXPECT_NEAR(force[1], -a * 0.5, 1e-12);
  EXPECT_NEAR(force[2], -a * 0.1, 1e-12);
  EXPECT_NEAR(coef[2], a, 1e-12);
}

// The wall shear that produces k acts along the wall: flow against a wall,
// as the reversed flow behind a step against the step's face, adds nothing.
// A cell with an east wall and a bed cell, each with flow through its wall.
TEST_F(WallLaws, KFromTheSpeedAlongTheWallOnly) {
  const BoxBlock b{.nI = 3, .nJ = 3, .nK = 3};
  buildGrid(b);
  Roughness = 0.05;
  fillCells(Croughness, 0.05);
  const double k = 0.01, G = 31.62 * std::sqrt(300 * k);
  struct Case {
    const char* wall;
    int c;
    double u, v, w, along;  // velocity and its squared speed along the wall
    const Vec1<double>& y;
  };
  const Case cases[] = {
      {"east wall", boxCell(b, 2, 1, 1), -0.3, 0.5, 0.1, 0.5 * 0.5 + 0.1 * 0.1, Cidist},
      {"east wall, flow straight at it", boxCell(b, 2, 1, 1), 0.4, 0, 0, 0, Cidist},
      {"bed", boxCell(b, 1, 1, 0), 0.6, 0, -0.2, 0.36, Ckdist},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.wall);
    setCell(t.c, t.u, t.v, t.w, k);
    const double y = t.y[t.c], uPlus = 2.5 * std::log(30 * y / 0.05);
    wallTerms(5, t.c);
    EXPECT_NEAR(Csource[t.c], Cvol[t.c] * G / uPlus * t.along / y, 1e-9);
  }
}

// A channel one cell wide: two side-wall shear terms in each momentum
// equation, one k term and one epsilon value from the east-west pair; the
// bed cell takes the mean of the epsilon values of two pairs. Both paths.
TEST_F(WallLaws, OneCellWideChannel) {
  const BoxBlock b{.nJ = 3, .nK = 3, .dx = 0.4, .dy = 2, .dz = 0.5};
  buildGrid(b);
  const int c = boxCell(b, 0, 1, 1), bed = boxCell(b, 0, 1, 0);
  const double ks = 0.01, k = 0.01, q = 0.5 * 0.5;
  fillCells(Croughness, ks);
  Roughness = ks;
  for (int x : {c, bed}) setCell(x, 0, 0.5, 0, k);
  const double y = Cidist[c], yb = Ckdist[bed];
  const double A = Fareas[Csurfe[c]], G = 31.62 * std::sqrt(300 * k), uPlus = 2.5 * std::log(30 * y / ks);
  const double cmu75 = std::pow(0.09, 0.75);
  for (int perFace : {0, 1}) {
    SCOPED_TRACE(perFace ? "per face" : "all wall faces");
    FSets.WallLawsOutblockedOnly = perFace;
    std::array<double, 3> coef;
    friction(c, coef);
    for (double a : coef) EXPECT_NEAR(a, 2 * A * G / uPlus, 1e-9);

    wallTerms(5, c);
    EXPECT_NEAR(Cap[c], Cvol[c] * 1000 * cmu75 * std::sqrt(k) * uPlus / y, 1e-6);
    EXPECT_NEAR(Csource[c], Cvol[c] * G / uPlus * q / y, 1e-9);

    const double epsSide = cmu75 * std::pow(k, 1.5) / (0.4 * y), epsBed = cmu75 * std::pow(k, 1.5) / (0.4 * yb);
    wallTerms(6, c);
    EXPECT_EQ(Cap[c], 1e30);
    EXPECT_NEAR(Csource[c] / Cap[c], epsSide, 2e-4 * epsSide);  // 0.1643 for 0.09^0.75
    wallTerms(6, bed);
    EXPECT_EQ(Cap[bed], 2e30);
    EXPECT_NEAR(Csource[bed] / Cap[bed], 0.5 * (epsSide + epsBed), 2e-4 * epsSide);
  }
}

// --- Wall-law types of all wall faces ---------------------------------------------------

// The bed coefficient of every type on a flat bed (y = 0.25 m, ks = 0.01 m,
// k = 0.01, f = 1.1), with the sublayer forms, the floor and the
// transpiration of type 9.
TEST_F(WallLaws, BedCoefficientByWallLawType) {
  const BoxBlock b{.nK = 2, .dz = 0.5};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  const int c = boxCell(b, 0, 0, 0);
  const double y = 0.25, A = 1, kappa = 0.4, f = 1.1;
  conc[0][c] = 0.04;
  struct Case {
    const char* name;
    int type;
    double k = 0.01, ks = 0.01, w = 0;
    int f70 = 0, kappaConst = 0;
    double minUplus = 1;
    double uPlus;  // of the coefficient A G / u+
  };
  const double ustar = std::sqrt(0.3 * 0.01);
  const double yPlus = 1e6 * ustar * y;
  const double tinyK = 1e-12, tinyPlus = 1e6 * std::sqrt(0.3 * tinyK) * y;
  const double rough = std::log(30 * y / 0.01);
  const Case cases[] = {
      {.name = "rough", .type = 0, .uPlus = f * rough / kappa},
      {.name = "rough, cell thinner than its roughness: at half the roughness", .type = 0, .ks = 10, .minUplus = 3,
       .uPlus = f * std::log(15) / kappa},
      {.name = "rough, F 139 floor", .type = 0, .ks = 10, .minUplus = 9, .uPlus = f * 9},
      {.name = "rough, sublayer with F 70 = 3", .type = 0, .k = tinyK, .f70 = 3, .uPlus = tinyPlus},
      {.name = "type 11 as type 0", .type = 11, .uPlus = f * rough / kappa},
      {.name = "type 19 bed as type 0", .type = 19, .uPlus = f * rough / kappa},
      {.name = "smooth", .type = 5, .uPlus = std::log(9 * yPlus) / kappa},
      {.name = "smooth, sublayer", .type = 5, .k = tinyK, .uPlus = tinyPlus},
      {.name = "transitional, fully rough", .type = 8, .uPlus = f * rough / kappa},
      {.name = "transitional, F 150 constant kappa", .type = 8, .kappaConst = 1, .uPlus = rough / kappa},
      {.name = "transitional, cell thinner than its roughness", .type = 8, .ks = 10, .uPlus = f * std::log(15) / kappa},
      {.name = "transpiration towards the bed", .type = 9, .w = -10,
       .uPlus = f * rough / kappa * (1 + 0.25 * -0.1 * f * rough / kappa)},
      {.name = "transpiration away from the bed", .type = 9, .w = 10,
       .uPlus = f * rough / kappa * (1 + 0.25 * 0.4 * f * rough / kappa)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.WallLawType = k.type;
    FSets.WallSublayerOption = k.f70;
    FSets.KappaConstFlag = k.kappaConst;
    FSets.MinUplus = k.minUplus;
    Croughness[c] = k.ks;
    setCell(c, 0.5, 0, k.w, k.k);
    wallTerms(1, c);
    const double G = 31.62 * std::sqrt(300 * k.k);
    EXPECT_NEAR(Cap[c], A * G / k.uPlus, 1e-9 * Cap[c]);
  }
  // Types without members and equations without members: zeros only.
  for (int type : {1, 1000}) {
    FSets.WallLawType = type;
    wallTerms(1, c);
    EXPECT_EQ(Cap[c], 0);
  }
  FSets.WallLawType = 0;
  for (int x : {1, 2}) Cap[x] = Csource[x] = 5;
  Equation = 4;
  applyWallLaws(1, 2);
  EXPECT_EQ(Cap[1], 0);
  EXPECT_EQ(Csource[1], 0);
  EXPECT_EQ(Cap[2], 5);
}

// k and epsilon at the bed: the k term replaces the production and sink of
// the wall cell; type 11 holds k at u_s^2 / 0.3; type 9 treats top and bed
// apart; omega of model 16 from sqrt(k); models 14 and 15 leave zeros.
TEST_F(WallLaws, TurbulenceAtTheBed) {
  const BoxBlock b{.nK = 1, .dz = 0.5};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  const int c = 1;
  const double k = 0.01, y = 0.25, ks = 0.01, q = 0.36;
  fillCells(Croughness, ks);
  setCell(c, 0.6, 0, 0, k);
  const double u0 = std::max(1.0, 2.5 * std::log(30 * y / ks));
  const double G = 31.62 * std::sqrt(300 * k), cmu75 = std::pow(0.09, 0.75);

  Equation = 5;
  Cap[c] = Csource[c] = 9;  // production and sink of the cell
  applyWallLaws(c, c);
  EXPECT_NEAR(Cap[c], Cvol[c] * 1000 * cmu75 * std::sqrt(k) * u0 / y, 1e-9);
  EXPECT_NEAR(Csource[c], Cvol[c] * G / u0 * q / y, 1e-9);

  FSets.WallLawType = 11;
  wallTerms(5, c);
  EXPECT_EQ(Cap[c], 1e20);
  EXPECT_NEAR(Csource[c] / Cap[c], 3.33333 * q / (u0 * u0), 1e-12);

  // Top and bed both walls (F 70 = 4): type 9 gives two k terms, type 8 one.
  FSets.WallSublayerOption = 4;
  metric();
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  ASSERT_EQ(Fflagflow[Csurft[c]], -1);
  FSets.WallLawType = 8;
  wallTerms(5, c);
  const double cap8 = Cap[c], source8 = Csource[c];
  FSets.WallLawType = 9;
  wallTerms(5, c);
  EXPECT_NEAR(Cap[c], 2 * cap8, 1e-12 * cap8);
  EXPECT_NEAR(Csource[c], 2 * source8, 1e-12 * source8);
  FSets.WallSublayerOption = 0;
  metric();
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});

  FSets.WallLawType = 0;
  FSets.TurbulenceModel = 16;
  conc[0][c] = 0.04;
  wallTerms(6, c);
  EXPECT_EQ(Cap[c], 1e30);
  EXPECT_NEAR(Csource[c] / Cap[c], std::sqrt(k) * 1.1 / (0.21908 * y), 1e-9);
  // With F 185 the top cell also takes the surface value: the mean.
  FSets.WallCellValuesFixed = 1;
  wallTerms(6, c);
  EXPECT_EQ(Cap[c], 2e30);
  const double surface = std::sqrt(k) / (0.09 * FSets.SurfaceEpsilonDivisor * 2 * y);
  EXPECT_NEAR(Csource[c] / Cap[c], 0.5 * (std::sqrt(k) * 1.1 / (0.21908 * y) + surface), 1e-9);
  FSets.WallCellValuesFixed = 0;
  // Both k-omega models fix omega at the wall, and the k-epsilon variants
  // 14 and 17 to 20 epsilon as model 0 does: without a wall value the second
  // variable never develops and the run ends in a plug flow.
  wallTerms(6, c);
  const double omegaCap = Cap[c], omegaSource = Csource[c];
  FSets.TurbulenceModel = 15;
  wallTerms(6, c);
  EXPECT_EQ(Cap[c], omegaCap);
  EXPECT_EQ(Csource[c], omegaSource);
  FSets.TurbulenceModel = 0;
  wallTerms(6, c);
  const double epsCap = Cap[c], epsSource = Csource[c];
  EXPECT_EQ(epsCap, 1e30);
  for (int model : {14, 17, 20}) {
    FSets.TurbulenceModel = model;
    wallTerms(6, c);
    EXPECT_EQ(Cap[c], epsCap);
    EXPECT_EQ(Csource[c], epsSource);
  }
}

// A film 2 mm deep over a bed of roughness 0.02 m, as at a wetting edge: k
// held by the bed's production and sink is (u / u+)^2 / sqrt(Cmu) with u+ of
// half the roughness, 2.5 ln 15, not the floor u+ = 1 that made the film's
// friction velocity its whole speed (k 1.2 at 0.6 m/s). The bed shear takes
// the same u+.
TEST_F(WallLaws, FilmThinnerThanItsRoughness) {
  const BoxBlock b{.nK = 1, .dz = 0.002};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  const int c = 1;
  fillCells(Croughness, 0.02);
  setCell(c, 0.6, 0, 0, 0.01);
  wallTerms(5, c);
  EXPECT_NEAR(Csource[c] / Cap[c], 0.02618, 1e-5);  // 0.36 / (0.3 x 6.770^2)
  std::array<double, 3> a{};
  friction(c, a);
  const double G = 31.62 * std::sqrt(300 * 0.01);
  EXPECT_NEAR(a[0], G / 6.770, 1e-3 * a[0]);
}

// F 70 = 5 makes the water surface the only wall: below it a nearly laminar
// cell (Cgamma under 0.0011) takes the laminar shear 0.001 A / y with types 0
// and 11, the sublayer form A G / y+ with type 19, and the rough law else.
TEST_F(WallLaws, WaterSurfaceWallOverLaminarCell) {
  FSets.WallSublayerOption = 5;
  const BoxBlock b{.nK = 2, .dz = 0.5};
  buildGrid(b);
  const int top = 2;
  ASSERT_EQ(Fflagflow[Csurft[top]], -1);
  ASSERT_EQ(Fflagflow[Csurfb[1]], 0);
  const double k = 0.01, y = 0.25, G = 31.62 * std::sqrt(300 * k), yPlus = 1e6 * std::sqrt(0.3 * k) * y;
  setCell(top, 0.5, 0, 0, k);
  Roughness = 0.01;
  struct Case {
    int type;
    double gammaBelow, a;
  } cases[] = {
      {0, 0.001, 0.001 / y},
      {11, 0.001, 0.001 / y},
      {19, 0.001, G / yPlus},
      {0, 0.01, G * 0.4 / std::log(30 * y / 0.01)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", Cgamma below " + std::to_string(c.gammaBelow));
    FSets.WallLawType = c.type;
    Cgamma[1] = c.gammaBelow;
    wallTerms(1, top);
    EXPECT_NEAR(Cap[top], c.a, 1e-12);
  }
}

// Model 3 sets the k and epsilon terms of every cell from the wall formulas
// with half the horizontal cell size; the call raises Roughness to 1e-6 and
// sets Kappa, which the per-face path leaves alone.
TEST_F(WallLaws, Model3RoughnessFloorAndPerFaceDelegation) {
  const BoxBlock b{.nI = 3, .nJ = 3, .nK = 3, .dx = 2, .dy = 2};
  buildGrid(b);
  const int inner = boxCell(b, 1, 1, 1);
  const double k = 0.01, y = 0.5 * std::sqrt(4.0);
  setCell(inner, 0.4, 0.3, 0, k);
  FSets.TurbulenceModel = 3;
  Roughness = 0.02;
  wallTerms(5, inner);
  const double uPlus = 2.5 * std::log(30 * y / 0.02);
  EXPECT_NEAR(Cap[inner], Cvol[inner] * 1000 * std::pow(0.09, 0.75) * std::sqrt(k) * uPlus / y, 1e-9);
  EXPECT_NEAR(Csource[inner], Cvol[inner] * 31.62 * std::sqrt(300 * k) / uPlus * 0.25 / y, 1e-9);
  wallTerms(6, inner);
  EXPECT_NEAR(Csource[inner] / Cap[inner], std::pow(0.09, 0.75) * std::pow(k, 1.5) / (0.4 * y), 1e-12);
  FSets.TurbulenceModel = 0;

  Roughness = -2;
  Kappa = 0.3;
  FSets.WallLawsOutblockedOnly = 1;
  wallTerms(1, 1);
  EXPECT_EQ(Roughness, -2);
  EXPECT_EQ(Kappa, 0.3);
  FSets.WallLawsOutblockedOnly = 0;
  wallTerms(1, 1);
  EXPECT_EQ(Roughness, 1e-6);
  EXPECT_EQ(Kappa, 0.4);
}

// The pressure gradient along a side wall (F 273): option 4 corrects kappa
// when both cells along the wall exist, option 1 adds y |dp/ds| to the shear
// stress; option 5 changes only epsilon.
TEST_F(WallLaws, PressureGradientAlongTheWall) {
  const BoxBlock b{.nI = 2, .nJ = 3, .nK = 3};
  buildGrid(b);
  openWalls({&Csurfb, &Csurfs});
  // Both with an east wall alone; the corner cell lacks its south neighbour.
  const int c = boxCell(b, 1, 1, 1), corner = boxCell(b, 1, 0, 1);
  const double k = 0.01, ks = 0.05, y = 0.5, d = 0.5;
  Roughness = ks;
  for (int x = 1; x <= NoCells; ++x) setCell(x, 0, 0.5, 0, k);
  Pres[Ccells[c]] = 100, Pres[Ccelln[c]] = 40;
  const double A = 1, G = 31.62 * std::sqrt(300 * k), dp = 60 / (4 * d);
  const double p = 3.16228e-5 * dp / std::pow(300 * k, 1.5), kp = (0.4 + 0.6 * p) / (1 + p);

  FSets.SideWallShear = 4;
  wallTerms(1, c);
  EXPECT_NEAR(Cap[c], A * G * kp / std::log(30 * y / ks), 1e-9);
  wallTerms(1, corner);
  EXPECT_NEAR(Cap[corner], A * G * 0.4 / std::log(30 * y / ks), 1e-9);

  FSets.SideWallShear = 1;
  wallTerms(1, c);
  EXPECT_NEAR(Cap[c], A * 31.62 * std::sqrt(300 * k + y * dp) * 0.4 / std::log(30 * y / ks), 1e-9);

  FSets.SideWallShear = 5;
  wallTerms(1, c);
  EXPECT_NEAR(Cap[c], A * G * 0.4 / std::log(30 * y / ks), 1e-9);
  wallTerms(6, c);
  const double p5 = 3.16228e-5 * dp / (5196.1 * std::pow(k, 1.5)), kp5 = (0.4 + 0.6 * p5) / (1 + p5);
  EXPECT_NEAR(Csource[c] / Cap[c], std::pow(0.09, 0.75) * std::pow(k, 1.5) / (kp5 * y), 1e-12);
}

// Columns shallower than MinWaterDepth (F 92 = 1) take bed terms in every
// cell with the distance from the bed; the bed cell gets them in addition to
// its own; cutting the column between calls changes nothing.
TEST_F(WallLaws, ThinColumns) {
  const BoxBlock b{.nK = 2, .dz = 0.5};
  buildGrid(b);
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
  FSets.RoughnessLayerOption = 1;
  FSets.MinWaterDepth = 10;
  const double k = 0.01, ks = 0.01, cmu75 = std::pow(0.09, 0.75);
  fillCells(Croughness, ks);
  for (int x : {1, 2}) setCell(x, 0.5, 0, 0, k);
  const double value[3] = {0, cmu75 * std::pow(k, 1.5) / (0.4 * 0.25), cmu75 * std::pow(k, 1.5) / (0.4 * 0.75)};
  Equation = 6;
  for (bool parts : {false, true}) {
    SCOPED_TRACE(parts ? "in parts" : "whole column");
    Cap[2] = Csource[2] = 7;  // cleared: the cell is thinner than MinWaterDepth
    if (parts) {
      applyWallLaws(1, 1);
      applyWallLaws(2, 2);
    } else {
      applyWallLaws(1, 2);
    }
    EXPECT_EQ(Cap[1], 2e30);
    EXPECT_NEAR(Csource[1] / Cap[1], value[1], 1e-12);
    EXPECT_EQ(Cap[2], 1e30);
    EXPECT_NEAR(Csource[2] / Cap[2], value[2], 1e-12);
  }
  Equation = 1;
  applyWallLaws(1, 2);
  const double G = 31.62 * std::sqrt(300 * k);
  EXPECT_NEAR(Cap[2], G * 0.4 / std::log(30 * 0.75 / ks), 1e-9);
  EXPECT_NEAR(Cap[1], 2 * G * 0.4 / std::log(30 * 0.25 / ks), 1e-9);
}

// --- Per-face details --------------------------------------------------------------------

// The per-face terms take k not below MinKinen in their coefficients but the
// stored k in y+, limit the wall distance to 1000 m, fix omega for both
// k-omega models, and add nothing for types without a u+ law.
TEST_F(WallLaws, PerFaceDetails) {
  const BoxBlock b{.nJ = 3, .nK = 3, .dx = 3000, .dz = 0.5};
  buildGrid(b);
  FSets.WallLawsOutblockedOnly = 1;
  FSets.WallLawType = 5;
  const int c = boxCell(b, 0, 1, 1);  // walls east and west, 1500 m away
  fillCells(Croughness, 0.01);
  FSets.MinKinen = 1e-4;
  setCell(c, 0, 0.5, 0, 1e-6);
  const double yPlus = std::sqrt(300 * 1e-6 * 0.001) * 1000 * 1e6;
  const double uPlus = 2.5 * std::log(9 * yPlus);
  wallTerms(5, c);
  EXPECT_NEAR(Cap[c], Cvol[c] * 164.31676725154983 * std::sqrt(1e-4) * uPlus / 1000, 1e-9 * Cap[c]);
  EXPECT_NEAR(Csource[c], Cvol[c] * 31.62 * std::sqrt(300 * 1e-4) / uPlus * 0.25 / 1000, 1e-9 * Csource[c]);

  for (int model : {15, 16}) {
    FSets.TurbulenceModel = model;
    wallTerms(6, c);
    EXPECT_NEAR(Csource[c] / Cap[c], std::sqrt(1e-4) / (0.21908 * 1000), 1e-15) << model;
  }

  FSets.WallLawType = 19;
  for (int e : {1, 5}) {
    Cap[c] = Csource[c] = 3;
    Equation = e;
    applyWallLaws(c, c);
    EXPECT_EQ(Cap[c], 0);
    EXPECT_EQ(Csource[c], 0);
  }
}

}  // namespace
}  // namespace quelm::test
