// Transverse bed slope: sediment moving over a bed that slopes across the
// flow is turned down the slope, the more so the closer the bed shear is to
// the threshold of motion (theta^-0.5). F 78 chooses how the sediment loop
// adds this: by turning the velocity of the bottom cells while the side
// coefficients of the sediment equation are rebuilt, or by moving a lateral
// flux from each bottom cell's source into the neighbour it flows to.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "flow/discretisation/discretisation.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

namespace {

constexpr double BedShearPerK = 300;  // bed shear (Pa) per k of the bottom cell

// Bed shear stress (Pa) at bottom cell t; 0 where k is not positive.
double bedShear(int t) { return std::max(BedShearPerK * bedLayerK(t), 0.0); }

// Critical shear (Pa) per metre of grain diameter with the F 11 values.
double unitCriticalShear() { return std::fabs(FSets.ShieldsCritical) * (FSets.SedDensity - 1) * kSpecificWeight; }

// F 78 = 10: the Shields parameter of the coarsest size scaled to the mean
// diameter of the active layer (at least the finest size).
double gradedShieldsScale(int b) {
  double dm = 0;
  for (int g = 1; g <= GSets.NoSizes; ++g) dm += SSets.SedDiameter[g] * BSedDistrib[1][g][b];
  return SSets.SedDiameter[1] / std::max(dm, SSets.SedDiameter[GSets.NoSizes]);
}

// Sediment of `size` that bottom cell t lets out through one side: the
// lateral mass flux `sideFlux` through the side's surface (positive towards
// +i, +j) when it leaves t, times the cell's concentration.
double lateralOutflow(double sideFlux, bool positiveLeaves, double cellConc) {
  const double out = positiveLeaves ? sideFlux : -sideFlux;
  return out > 0 ? out * cellConc : 0;
}

// The bottom cell of the column of cell n, where sand moved into n lands:
// it rolls down the slope along the bed. 0 outside the computed bed cells
// or over a dry column.
int landingCell(int n) {
  const int b = Cbed[n];
  if (b < FirstBedCell || b > LastBedCell) return 0;
  return Bcellt[b];
}

// Moves the lateral outflow of every bottom cell from its source into the
// source of the bottom cell beside it. What leaves one cell arrives in the
// other, and a cell gives at most what its source holds, so the sum of the
// sources is kept and none turns negative.
template <class Source>
void moveLateralFlux(int size, Source&& source) {
  const double unit = 1e-30 + SSets.SedDiameter[size] * unitCriticalShear();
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
    if (!(SSets.SedDiameter[size] < BSedDistrib[0][size][b] * BSedDistrib[0][0][b])) continue;
    const int bs = Csurfb[t];
    if (bs <= 0) continue;
    // Only the side to which the flow turns matters, not how far.
    const double side = flowSineToSlope(FvecX[bs], FvecY[bs], U[t], V[t]) < 0 ? -1 : 1;
    const double m = side * transverseSlopeFactor(bedShear(t) / unit, FSets.SlopeFluxCoef, FvecZ[bs]);
    if (m == 0) continue;
    const double lateralU = m * V[t], lateralV = -m * U[t];
    double out[4] = {};
    int to[4] = {};
    double total = 0;
    for (int k = 0; k < 4; ++k) {
      const Side& s = sides[k];
      const int n = s.cell[t], f = s.surface[t];
      if (n <= 0 || f <= 0) continue;
      to[k] = landingCell(n);
      if (to[k] <= 0 || to[k] == t) continue;
      const double flux = 1000 * (Fareax[f] * lateralU + Fareay[f] * lateralV);
      out[k] = lateralOutflow(flux, s.positiveLeaves, conc[size][t]);
      total += out[k];
    }
    if (!(total > 0)) continue;
    const double scale = total > source[t] ? std::max(source[t], 0.0) / total : 1.0;
    for (int k = 0; k < 4; ++k) {
      if (out[k] <= 0) continue;
      const double moved = out[k] * scale;
      source[t] -= moved;
      source[to[k]] += moved;
    }
  }
}

// Surface type of a cell's top side: the bed and top surfaces of the
// columns, whose sediment coefficients the deflection leaves as they are.
constexpr int kTopSide = 6;

