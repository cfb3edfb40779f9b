// Second-order convection: the second-order coefficients, the limited
// deferred correction, and the coefficient variants of the k and the
// elastic displacement equations.
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "common/scoped.h"
#include "flow/discretisation/discretisation.h"
#include "flow/discretisation/sources.h"
#include "flow/flux_grid.h"
#include "model/cell_arrays.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// A line of cells along axis 0 (i), 1 (j) or 2 (k).
struct Axis {
  const char* name;
  int index;
  Vec1<int>*low, *high;           // neighbours
  Vec1<int>*lowSurf, *highSurf;   // surfaces
  Vec1<double>*lowSlot, *lowSecond, *highSlot, *highSecond;
  Vec1<double>* centre;
};

const Axis kAxes[] = {
    {"i", 0, &Ccellw, &Ccelle, &Csurfw, &Csurfe, &Caw, &Caww, &Cae, &Caee, &Cxcenter},
    {"j", 1, &Ccells, &Ccelln, &Csurfs, &Csurfn, &Cas, &Cass, &Can, &Cann, &Cycenter},
    {"k", 2, &Ccellb, &Ccellt, &Csurfb, &Csurft, &Cab, &Cabb, &Cat, &Catt, &Czcenter},
};

class HigherOrder : public FlowGrid {
 protected:
  // n cells of length h along the axis; diffusion next to nothing, so that
  // the coefficients carry convection alone.
  void buildLine(const Axis& a, int n, double h = 1) {
    BoxBlock b{.nI = a.index == 0 ? n : 1, .nJ = a.index == 1 ? n : 1, .nK = a.index == 2 ? n : 1};
    (a.index == 0 ? b.dx : a.index == 1 ? b.dy : b.dz) = h;
    build(b);
    allocateSecondNeighbours();
    Fflux.fill(0);
    Csource.fill(0);
    FSets.MinGamma = 1e-14;
    forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0; });
  }

  int along(const Axis& a, int m) const {
    return a.index == 0 ? cell(m) : a.index == 1 ? cell(0, m) : cell(0, 0, m);
  }

  // The same flux f through every surface of the line, the two ends included.
  void uniformFlux(const Axis& a, int n, double f) {
    for (int m = 0; m < n; ++m) Fflux[(*a.lowSurf)[along(a, m)]] = Fflux[(*a.highSurf)[along(a, m)]] = f;
  }

  // The net convective outflow of cell c that the coefficients and the
  // source of the current equation give for the values phi.
  static double transport(int c, const Vec1<double>& phi) {
    double t = -Csource[c];
    for (const Axis& a : kAxes) {
      const int lo = (*a.low)[c], hi = (*a.high)[c];
      if (lo > 0) t += (*a.lowSlot)[c] * (phi[c] - phi[lo]);
      if (hi > 0) t += (*a.highSlot)[c] * (phi[c] - phi[hi]);
      if (lo > 0 && (*a.low)[lo] > 0) t += (*a.lowSecond)[c] * (phi[c] - phi[(*a.low)[lo]]);
      if (hi > 0 && (*a.high)[hi] > 0) t += (*a.highSecond)[c] * (phi[c] - phi[(*a.high)[hi]]);
    }
    return t;
  }

  // Coefficients and correction of K 6 value `scheme` for U.
  static void discretise(int scheme) {
    Equation = 1;
    SchemeFlag[1] = scheme;
    Csource.fill(0);
    for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->fill(0);
    if (scheme == 1) {
      computeCoefficientsSecondOrder(1, NoSurface);
      return;
    }
    computeCoefficients(1, NoSurface);
    if (scheme > 9) addHigherOrderCorrection(1, NoSurface);
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }
};

