#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/scoped.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flux_grid.h"
#include "flow/skewed_parts.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

struct Selection {
  const char* name;
  std::function<void()> set;
};

// Every interpolation variant, each chosen by its own control values.
const std::vector<Selection>& everySelection() {
  static const std::vector<Selection> variants = {
      {"scheme 0", [] {}},
      {"scheme 1", [] { FluxScheme = 1; }},
      {"scheme 3", [] { FluxScheme = 3; }},
      {"scheme 4", [] { FluxScheme = 4; }},
      {"scheme 5", [] { FluxScheme = 5; }},
      {"scheme 6", [] { FluxScheme = 6; }},
      {"scheme 7", [] { FluxScheme = 7; }},
      {"scheme 8", [] { FluxScheme = 8; }},
      {"triangular cells", [] { FSets.TriangleVariant = 13; }},
      {"piezometric", [] { test::useSurfaceMethod(11); }},
      {"density-corrected", [] { FSets.DensityCorrectedFlux = 1; }},
  };
  return variants;
}

void resetVariant() {
  FluxScheme = FSets.TriangleVariant = FSets.DensityCorrectedFlux = FSets.PressureDensityVariant = FSets.BlockedFaceLimit = FSets.WaterSurfaceFluxPass = 0;
  test::useSurfaceMethod(0);
  RhieChowRelax = 1.0;
  FSets.TimeWeight = 0;
  DryDepth = -0.001;
}

class Fluxes : public FlowGrid {
 protected:
  // The flux of the velocity field alone: 1000 times the area vector dotted
  // with the velocity midway between the two cells.
  static double geometricFlux(int s) {
    const int p = Fcell1[s], q = Fcell2[s];
    return 1000 * (Fareax[s] * 0.5 * (U[p] + U[q]) + Fareay[s] * 0.5 * (V[p] + V[q]) +
                   Fareaz[s] * 0.5 * (W[p] + W[q]));
  }
};

// A linear velocity field on a stretched box: with no pressure correction
// every inner surface carries 1000 x its area x the normal velocity at its
// centre, and every surface with one cell carries nothing. Uniform and linear
// pressure fields give no correction in any variant, also next to walls,
// where the one-sided variants use one-sided differences.
TEST_F(Fluxes, UniformAndLinearPressureGiveTheGeometricFlux) {
  build({.nI = 4, .nJ = 3, .nK = 3, .dx = 2, .dy = 1.5, .dz = 0.5});
  forCells([](int c) {
    U[c] = 0.3 + 0.1 * Cxcenter[c];
    V[c] = -0.2 + 0.05 * Cycenter[c];
    W[c] = 0.1 + 0.2 * Czcenter[c];
    CinvAp[c] = 0.01 + 0.001 * c;
  });
  const int inner = between(cell(1, 1, 1), cell(2, 1, 1));
  ASSERT_GT(inner, 0);
  EXPECT_NEAR(Fareas[inner], 1.5 * 0.5, 1e-12);

  const std::pair<const char*, std::function<double(int)>> pressures[] = {
      {"uniform", [](int) { return 7.0; }},
      {"linear", [](int c) { return 100 + 30 * Cxcenter[c] - 20 * Cycenter[c] + 50 * Czcenter[c]; }},
  };
  for (const auto& [pressureName, pressure] : pressures) {
    forCells([&pressure = pressure](int c) { Pres[c] = pressure(c); });
    for (const Selection& variant : everySelection()) {
      SCOPED_TRACE(std::string(pressureName) + " pressure, " + variant.name);
      resetVariant();
      variant.set();
      Fflux.fill(-1);
      computeFluxes(1, NoSurface);
      // Normal velocity at the centre of the inner e/w surface, times its area.
      const double x = 0.5 * (Cxcenter[Fcell1[inner]] + Cxcenter[Fcell2[inner]]);
      EXPECT_NEAR(Fflux[inner], 1000 * 0.75 * (0.3 + 0.1 * x), 1e-9);
      for (int s = 1; s <= NoSurface; ++s) {
        const bool twoCells = Fcell1[s] != 0 && Fcell2[s] != 0;
        EXPECT_NEAR(Fflux[s], twoCells ? geometricFlux(s) : 0.0, 1e-9) << "surface " << s;
      }
    }
  }
}