// Marks (index = cell) the cells behind the surfaces of the outflow groups.
// The outflow books what such a cell lets out by the water its other sides
// bring in, so the deflection leaves their sides as the flow has them.
std::vector<char> outflowBoundaryCells() {
  std::vector<char> marked(static_cast<size_t>(NoCells) + 1, 0);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind == 1 || group.surfaceCount < 1) continue;
    const int n = std::min<int>(group.surfaceCount, static_cast<int>(group.surfaceList.size()));
    for (int k = 0; k < n; ++k) {
      const int s = group.surfaceList[k];
      if (!isSurface(s)) continue;
      const int cell = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
      if (isCell(cell)) marked[cell] = 1;
    }
  }
  return marked;
}

// Net water outflow (kg/s) that the velocity deflection of the step adds to
// each cell (index = cell); empty when the step deflects nothing.
std::vector<double> deflectionOutflow;

}  // namespace

double flowSineToSlope(double nx, double ny, double u, double v) {
  return (nx * v - ny * u) / (std::sqrt((nx * nx + ny * ny) * (u * u + v * v)) + 1e-30);
}

double transverseSlopeFactor(double theta, double coef, double nz) {
  if (!(theta > 0)) return 0;
  const double f = coef * std::sqrt(std::max(1 - nz * nz, 0.0)) / std::sqrt(theta);
  return std::isfinite(f) ? f : 0;
}

// The deflection turns the velocity of the bottom cells and adds, to the
// fluxes of the flow solution, the change that the turned velocities make
// in the fluxes of the inner side surfaces (those whose coefficients it
// rebuilds) away from the outflow boundary. Only that change, so that a bed
// without a slope keeps the flow's fluxes. The change is not free of
// divergence (the bottom cells pass water sideways and nothing returns it),
// so each cell's net outflow of it is kept for the centre coefficient of
// the sediment equation, which then carries out of a cell exactly the sand
// that the next cell receives.
void deflectVelocityByBedSlope() {
  deflectionOutflow.clear();
  if (!U_old.allocated() || !V_old.allocated()) return;  // kept only in transient runs, as the loop is
  const double unit = SSets.SedDiameter[1] * unitCriticalShear();
  // Surfaces 0..NoSurface + 1 (the spare past the end included).
  const size_t surfaces = std::min(Fflux.size(), static_cast<size_t>(NoSurface) + 2);
  const std::vector<double> solved(Fflux.data(), Fflux.data() + surfaces);
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    U_old[t] = U[t];
    V_old[t] = V[t];
    const int bs = Csurfb[t];
    if (bs <= 0) continue;
    double theta = bedShear(t) / unit;
    if (FSets.SlopeFluxOption == kSlopeFluxGraded) theta *= gradedShieldsScale(b);
    const double a = transverseSlopeFactor(theta, FSets.SlopeFluxCoef, FvecZ[bs]) *
                     flowSineToSlope(FvecX[bs], FvecY[bs], U[t], V[t]);
    U[t] += a * V_old[t];
    V[t] -= a * U_old[t];
  }
  computeFluxes(FirstSurface, LastSurface);
  const std::vector<double> deflected(Fflux.data(), Fflux.data() + surfaces);
  // The velocities do not keep the deflection; the fluxes keep it until the
  // next flow solution.
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    U[t] = U_old[t];
    V[t] = V_old[t];
  }
  computeFluxes(FirstSurface, LastSurface);
  const std::vector<char> outflowing = outflowBoundaryCells();
  deflectionOutflow.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  for (size_t s = 0; s < surfaces; ++s) {
    const bool side = s >= 1 && s <= static_cast<size_t>(NoSurface) && Fcell1[s] > 0 && Fcell2[s] > 0 &&
                      Ftype1[s] != kTopSide && Ftype2[s] != kTopSide && !outflowing[Fcell1[s]] &&
                      !outflowing[Fcell2[s]];
    const double change = side ? deflected[s] - Fflux[s] : 0.0;
    Fflux[s] = solved[s] + change;
    if (change == 0) continue;
    deflectionOutflow[Fcell1[s]] += change;
    deflectionOutflow[Fcell2[s]] -= change;
  }
  computeCoefficientsSedimentHorizontal(FirstSurface, LastSurface);
}

double slopeDeflectionOutflow(int cell) {
  return cell >= 1 && static_cast<size_t>(cell) < deflectionOutflow.size() ? deflectionOutflow[cell] : 0.0;
}

void addTransverseSlopeFlux(int size) {
  if (size < 1 || size > GSets.NoSizes) return;
  // The source of the equation being solved: the single-equation one on the
  // one-size path, the size's own otherwise.
  if (GSets.NoSizes == 1 && FSets.FlagTSC <= kSedimentPickUp)
    moveLateralFlux(size, Csource);
  else
    moveLateralFlux(size, CsourceVar[size]);
}

}  // namespace quelm