// Uniform flow along a line: the downstream cell takes 1.5 F + D towards the
// upstream cell plus 0.5 F from the flux leaving it on its far side, and
// -0.5 F towards the cell beyond; the second cell of the line, whose
// upstream neighbour has no cell beyond, takes F + D + 0.5 F; the first cell
// has a boundary surface upstream and gets 0 there.
TEST_F(HigherOrder, SecondOrderCoefficientsOfUniformFlow) {
  const double f = 4, d = 0.5;
  for (const Axis& a : kAxes) {
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(std::string("axis ") + a.name + (sign > 0 ? ", flow up the line" : ", flow down the line"));
      buildLine(a, 5);
      forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });  // D = 0.5 on the unit cubes
      uniformFlux(a, 5, sign * f);
      SchemeFlag[1] = 1;
      computeCoefficientsSecondOrder(1, NoSurface);
      // Cells counted from the upstream end, and their slots towards it.
      auto cellFromUp = [&](int m) { return along(a, sign > 0 ? m : 4 - m); };
      Vec1<double>& up = sign > 0 ? *a.lowSlot : *a.highSlot;
      Vec1<double>& upSecond = sign > 0 ? *a.lowSecond : *a.highSecond;
      Vec1<double>& down = sign > 0 ? *a.highSlot : *a.lowSlot;
      EXPECT_EQ(up[cellFromUp(0)], 0);
      EXPECT_DOUBLE_EQ(up[cellFromUp(1)], f + d + 0.5 * f);
      EXPECT_EQ(upSecond[cellFromUp(1)], 0);
      for (int m = 2; m <= 4; ++m) {
        EXPECT_DOUBLE_EQ(up[cellFromUp(m)], 1.5 * f + d + 0.5 * f) << "cell " << m << " from upstream";
        EXPECT_DOUBLE_EQ(upSecond[cellFromUp(m)], -0.5 * f) << "cell " << m << " from upstream";
      }
      // Nothing enters from downstream: diffusion only, and 0 at the end.
      EXPECT_DOUBLE_EQ(down[cellFromUp(2)], d);
      EXPECT_EQ(down[cellFromUp(4)], 0);
    }
  }
}

// An inner surface whose first cell is not on its w, s or b side ends the
// process with -77, one whose second cell is not on its e, n or t side with
// -78; each after a log line naming the surface, the cell and the side code.
TEST_F(HigherOrder, SideCodesOutOfOrderEndTheRunAfterALogLine) {
  struct Case {
    bool first;
    int side, code;
  };
  for (const Case& k : {Case{true, 4, -77}, Case{false, 6, -78}}) {
    SCOPED_TRACE("code " + std::to_string(k.code) + ", side " + std::to_string(k.side));
    buildLine(kAxes[0], 3);
    const int s = between(cell(1), cell(2));
    (k.first ? Ftype1 : Ftype2)[s] = k.side;
    SchemeFlag[1] = 1;
    EXPECT_EXIT(computeCoefficientsSecondOrder(1, NoSurface), ::testing::ExitedWithCode(k.code & 0xff), "");
    char line[120];
    std::snprintf(line, sizeof line, "surface %d, cell %d, side code %d", s, k.first ? cell(1) : cell(2), k.side);
    EXPECT_NE(log().find(line), std::string::npos) << log();
    // The general routine takes the surface.
    computeCoefficients(1, NoSurface);
  }
}

// The thread parts of the second-order and the k coefficients set every
// slot as the serial call does.
TEST_F(HigherOrder, ThreadPartsEqualSerial) {
  build({.nI = 3, .nJ = 3, .nK = 3, .dx = 2, .dz = 0.5});
  allocateSecondNeighbours();
  forCells([](int c) { Cgamma[c] = 0.01 * c, CgammaVert[c] = 0.002 * (30 - c); });
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0.3 * ((s * 37) % 11 - 5);
  Vec1<double>* const slots[] = {&Cae, &Caw, &Can, &Cas, &Cat, &Cab, &Caee, &Caww, &Cann, &Cass, &Catt, &Cabb};
  auto snapshot = [&slots] {
    std::vector<std::vector<double>> v;
    for (Vec1<double>* a : slots) v.emplace_back(a->data(), a->data() + NoCells + 1);
    return v;
  };
  using Pair = std::pair<std::function<void()>, std::function<void()>>;
  const Pair routines[] = {
      {[] { computeCoefficientsSecondOrder(1, NoSurface); }, [] { computeCoefficientsSecondOrderInParts(1, NoSurface); }},
      {[] { coefficient1(1, NoSurface); }, [] { coefficient1InParts(1, NoSurface); }},
  };
  SchemeFlag[1] = 1;
  ScopedValue<int> threads(FSets.NoThreads, 3);
  for (const Pair& r : routines) {
    for (Vec1<double>* a : slots) a->fill(0);
    r.first();
    const auto serial = snapshot();
    for (Vec1<double>* a : slots) a->fill(0);
    r.second();
    EXPECT_EQ(snapshot(), serial);
  }
}

