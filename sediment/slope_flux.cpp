// Transverse bed slope: sediment moving over a bed that slopes across the
// flow is turned down the slope, the more so the closer the bed shear is to
// the threshold of motion (theta^-0.5). F 78 chooses how the sediment loop
// adds this: by turning the velocity of the bottom cells while the side
// coefficients of the sediment equation are rebuilt, or by moving a lateral
// flux from each bottom cell's source into the neighbour it flows to.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/discretisation.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

namespace {

constexpr double BedShearPerK = 300;  // bed shear (Pa) per k of the bottom cell

// Bed shear stress (Pa) at bottom cell t; 0 where k is not positive.
double bedShear(int t) { return std::max(BedShearPerK * Ck[t], 0.0); }

// Critical shear (Pa) per metre of grain diameter with the F 11 values.
double unitCriticalShear() { return std::fabs(ShieldsCritical) * (SedDensity - 1) * kSpecificWeight; }

// F 78 = 10: the Shields parameter of the coarsest size scaled to the mean
// diameter of the active layer (at least the finest size).
double gradedShieldsScale(int b) {
  double dm = 0;
  for (int g = 1; g <= NoSizes; ++g) dm += SedDiameter[g] * BSedDistrib[1][g][b];
  return SedDiameter[1] / std::max(dm, SedDiameter[NoSizes]);
}

// Sediment of `size` that bottom cell t lets out through one side: the
// lateral mass flux `sideFlux` through the side's surface (positive towards
// +i, +j) when it leaves t, times the cell's concentration.
double lateralOutflow(double sideFlux, bool positiveLeaves, double cellConc) {
  const double out = positiveLeaves ? sideFlux : -sideFlux;
  return out > 0 ? out * cellConc : 0;
}

template <class Source>
void moveLateralFlux(int size, Source&& source) {
  const double unit = 1e-30 + SedDiameter[size] * unitCriticalShear();
  struct Side {
    const Vec1<int>& surface;
    const Vec1<int>& cell;
    bool positiveLeaves;
  };
  const Side sides[4] = {{Csurfe, Ccelle, true}, {Csurfn, Ccelln, true}, {Csurfw, Ccellw, false}, {Csurfs, Ccells, false}};
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    // Only a column whose inactive layer holds more than one grain gives.
    if (!(SedDiameter[size] < BSedDistrib[0][size][b] * BSedDistrib[0][0][b])) continue;
    const int bs = Csurfb[t];
    if (bs <= 0) continue;
    // Only the side to which the flow turns matters, not how far.
    const double side = flowSineToSlope(FvecX[bs], FvecY[bs], U[t], V[t]) < 0 ? -1 : 1;
    const double m = side * transverseSlopeFactor(bedShear(t) / unit, SlopeFluxCoef, FvecZ[bs]);
    if (m == 0) continue;
    const double lateralU = m * V[t], lateralV = -m * U[t];
    for (const Side& s : sides) {
      const int n = s.cell[t], f = s.surface[t];
      if (n <= 0 || f <= 0) continue;
      const double flux = 1000 * (Fareax[f] * lateralU + Fareay[f] * lateralV);
      const double moved = lateralOutflow(flux, s.positiveLeaves, conc[size][t]);
      source[t] -= moved;
      source[n] += moved;
    }
  }
}

}  // namespace

double flowSineToSlope(double nx, double ny, double u, double v) {
  return (nx * v - ny * u) / (std::sqrt((nx * nx + ny * ny) * (u * u + v * v)) + 1e-30);
}

double transverseSlopeFactor(double theta, double coef, double nz) {
  if (!(theta > 0)) return 0;
  const double f = coef * std::sqrt(std::max(1 - nz * nz, 0.0)) / std::sqrt(theta);
  return std::isfinite(f) ? f : 0;
}

void deflectVelocityByBedSlope() {
  if (!U_old.allocated() || !V_old.allocated()) return;  // kept only in transient runs, as the loop is
  const double unit = SedDiameter[1] * unitCriticalShear();
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    U_old[t] = U[t];
    V_old[t] = V[t];
    const int bs = Csurfb[t];
    if (bs <= 0) continue;
    double theta = bedShear(t) / unit;
    if (SlopeFluxOption == kSlopeFluxGraded) theta *= gradedShieldsScale(b);
    const double a = transverseSlopeFactor(theta, SlopeFluxCoef, FvecZ[bs]) *
                     flowSineToSlope(FvecX[bs], FvecY[bs], U[t], V[t]);
    U[t] += a * V_old[t];
    V[t] -= a * U_old[t];
  }
  computeFluxes(FirstSurface, LastSurface);
  computeCoefficientsSedimentHorizontal(FirstSurface, LastSurface);
  // The fluxes keep the deflection until the next flow solution; the
  // velocities do not.
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    U[t] = U_old[t];
    V[t] = V_old[t];
  }
}

void addTransverseSlopeFlux(int size) {
  if (size < 1 || size > NoSizes) return;
  // The source of the equation being solved: the single-equation one on the
  // one-size path, the size's own otherwise.
  if (NoSizes == 1 && FlagTSC <= kSedimentPickUp)
    moveLateralFlux(size, Csource);
  else
    moveLateralFlux(size, CsourceVar[size]);
}

}  // namespace quelm