// A row of six cells with the pressure alternating +3, -3: the checkerboard
// that the correction removes. Between two cells whose far cells exist the
// interpolated cell differences vanish and D = 2 Pres[P]; next to a wall the
// variant decides.
TEST_F(Fluxes, CheckerboardPressureGivesThePredictedCorrection) {
  build({.nI = 6, .dx = 2, .dy = 1, .dz = 0.5});  // e/w surfaces of area 0.5
  forCells([](int c) { Pres[c] = (c % 2 ? 3.0 : -3.0), CinvAp[c] = 0.004; });
  InvRelaxVel = 2;
  struct Case {
    const char* name;
    std::function<void()> set;
    double inner, wall;  // D / Pres[P] on inner surfaces and next to the two walls
    bool doubledAtCell3 = false;
  };
  const Case cases[] = {
      {"scheme 0", [] {}, 2, 0},
      {"scheme 1", [] { FluxScheme = 1; }, 2, 0},
      {"scheme 3: one-sided first order", [] { FluxScheme = 3; }, 2, 1},
      {"scheme 5: one-sided second order", [] { FluxScheme = 5; }, 2, 0},
      {"scheme 5, cells below the dry depth", [] { FluxScheme = 5, DryDepth = 0.3; }, 0, 0},
      {"scheme 6", [] { FluxScheme = 6; }, 2, 0},
      {"scheme 8", [] { FluxScheme = 8; }, 2, 0},
      // The limiters cut the term to 0.2 of a zero geometric flux.
      {"scheme 4", [] { FluxScheme = 4; }, 0, 0},
      {"scheme 7", [] { FluxScheme = 7; }, 0, 0},
      {"triangular cell 3", [] { FSets.TriangleVariant = 13, Ctrekant[3] = 1; }, 2, 0, true},
      {"negative relaxation factor acts as positive", [] { RhieChowRelax = -1; }, 2, 0},
      {"relaxation factor 0", [] { RhieChowRelax = 0; }, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    resetVariant();
    RhieChowRelax = 0.5;
    Ctrekant.fill(0);
    k.set();
    computeFluxes(1, NoSurface);
    // |RhieChowRelax| x InvRelaxVel x CinvAp x area^2, in kg/s per Pa.
    const double coefficient = 1000 * std::fabs(RhieChowRelax) * 2 * 0.004 * 0.25;
    for (int p = 1; p <= 5; ++p) {
      const int s = between(p, p + 1);
      ASSERT_EQ(Fcell1[s], p);
      const double factor = (p == 1 || p == 5) ? k.wall : k.inner;
      const double doubling = k.doubledAtCell3 && (p == 2 || p == 3) ? 2 : 1;
      EXPECT_NEAR(Fflux[s], doubling * coefficient * factor * Pres[p], 1e-12) << "surface from cell " << p;
    }
  }
}

// With a geometric flux F0, a pressure term larger than 0.2 |F0| is cut to
// 0.2 |F0| with its own sign by schemes 4 and 7 always and by scheme 8 next
// to triangular cells; the other variants keep it.
TEST_F(Fluxes, EachVariantsLimiter) {
  build({.nI = 6, .dx = 2, .dy = 1, .dz = 0.5});
  forCells([](int c) { Pres[c] = (c % 2 ? 3.0 : -3.0), CinvAp[c] = 0.004, U[c] = 0.01; });
  const double f0 = 0.5 * 0.01;          // m3/s
  const double term = 0.004 * 0.25 * 6;  // m3/s on inner surfaces, times the sign of Pres[P]
  struct Case {
    const char* name;
    std::function<void()> set;
    bool limited, limitedAtCell3;
  };
  const Case cases[] = {
      {"scheme 0", [] {}, false, false},
      {"scheme 3", [] { FluxScheme = 3; }, false, false},
      {"scheme 4", [] { FluxScheme = 4; }, true, true},
      {"scheme 5", [] { FluxScheme = 5; }, false, false},
      {"scheme 6", [] { FluxScheme = 6; }, false, false},
      {"scheme 7", [] { FluxScheme = 7; }, true, true},
      {"scheme 8", [] { FluxScheme = 8; }, false, false},
      {"scheme 8, triangular cell 3", [] { FluxScheme = 8, Ctrekant[3] = 2; }, false, true},
      {"triangular variant", [] { FSets.TriangleVariant = 13; }, false, false},
      {"density-corrected", [] { FSets.DensityCorrectedFlux = 1; }, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    resetVariant();
    Ctrekant.fill(0);
    k.set();
    computeFluxes(1, NoSurface);
    for (int p = 2; p <= 4; ++p) {
      const double r = term * (Pres[p] > 0 ? 1 : -1);
      const bool limited = (p == 2 || p == 3) ? k.limitedAtCell3 : k.limited;
      const double expected = 1000 * (f0 + (limited ? std::copysign(0.2 * f0, r) : r));
      EXPECT_NEAR(Fflux[between(p, p + 1)], expected, 1e-9) << "surface from cell " << p;
    }
  }
}

// F69Int2 above 9 removes the pressure term on bed/top surfaces in the
// variants that zero bottom-side terms, not in scheme 8 or the triangular
// variant.
TEST_F(Fluxes, BottomSideTermsZeroedAboveNine) {
  build({.nK = 5});
  forCells([](int c) { Pres[c] = (c % 2 ? 1.0 : -1.0), CinvAp[c] = 0.01; });
  const int s = between(2, 3);
  struct Case {
    const char* name;
    std::function<void()> set;
    bool zeroed;
  };
  const Case cases[] = {
      {"scheme 0, F69Int2 10", [] { FSets.PressureDensityVariant = 10; }, true},
      {"scheme 6, F69Int2 10", [] { FluxScheme = 6, FSets.PressureDensityVariant = 10; }, true},
      {"piezometric, F69Int2 10", [] { test::useSurfaceMethod(11), FSets.PressureDensityVariant = 10; }, true},
      {"scheme 0, F69Int2 9", [] { FSets.PressureDensityVariant = 9; }, false},
      {"scheme 8, F69Int2 10", [] { FluxScheme = 8, FSets.PressureDensityVariant = 10; }, false},
      {"triangular variant, F69Int2 10", [] { FSets.TriangleVariant = 13, FSets.PressureDensityVariant = 10; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    resetVariant();
    k.set();
    computeFluxes(1, NoSurface);
    EXPECT_NEAR(Fflux[s], k.zeroed ? 0.0 : 1000 * 0.01 * 2 * -1.0, 1e-12);  // D = 2 Pres[2], area 1
  }
}

// A hydrostatic pressure over cells whose centres alternate in level: the
// standard form sees a checkerboard on the side surfaces, the piezometric
// variant (pressure plus 9810 z) none.
TEST_F(Fluxes, PiezometricVariantSeesNoHydrostaticCheckerboard) {
  build({.nI = 4});
  forCells([](int c) {
    Czcenter[c] = c % 2 ? 0.7 : 0.3;
    Pres[c] = 9810 * (1 - Czcenter[c]);
    CinvAp[c] = 1e-4;
  });
  const int s = between(2, 3);
  resetVariant();
  computeFluxes(1, NoSurface);
  EXPECT_NEAR(Fflux[s], 1000 * 1e-4 * 2 * (Pres[2] - 4905), 1e-9);
  test::useSurfaceMethod(11);
  computeFluxes(1, NoSurface);
  EXPECT_NEAR(Fflux[s], 0, 1e-9);
}

// The density-corrected variant adds half the cells' density differences to
// the cell differences and subtracts the surface's correction.
TEST_F(Fluxes, DensityCorrectedVariantKeepsTheDensityTerms) {
  build({.nI = 4});
  forCells([](int c) { Pres[c] = 5, CinvAp[c] = 0.01, CdensGradI[c] = 0.2; });
  FdensCorr[between(2, 3)] = 0.05;
  resetVariant();
  FSets.DensityCorrectedFlux = 1;
  computeFluxes(1, NoSurface);
  EXPECT_NEAR(Fflux[between(2, 3)], 1000 * 0.01 * (0.1 - 0.05), 1e-12);
  EXPECT_NEAR(Fflux[between(3, 4)], 1000 * 0.01 * 0.1, 1e-12);
  EXPECT_NEAR(Fflux[between(1, 2)], 1000 * 0.01 * 0.1, 1e-12);
}

// TimeWeight averages the velocities with the old time level in the variants
// that have time weighting. Without old-time velocities (a steady run) the
// current ones are used alone.
TEST_F(Fluxes, TimeWeightingAveragesWithTheOldVelocities) {
  build({.nI = 3});
  const int s = between(1, 2);
  resetVariant();
  FSets.TimeWeight = 0.5;
  forCells([](int c) { U[c] = 1; });
  computeFluxes(1, NoSurface);
  EXPECT_NEAR(Fflux[s], 1000, 1e-9) << "steady run";

  for (Vec1<double>* a : {&U_old, &V_old, &W_old}) a->allocate(FSets.MaxCeller + 2);
  forCells([](int c) { U_old[c] = 3; });
  const std::pair<Selection, double> cases[] = {
      {{"scheme 0", [] {}}, 2000},          {{"scheme 7", [] { FluxScheme = 7; }}, 2000},
      {{"scheme 5", [] { FluxScheme = 5; }}, 1000}, {{"scheme 8", [] { FluxScheme = 8; }}, 1000},
      {{"triangular variant", [] { FSets.TriangleVariant = 13; }}, 1000},
  };
  for (const auto& [variant, expected] : cases) {
    SCOPED_TRACE(variant.name);
    resetVariant();
    FSets.TimeWeight = 0.5;
    variant.set();
    computeFluxes(1, NoSurface);
    EXPECT_NEAR(Fflux[s], expected, 1e-9);
  }
}

// Scheme 2 gives no flux through surfaces whose corners lie at nearly one
// level (bed/top surfaces of a box), and FluxScheme 9 with F69Int6 0
// computes nothing.
TEST_F(Fluxes, SurfaceHeightTestAndTheEmptyVariant) {
  build({.nI = 2, .nK = 2});
  forCells([](int c) { U[c] = 1, W[c] = 1; });
  resetVariant();
  FluxScheme = 2;
  computeFluxes(1, NoSurface);
  EXPECT_NEAR(Fflux[between(1, 3)], 1000, 1e-9);
  EXPECT_EQ(Fflux[between(1, 2)], 0);

  FluxScheme = 9;
  Fflux.fill(42);
  computeFluxes(1, NoSurface);
  EXPECT_EQ(Fflux[between(1, 3)], 42);
}

// With F 36 = 50 or F226Int1 = 1 the water surface carries the normal
// velocity flux of the top cell; inner horizontal surfaces keep their
// interpolated flux with its pressure term.
TEST_F(Fluxes, WaterSurfaceFluxFromTheTopCell) {
  build({.nK = 3});
  forCells([](int c) { W[c] = 0.1 * c, Pres[c] = (c % 2 ? 1.0 : -1.0), CinvAp[c] = 1e-3; });
  const int top = Csurft[3], inner = between(2, 3);
  for (const Selection& option : {Selection{"F 36 = 50", [] { test::useSurfaceMethod(50); }},
                                  Selection{"F 226 = 1", [] { FSets.WaterSurfaceFluxPass = 1; }}}) {
    SCOPED_TRACE(option.name);
    resetVariant();
    computeFluxes(1, NoSurface);
    EXPECT_EQ(Fflux[top], 0);
    const double innerFlux = Fflux[inner];
    option.set();
    computeFluxes(1, NoSurface);
    EXPECT_NEAR(Fflux[top], 1000 * 0.3, 1e-12);
    EXPECT_EQ(Fflux[inner], innerFlux);
  }
}

// F203Int1 = 4 clips the flux through the top of flat cells to what their
// horizontal speed carries across the thin layer.
TEST_F(Fluxes, FlatCellLimiter) {
  build({.nK = 2, .dx = 10, .dy = 10, .dz = 0.01});
  forCells([](int c) { U[c] = 0.3, V[c] = 0.4, W[c] = -1; });
  resetVariant();
  computeFluxes(1, NoSurface);
  const int s = between(1, 2);
  EXPECT_NEAR(Fflux[s], -1e5, 1e-6);
  FSets.BlockedFaceLimit = 4;
  computeFluxes(1, NoSurface);
  const double a = 0.01 / 20;  // half heights over half widths
  EXPECT_NEAR(Fflux[s], -0.5 * (0.5 + 0.5) * a * 100 * 1000, 1e-9);
}

// The nested-block boundary surfaces and the sums of multi-neighbour sides
// cover the whole grid, whatever the range.
TEST_F(Fluxes, WholeGridPasses) {
  build({.nI = 3, .nK = 2});
  forCells([](int c) { U[c] = 0.1 * c; });
  resetVariant();
  computeFluxes(1, NoSurface);
  const int nested = between(3, 5);
  NoNestBoundSurf = 1;
  NestBoundSurf[1] = nested;

  // Cell 1 faces cells 3 and 4 on its east side.
  MultiNeighbourFlag = 1;
  for (Vec1<int>* a : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) a->allocate(FSets.MaxCeller + 2);
  for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) t->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
  CcelleNo[1] = 2;
  CcelleList[1][0] = 3;
  const double sum = Fflux[Csurfw[3]] + Fflux[Csurfw[4]];

  computeFluxes(1, 0);
  EXPECT_EQ(Fflux[nested], 0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfe[1]], sum);
  MultiNeighbourFlag = 0;
}

// Thread parts give the fluxes of one serial call.
TEST_F(Fluxes, PartsGiveTheSerialFluxes) {
  build({.nI = 5, .nJ = 3, .nK = 4});
  NoNestBoundSurf = 1;
  NestBoundSurf[1] = between(cell(2, 1, 1), cell(3, 1, 1));
  forCells([](int c) {
    U[c] = std::sin(c), V[c] = std::cos(c), W[c] = 0.01 * c;
    Pres[c] = (c * 37 % 11) - 5.0, CinvAp[c] = 0.001 * (1 + c % 3);
  });
  for (int scheme : {0, 4, 6}) {
    resetVariant();
    FluxScheme = scheme;
    test::useSurfaceMethod(50);
    computeFluxes(1, NoSurface);
    const std::vector<double> serial(Fflux.data(), Fflux.data() + NoSurface + 1);
    for (const bool skewed : {false, true}) {
      Fflux.fill(0);
      {
        ScopedValue<int> parts(FSets.NoThreads, 3);
        if (skewed) test::skewFlowParts(3);
        computeFluxesInParts(1, NoSurface);
        test::equalFlowParts();
      }
      EXPECT_EQ(std::vector<double>(Fflux.data(), Fflux.data() + NoSurface + 1), serial)
          << "scheme " << scheme << (skewed ? ", skewed parts" : "");
    }
  }
}

// Next to the ends of a grid line only one cell of a surface has a cell
// beyond it; there the face value is interpolated quadratically, which
// reproduces a linear velocity field exactly on a uniform line and keeps a
// uniform one. Surfaces with a far cell on both sides or on neither keep
// their flux.
TEST_F(Fluxes, EndFacesTakeTheQuadraticFaceValue) {
  build({.nI = 4, .nJ = 3, .nK = 3, .dx = 2, .dy = 1.5, .dz = 0.5});
  const std::pair<const char*, std::function<void(int)>> fields[] = {
      {"uniform", [](int c) { U[c] = 1.0, V[c] = -0.5, W[c] = 0.25; }},
      {"linear", [](int c) {
         U[c] = 0.3 + 0.1 * Cxcenter[c] + 0.2 * Cycenter[c];
         V[c] = -0.2 + 0.05 * Cycenter[c] - 0.1 * Czcenter[c];
         W[c] = 0.1 + 0.2 * Czcenter[c] + 0.03 * Cxcenter[c];
       }},
  };
  for (const auto& [name, set] : fields) {
    SCOPED_TRACE(name);
    forCells(set);
    Fflux.fill(-1);
    computeEndFaceFluxes(1, NoSurface);
    int ends = 0;
    for (int s = 1; s <= NoSurface; ++s) {
      const bool twoCells = Fcell1[s] != 0 && Fcell2[s] != 0;
      if (twoCells && (Fcell1far[s] > 0) != (Fcell2far[s] > 0)) {
        ++ends;
        EXPECT_NEAR(Fflux[s], geometricFlux(s), 1e-9) << "surface " << s;
      } else {
        EXPECT_EQ(Fflux[s], -1) << "surface " << s;
      }
    }
    // On every line of four cells the first and the last inner surface.
    EXPECT_EQ(ends, 2 * (3 * 3 + 4 * 3 + 4 * 3));
  }
}

}  // namespace
}  // namespace quelm::test