// The deferred correction moves F times the difference between the limited
// face value and the upstream value from Csource of the upstream cell of a
// surface to the downstream cell. The line has four cells; the surface
// between the middle two carries the flux.
TEST_F(HigherOrder, CorrectionOfOneSurface) {
  struct Case {
    const char* name;
    int scheme;
    double u[4], flux;
    double moved;  // taken from the upstream cell, given to the downstream cell
  };
  const double quick = 10 * 0.5 * 2 * (0.75 * -0.5 + 0.25);
  const Case cases[] = {
      {"linear, second-order upwind", 17, {0, 1, 2, 9}, 10, 5},
      {"linear, flow the other way", 17, {9, 2, 1, 0}, -10, 5},
      {"linear, no correction with 18", 18, {0, 1, 2, 9}, 10, 0},
      {"linear, K 6 above 18 as 18", 50, {0, 1, 2, 9}, 10, 0},
      {"zero flux", 17, {0, 1, 2, 9}, 0, 0},
      {"maximum, QUICK", 10, {0, 2, 1, 9}, 10, quick},
      {"maximum, SMART", 12, {0, 2, 1, 9}, 10, 0},
      {"maximum, HQUICK", 13, {0, 2, 1, 9}, 10, 0},
      {"maximum, van Leer", 14, {0, 2, 1, 9}, 10, 0},
      {"maximum, superbee", 15, {0, 2, 1, 9}, 10, 0},
      {"maximum, minmod", 16, {0, 2, 1, 9}, 10, 0},
      {"maximum, second-order upwind", 17, {0, 2, 1, 9}, 10, 10},
      {"minimum the other way, minmod", 16, {9, 1, -2, 0}, -10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    buildLine(kAxes[0], 4);
    for (int m = 0; m < 4; ++m) U[cell(m)] = k.u[m];
    Fflux[between(cell(1), cell(2))] = k.flux;
    // Flow out of the first cell, which has no cell beyond it: no correction.
    if (k.flux > 0) Fflux[between(cell(0), cell(1))] = k.flux;
    Equation = 1;
    SchemeFlag[1] = k.scheme;
    addHigherOrderCorrection(1, NoSurface);
    const int up = k.flux >= 0 ? cell(1) : cell(2), down = k.flux >= 0 ? cell(2) : cell(1);
    EXPECT_DOUBLE_EQ(Csource[up], -k.moved);
    EXPECT_DOUBLE_EQ(Csource[down], k.moved);
    EXPECT_EQ(Csource[cell(0)], 0);
    EXPECT_EQ(Csource[cell(3)], 0);
  }
  // The pressure correction and the water-quality equations take none.
  for (int equation : {4, 7}) {
    Equation = equation;
    SchemeFlag[equation] = 17;
    addHigherOrderCorrection(1, NoSurface);
    EXPECT_EQ(Csource[cell(1)], 0);
  }
}

// K 6 values above 18 have no limiter: logged once per equation.
TEST_F(HigherOrder, SchemesAbove18AreLoggedOnce) {
  buildLine(kAxes[0], 3);
  U[cell(1)] = 1, U[cell(2)] = 2;
  Fflux[between(cell(1), cell(2))] = 10;
  Equation = 2;
  SchemeFlag[2] = 77;
  addHigherOrderCorrection(1, NoSurface);
  addHigherOrderCorrection(1, NoSurface);
  const std::string text = "K 6 value 77 of equation 2 has no limiter";
  const std::string l = log();
  EXPECT_NE(l.find(text), std::string::npos) << l;
  EXPECT_EQ(l.find(text), l.rfind(text));
}

// Limiter values where the schemes part: the caps of SMART and superbee,
// and the constants of the third-order scheme.
TEST_F(HigherOrder, LimiterValues) {
  struct Case {
    int scheme;
    double r, psi;
  };
  const Case cases[] = {{10, 2, 1.75},        {11, 2, (1.3333 * 2 + 0.666667) * 0.5}, {12, 2, 1.75},  {12, 10, 4},
                        {12, 0.1, 0.2},       {13, 2, 1.6},                           {14, 2, 4.0 / 3}, {15, 2, 2},
                        {15, 0.25, 0.5},      {16, 2, 1},                             {16, 0.25, 0.25}, {17, -3, 1},
                        {18, 2, 0},           {50, 2, 0}};
  for (const Case& k : cases)
    EXPECT_DOUBLE_EQ(higherOrderLimiter(k.scheme, k.r), k.psi) << "K 6 " << k.scheme << ", r " << k.r;
}

// Grid convergence: along a uniform flux, the net transport that the
// coefficients and the correction give for a smooth profile, per unit
// length of the cell, approaches the exact one at the rate of the scheme:
// first order for upwind (K 6 0 and 18), second order or better for the
// second-order coefficients (1), QUICK (10) and second-order upwind (17).
TEST_F(HigherOrder, GridConvergenceOfTheNetTransport) {
  struct Case {
    int scheme;
    bool checked;            // the limited schemes are only printed
    double lowest = 0, highest = 0;  // limits of the observed orders
  };
  const Case cases[] = {{0, true, 0.8, 1.2},  {18, true, 0.8, 1.2}, {1, true, 1.8, 10}, {10, true, 1.8, 10},
                        {17, true, 1.8, 10},  {11, false},          {12, false},        {13, false},
                        {14, false},          {15, false},          {16, false}};
  auto profile = [](double x) { return std::exp(2 * x); };
  const double length = 1, f = 10;
  const int sizes[3] = {16, 32, 64};
  for (const Axis& a : {kAxes[0], kAxes[2]}) {
    for (double sign : {1.0, -1.0}) {
      // errors[case][grid]
      std::vector<std::vector<double>> errors(std::size(cases));
      for (int n : sizes) {
        const double h = length / n;
        buildLine(a, n, h);
        uniformFlux(a, n, sign * f);
        for (int m = 0; m < n; ++m) U[along(a, m)] = profile((*a.centre)[along(a, m)]);
        for (size_t i = 0; i < std::size(cases); ++i) {
          discretise(cases[i].scheme);
          // Mean error over the middle half of the line, the same stretch on
          // every grid and away from the ends, where the stencils are cut.
          double sum = 0;
          int cells = 0;
          for (int m = n / 4; m < 3 * n / 4; ++m) {
            const int c = along(a, m);
            const double x = (*a.centre)[c];
            const double exact = sign * f * (profile(x + 0.5 * h) - profile(x - 0.5 * h));
            sum += std::fabs(transport(c, U) - exact) / h;
            ++cells;
          }
          errors[i].push_back(sum / cells);
        }
      }
      for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const std::vector<double>& e = errors[i];
        SCOPED_TRACE("K 6 " + std::to_string(k.scheme) + ", axis " + a.name + (sign > 0 ? ", +" : ", -"));
        const double order1 = std::log2(e[0] / e[1]), order2 = std::log2(e[1] / e[2]);
        std::printf("K 6 %2d axis %s flux %+g: errors %.3e %.3e %.3e, observed orders %.2f %.2f\n", k.scheme, a.name,
                    sign * f, e[0], e[1], e[2], order1, order2);
        if (!k.checked) continue;
        EXPECT_GE(std::min(order1, order2), k.lowest);
        EXPECT_LE(std::max(order1, order2), k.highest);
      }
    }
  }
}

