// Letter N with F 248 = 1: the grid as one linear-elastic body under its own
// weight. The three displacement components are solved in U, V and W as
// equations 1 to 3 of the shared equation system, the bottom cells tied to
// the fixed bed; the stresses give each cell a yield ratio and class, and
// the forces on monitoring cell 950 go to the shared log.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bed/bed.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "solver/solver.h"

namespace quelm {

double lameLambda(double e, double nu) { return e * nu / ((1 + nu) * (1 - 2 * nu)); }

double confinedOverStiffness(double nu) { return (1 - nu) * (1 - nu) / (1 - 2 * nu); }

double planeStressHorizontal(double e, double nu, double horizontalStrain, double verticalStrain) {
  return e / (1 - nu * nu) * (horizontalStrain + nu * verticalStrain);
}

double lameNormalStress(double lambda, double twiceShearModulus, double alongStrain, double acrossStrain) {
  return (lambda + twiceShearModulus) * alongStrain + lambda * acrossStrain;
}

double stressYieldRatio(double horizontal, double vertical) {
  return std::fabs((horizontal - vertical) / (horizontal + vertical + 1e-20));
}

int stressYieldClass(double ratio) {
  if (ratio > 1.1) return 2;
  if (ratio < 0.9) return 0;
  return 1;
}

namespace {

constexpr int kMonitoringCell = 950;
constexpr double kWeightDensity = 9810;  // N/m3

// Rows of Cforces written here.
enum ForceRow {
  HorizontalStress = 0,
  ShearRatio = 1,
  VerticalStress = 2,
  NetShear = 3,
  NormalRatio = 4,
  Shear = 5,
  NormalTerm = 6,
};

// The coefficient forms F 259 has; any other value is assembled as form 9
// and keeps its own stress formulas.
int coefficientForm(int form) { return form == kElasticHalfModulus || form == kElasticShearModulus ? form : kElasticStiffness; }

double quotient(double a, double b) { return b != 0 ? a / b : 0.0; }

Vec1<double>& displacement(int component) { return component == 1 ? U : component == 2 ? V : W; }
Vec1<double>& previousDisplacement(int component) { return component == 1 ? U_old : component == 2 ? V_old : W_old; }

double topArea(int c) { return Csurft[c] > 0 ? Fareaz[Csurft[c]] : 0.0; }

bool transient() { return TimeStep > 1e-8 && U_old.allocated(); }

void clearDisplacements() {
  for (int c = 0; c <= NoCells; ++c) {
    U[c] = V[c] = W[c] = 0;
    for (int row : {HorizontalStress, ShearRatio, VerticalStress}) Cforces[row][c] = 0;
    if (transient()) U_old[c] = V_old[c] = W_old[c] = 0;
  }
}

// Flux of the top surface of the cells without a cell above, from their own
// displacements (read by coefficient form 2 only).
void displacementFluxes() {
  computeFluxes(1, NoSurface);
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const int s = Csurft[c];
    if (s > 0) Fflux[s] = 1000 * (W[c] * Fareaz[s] + U[c] * Fareax[s]);
  }
}

// The bed holds the bottom cells: their bottom face is as stiff as an inner
// face of the form, over the distance from the cell centre to the bed.
double bedTie(int component, int c) {
  const int s = Csurfb[c];
  if (s <= 0 || !(Ckdist[c] > 0)) return 0;
  // A stiffness through the bed face: its own area.
  return elasticStiffness(component == 3, FSets.ElasticModulus, FSets.PoissonRatio, Fareas[s], Ckdist[c]);
}

void assembleDisplacement(int component) {
  // Forms other than 2, 5 and 9 take the coefficients of form 9; the Lame
  // form's vertical ones are as stiff as its vertical stress.
  computeCoefficientsScalar(component, 1, NoSurface, coefficientForm(FSets.ElasticForm), ShearModulus2);
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] == 0) Cat[c] = 0;
    if (Ccelle[c] == 0) Cae[c] = 0;
    if (Ccellw[c] == 0) Caw[c] = 0;
    if (Ccellb[c] == 0) Cab[c] = bedTie(component, c);
    if (FSets.ElasticForm == kElasticLame && component == 3) {
      Cat[c] *= confinedOverStiffness(FSets.PoissonRatio);
      Cab[c] *= confinedOverStiffness(FSets.PoissonRatio);
    }
    Cap[c] = Cab[c] + Cat[c] + Cas[c] + Can[c] + Cae[c] + Caw[c];
    if (Cap[c] <= 1e-5) Cap[c] = 1e-5;
  }
}

