// Wall laws of the coupled five-variable system of the fast flow solver: a
// rough wall (with the optional viscous sublayer of F 70 = 3) written into
// the centre coefficients (CinvApVar, not yet inverted) and sources
// (CsourceVar) of U, V, W, k and epsilon in one pass over the cells.
//
// Constants: 31.62 is about sqrt(1000), so 31.62 sqrt(1000 sqrt(Cmu) k) is
// the density times the friction velocity; 1e30 fixes epsilon, and a cell
// with several wall faces takes the mean of their wall values.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/turbulence/columns.h"
#include "flow/turbulence/wall_sides.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using turbulence::isWallCell;
using turbulence::isWallFace;
using enum turbulence::Side;
using turbulence::faceArray;
using turbulence::halfExtent;
using turbulence::Side;

namespace {

constexpr double FixWeight = 1e30;
// The smallest roughness of the side walls and the top, and of a bed cell
// (the segregated wall laws' limit), so that ln(30 y / ks) stays finite.
constexpr double MinWallRoughness = 1e-4;
constexpr double MinCellRoughness = 1e-6;

bool coupledArraysExist() {
  return CinvApVar.allocated() && CsourceVar.allocated() && CinvApVar.rows() >= 5 && CsourceVar.rows() >= 5;
}

void clearCell(int c) {
  for (int v = 0; v < 5; ++v) CinvApVar[v][c] = CsourceVar[v][c] = 0;
}

// The rough law of a wall at distance y (capped at 1000 m) under k (as
// stored) of cell c's side s: u+ and the shear factor density u* / u+.
struct WallShear {
  double y, kc, uPlus, shear;
};

WallShear wallShear(int c, Side s, double distance, double k, double sqrtCmu, double roughness) {
  WallShear w;
  w.kc = std::max(k, FSets.MinKinen);
  w.y = std::min(distance, 1000.0);
  // The friction velocity comes from k as stored; a k of zero would give a
  // zero u+ in the sublayer, so it counts as the smallest positive k.
  const double ustar = std::sqrt(kWaterDensity * sqrtCmu * std::max(k, 1e-20) * 0.001);
  const double yPlus = ustar * w.y * 1e6;
  const bool bed = s == Bottom;
  const double ks = bed ? std::max(Croughness[c], MinCellRoughness) : roughness;
  const double factor = bed && conc.allocated() ? 1 + 2.5 * conc[0][c] : 1.0;
  w.uPlus = coupledWallUplus(yPlus, w.y, ks, factor);
  w.shear = 31.62 * std::sqrt(kWaterDensity * sqrtCmu * w.kc) / w.uPlus;  // density u* / u+
  return w;
}

// Adds the friction a of wall face f on side s on the wall-parallel velocity
// of cell c: the normal part is given back through the sources. Side walls
// count as vertical.
void addFriction(int c, int f, Side s, double a) {
  for (int v = 0; v < 3; ++v) CinvApVar[v][c] += a;
  const double nx = FvecX[f], ny = FvecY[f], nz = (s == Top || s == Bottom) ? FvecZ[f] : 0.0;
  const double un = U[c] * nx + V[c] * ny + W[c] * nz;
  CsourceVar[0][c] += a * un * nx;
  CsourceVar[1][c] += a * un * ny;
  CsourceVar[2][c] += a * un * nz;
}

// The bed friction of the layer of wedge bed cell `bed` and the cell above
// it (the law at the layer's centre with its k), each taking its share.
double wedgeBedFriction(int bed, int above, double sqrtCmu, double roughness, bool ofBed) {
  const turbulence::BedLayer layer = wedgeBedLayer(bed, above);
  const double a = Fareas[Csurfb[bed]] * wallShear(bed, Bottom, layer.y, layer.k, sqrtCmu, roughness).shear;
  return (ofBed ? layer.bedShare : layer.aboveShare) * a;
}

// The terms of one wall face f on side s of cell c; `above` is the cell
// above a wedge bed cell c, which shares the bed's friction with it.
void addWallFace(int c, int f, Side s, double cmu, double roughness, int above) {
  const double sqrtCmu = std::sqrt(cmu);
  const WallShear w = wallShear(c, s, halfExtent(s)[c], Ck[c], sqrtCmu, roughness);
  const double kc = w.kc, y = w.y, uPlus = w.uPlus, shear = w.shear;
  const bool pairedBed = above && s == Bottom;
  addFriction(c, f, s, pairedBed ? wedgeBedFriction(c, above, sqrtCmu, roughness, true) : Fareas[f] * shear);

  const double speed2 = U[c] * U[c] + V[c] * V[c] + W[c] * W[c];
  CinvApVar[3][c] += Cvol[c] * kWaterDensity * std::pow(cmu, 0.75) * std::sqrt(kc) * uPlus / y;
  CsourceVar[3][c] += Cvol[c] * shear * speed2 / y;
  CinvApVar[4][c] += FixWeight;
  CsourceVar[4][c] += FixWeight * std::pow(cmu, 0.75) * kc * std::sqrt(kc) / (Kappa * y);
}

}  // namespace

double coupledWallUplus(double yPlus, double y, double ks, double factor) {
  if (FSets.WallSublayerOption == kViscousSublayer && yPlus < 11.63) return yPlus;
  return std::max(FSets.MinUplus, 2.5 * std::log(30 * roughLawDistance(y, ks) / ks) * factor);
}

void applyWallLawsCoupled() {
  if (!turbulenceEquationsSolved(FSets.TurbulenceModel)) return;
  if (!coupledArraysExist()) return;
  const double cmu = FSets.TurbulenceModel == kKEpsilonRng ? 0.0845 : 0.09;
  Roughness = std::max(Roughness, MinWallRoughness);
  Kappa = kKappa;
  for (int c = FirstCell; c <= LastCell; ++c)
    if (isWallCell(c)) clearCell(c);
  for (int c = FirstCell; c <= LastCell; ++c) {
    // The cell above a wedge bed cell takes its share of the pair's bed
    // friction; each cell writes only its own terms.
    const int below = isCell(Ccellb[c]) ? Ccellb[c] : 0;
    if (below && wedgePartnerAbove(below) == c)
      addFriction(c, Csurfb[below], Bottom, wedgeBedFriction(below, c, std::sqrt(cmu), Roughness, false));
    const int above = wedgePartnerAbove(c);
    for (Side s : {East, West, South, North, Top, Bottom}) {
      const int f = faceArray(s)[c];
      if (isWallFace(f)) addWallFace(c, f, s, cmu, Roughness, above);
    }
  }
}

}  // namespace quelm