// The k coefficients: power-law convection into the cell that the flux
// enters; with damping on, the face diffusivity stays at least MinGamma.
// An unexpected side code is reported in the shared log and skipped.
TEST_F(HigherOrder, KCoefficients) {
  build({.nI = 2, .nK = 2});
  forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });
  const int vertical = between(cell(0), cell(0, 0, 1)), side = between(cell(0), cell(1));
  Fflux.fill(0);
  Fflux[side] = 2;
  Equation = 5;
  ScopedValue<double> tinyFactor(FSets.DiffFactorVert, 1e-9);
  coefficient1(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cat[cell(0)], 0.5 * 1e-9);
  EXPECT_DOUBLE_EQ(Cae[cell(0)], 0.5);
  EXPECT_DOUBLE_EQ(Caw[cell(1)], 0.5 + 2);
  EXPECT_EQ(Caw[cell(0)], 0);  // boundary surface
  {
    ScopedValue<int> dens(FSets.TurbDensFlag, 1);
    ScopedValue<double> buoyancy(FSets.BuoyancyFactor, 1);
    coefficient1(1, NoSurface);
    EXPECT_DOUBLE_EQ(Cat[cell(0)], Fareas[vertical] * FSets.MinGamma / (Fdist1[vertical] + Fdist2[vertical] + 1e-20));
  }
  Cae[cell(0)] = 7;
  Ftype1[side] = 4;
  coefficient1(1, NoSurface);
  EXPECT_EQ(Cae[cell(0)], 7);
  EXPECT_DOUBLE_EQ(Caw[cell(1)], 0.5 + 2);
  char line[100];
  std::snprintf(line, sizeof line, "Error in coefficient1 computation, surface %d, cell %d, type 4", side, cell(0));
  EXPECT_NE(dir_.read("rezizo").find(line), std::string::npos);
}