// The load: the weight for W; for U and V the horizontal pull of the
// vertical stress of the previous iteration.
void loadDisplacement(int component) {
  const double nu = FSets.PoissonRatio;
  const Row<double> vertical = Cforces[VerticalStress];
  for (int c = 1; c <= NoCells; ++c) {
    if (component == 3) {
      Csource[c] = -kWeightDensity * Cvol[c];
      continue;
    }
    const double spacing = component == 2 ? Cjdist[c] : Cidist[c];
    Csource[c] = computeGradientArea(vertical, component, c) * nu * quotient(Ckdist[c], spacing) +
                 computeGradientCurvilinear(vertical, component, c) * 2 * topArea(c) * (1 + nu) / (1 - nu * nu);
  }
}

// One-sided at the top and the bottom of a column, centred between.
double verticalShear(int c, bool net) {
  const int t = Ccellt[c], b = Ccellb[c];
  const double az = topArea(c);
  if (t == 0) return quotient(-Cab[c] * (U[b] - U[c]), az);
  if (b == 0) return quotient(Cat[c] * (U[t] - U[c]), az);
  const double up = Cat[c] * (U[t] - U[c]), down = Cab[c] * (U[b] - U[c]);
  return quotient((net ? up + down : up - down) * 0.5, az);
}

void writeMonitoringReport(int c) {
  const double sideArea = Fareax[Csurfw[c]] + Fareax[Csurfe[c]];
  if (!appendToFile("rezizo", "Forces cell %d (Newton): %lf %lf %lf %lf %lf\n", c,
                    Cforces[Shear][c] * sideArea * 0.5, Cforces[NormalTerm][c] * topArea(c),
                    Cforces[NetShear][c] * topArea(c), Csource[c], Ckdist[c]) ||
      !appendToFile("rezizo", "Stresses cell %d (Pa): %lf %lf %lf %lf\n", c, Cforces[Shear][c],
                    Cforces[NormalTerm][c], Cforces[NetShear][c], Cforces[VerticalStress][c])) {
    const int error = errno;
    std::snprintf(StatusText2, sizeof StatusText2, "cannot open file 'rezizo' ");
    stopRun(-3, "Error: cannot open file 'rezizo' for the forces of cell %d (%s)\n", c, std::strerror(error));
  }
}

// The shear and normal terms of the x displacement, form 9 only.
void forceTerms() {
  for (int c = 1; c <= NoCells; ++c) {
    const int w = Ccellw[c], e = Ccelle[c];
    const double sides = Fareax[Csurfw[c]] + Fareax[Csurfe[c]];
    Cforces[NormalTerm][c] = quotient(2 * (Caw[c] * (U[w] - U[c]) + Cae[c] * (U[e] - U[c])), sides);
    Cforces[NetShear][c] = verticalShear(c, true);
    Cforces[Shear][c] = verticalShear(c, false);
    if (c == kMonitoringCell) writeMonitoringReport(c);
  }
}

void solveDisplacement(int component) {
  Equation = component;
  Cf = viewOf(displacement(component));
  Cf_old = viewOf(previousDisplacement(component));
  assembleDisplacement(component);
  loadDisplacement(component);
  solveEquation();
  if (transient()) {
    Vec1<double>& now = displacement(component);
    Vec1<double>& before = previousDisplacement(component);
    for (int c = 1; c <= NoCells; ++c) before[c] = now[c];
  }
  if (FSets.ElasticForm == kElasticStiffness && component == 1) forceTerms();
}

// The vertical gradient of W in a bottom cell, which the bed holds at 0:
// from the bed to the face above the cell (to the centre in a column of one
// cell). Elsewhere the gradient of the cell's neighbours.
double bedHeldGradientW(int c) {
  const int t = Ccellt[c];
  if (t == 0) return quotient(W[c], Ckdist[c]);
  const double face = W[c] + (W[t] - W[c]) * quotient(Ckdist[c], Ckdist[c] + Ckdist[t]);
  return quotient(face, 2 * Ckdist[c]);
}
double verticalGradientW(int c) {
  return Ccellb[c] == 0 ? bedHeldGradientW(c) : computeGradientVolume(W, 3, c);
}
double verticalDifferenceW(int c) {
  return Ccellb[c] == 0 ? bedHeldGradientW(c) * Cvol[c] : computeGradientArea(W, 3, c);
}

void computeStresses() {
  const double e = FSets.ElasticModulus, nu = FSets.PoissonRatio;
  const double lambda = FSets.ElasticForm == kElasticLame ? lameLambda(e, nu) : 0.0, s = ShearModulus2;
  Vec1<double>& u = U;
  for (int c = 1; c <= NoCells; ++c) {
    double& horizontal = Cforces[HorizontalStress][c];
    double& vertical = Cforces[VerticalStress][c];
    if (FSets.ElasticForm == kElasticStiffness) {
      horizontal = planeStressHorizontal(e, nu, computeGradientVolume(u, 1, c), verticalGradientW(c));
      vertical = e / (1 - nu * nu) * verticalGradientW(c);
      Cforces[NormalRatio][c] = quotient(Cforces[NormalTerm][c], vertical);
      Cforces[ShearRatio][c] = quotient(Cforces[Shear][c], vertical);
    } else if (FSets.ElasticForm == kElasticLame) {
      const double gu = computeGradientArea(u, 1, c), gw = verticalDifferenceW(c);
      horizontal = quotient(lameNormalStress(lambda, s, gu, gw), Cvol[c]);
      vertical = quotient(lameNormalStress(lambda, s, gw, gu), Cvol[c]);
    } else {
      horizontal = quotient(s * computeGradientArea(u, 1, c), Cvol[c]);
      vertical = quotient(s * verticalDifferenceW(c), Cvol[c]);
    }
  }
}

void classifyCells() {
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    forEachCellFrom(c, Ccellb, [](int m) {
      Cyield[m] = stressYieldRatio(Cforces[HorizontalStress][m], Cforces[VerticalStress][m]);
      Cyieldcount[m] = stressYieldClass(Cyield[m]);
    });
  }
}

// The height of the body: from its lowest cell bottom to its highest cell
// top.
double bodyHeight() {
  double low = 0, high = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const double bottom = Czcenter[c] - Ckdist[c], top = Czcenter[c] + Ckdist[c];
    low = c == 1 ? bottom : std::min(low, bottom);
    high = c == 1 ? top : std::max(high, top);
  }
  return high - low;
}

// A displacement that is not finite, or larger than the body is high, is
// no small-strain answer: the iterations have diverged, and the run ends
// rather than hand such stresses to the output.
void stopIfDiverged(int it, double height) {
  double largest = 0;
  int at = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const double d = std::max({std::fabs(U[c]), std::fabs(V[c]), std::fabs(W[c])});
    if (!std::isfinite(d)) {
      largest = d, at = c;
      break;
    }
    if (d > largest) largest = d, at = c;
  }
  if (std::isfinite(largest) && largest <= height) return;
  stopRun(-1,
          "Error for letter N: the displacements diverged at iteration %d: %g m at cell %d, where the body is %g m "
          "high. F 259 %d%s; F 259 9 (the stiffness form) converges for every Poisson ratio below 0.5\n",
          it + 1, largest, at, height, FSets.ElasticForm,
          FSets.ElasticForm == kElasticLame
              ? " feeds the Lame constant of the horizontal stretch back into the vertical stress that loads the "
                "horizontal displacements, which a Poisson ratio near 0.5 (F 247) makes grow each iteration"
              : "");
}

}  // namespace

void computeForces() {
  if (FSets.ElasticForm == kElasticHalfModulus)
    stopRun(1,
            "Error for letter N: F 259 2 builds the displacement coefficients from the stress flux through the top "
            "surfaces, which a body starting at rest does not have, so its equations have no stiffness and the "
            "displacements no bound; use F 259 9 (stiffness) or 5 (shear modulus)\n");
  if (FSets.ElasticForm == kElasticLame && !(FSets.PoissonRatio < 0.5))
    stopRun(1, "Error for letter N: F 259 4 needs a Poisson ratio below 0.5 (F 247 gives %g)\n", FSets.PoissonRatio);
  if (!Cforces.allocated() || !Cyield.allocated())
    stopRun(1, "Error for letter N: the stress arrays are not allocated (F 248 1 must be given before the grid)\n");
  ShearModulus2 = FSets.ElasticModulus / (1 + FSets.PoissonRatio);
  FirstCell = 1, LastCell = NoCells;
  FirstSurface = 1, LastSurface = NoSurface;
  Cvol[0] = 0;
  if (NoBedCells == 0) updateGridIndexes();
  clearDisplacements();
  const double height = bodyHeight();
  for (int it = 0; it < KSets.iterGlobalMax; ++it) {
    displacementFluxes();
    for (int component = 3; component >= 1; --component) solveDisplacement(component);
    stopIfDiverged(it, height);
    computeStresses();
    classifyCells();
    std::snprintf(StatusText2, sizeof StatusText2, "Iter %d", it);
  }
}

}  // namespace quelm