// The stiffness of the elastic displacement equations (form 9): normal
// stiffness E / (1 - nu^2) across the surfaces normal to the direction,
// shear stiffness E / (nu + 2) along the others, over the centre distance;
// every boundary slot 0, at the bed and the top as well.
TEST_F(HigherOrder, ElasticStiffness) {
  build({.nI = 2, .nK = 2, .dx = 2});
  const int side = between(cell(0), cell(1)), vertical = between(cell(0), cell(0, 0, 1));
  const double e = FSets.ElasticModulus, normal = e / 0.84, shear = e / 2.4;
  for (int direction : {1, 3}) {
    SCOPED_TRACE("direction " + std::to_string(direction));
    forCells([](int c) { Cab[c] = Cat[c] = Caw[c] = 99; });
    computeCoefficientsScalar(direction, 1, NoSurface, 9, 0.0);
    const double sideValue = Fareas[side] * (direction == 3 ? shear : normal) / (Fdist1[side] + Fdist2[side]);
    const double vertValue =
        Fareas[vertical] * (direction == 3 ? normal : shear) / (Fdist1[vertical] + Fdist2[vertical]);
    EXPECT_DOUBLE_EQ(Cae[cell(0)], sideValue);
    EXPECT_DOUBLE_EQ(Caw[cell(1)], sideValue);
    EXPECT_DOUBLE_EQ(Cat[cell(0)], vertValue);
    EXPECT_DOUBLE_EQ(Cab[cell(0, 0, 1)], vertValue);
    forCells([](int c) {
      if (Ccellb[c] == 0) {
        EXPECT_EQ(Cab[c], 0) << "cell " << c;
      }
      if (Ccellt[c] == 0) {
        EXPECT_EQ(Cat[c], 0) << "cell " << c;
      }
      if (Ccellw[c] == 0) {
        EXPECT_EQ(Caw[c], 0) << "cell " << c;
      }
    });
  }
  Cae[cell(0)] = 5;
  computeCoefficientsScalar(1, 1, NoSurface, 4, 0.0);
  EXPECT_EQ(Cae[cell(0)], 5);
}

}  // namespace
}  // namespace quelm::test
