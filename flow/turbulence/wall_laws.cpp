// Wall laws of the momentum, k and epsilon equations for every wall face of
// a cell range, by wall-law type: rough walls (0, and 11 with k held at its
// equilibrium value), smooth walls (5, and 19 with rough top and bed),
// transitional roughness (8, and 9 with transpiration at the bed).
//
// Momentum: each wall face adds the friction a (kg/s) on the velocity
// component parallel to the wall: Cap += a and Csource += a (u.n) n_e, so
// that over the three components the force is -a (u - (u.n) n). Side walls
// are taken as vertical. k and epsilon: each direction with a wall face on
// either side (a pair) contributes once; a fixed value adds the weight 1e30
// (1e20 for k) to Cap and the weight times the value to Csource, so a cell
// fixed from several directions takes the mean of their values.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "common/constants.h"
#include "flow/flow.h"
#include "flow/turbulence/bed_layer.h"
#include "flow/turbulence/columns.h"
#include "flow/turbulence/wall_sides.h"
#include "flow/turbulence/turbulence.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using turbulence::forEachColumnPiece;
using turbulence::inRange;
using turbulence::isWallCell;
using turbulence::isWallFace;
using enum turbulence::Side;
using turbulence::faceArray;
using turbulence::halfExtent;
using turbulence::Side;
using turbulence::walkPiece;

namespace {

constexpr double FixedK = 1e20;

double capped(double y) { return std::min(y, 1000.0); }

bool hasMembers(int type) {
  return type == 0 || type == 11 || type == 8 || type == 9 || type == 19 || type == 5;
}

// Constants of the call: Cmu and its powers, the von Karman constant and
// the roughness of F 16 (at least 1e-6). The members read these copies, so
// parts of a parallel loop never read the process-wide values while another
// part writes them.
struct Constants {
  double cmu, sqrtCmu, cmu75;
  double kappa, roughness;
};

Constants constants() {
  Constants k;
  k.cmu = FSets.TurbulenceModel == kKEpsilonRng ? 0.0845 : 0.09;
  k.sqrtCmu = std::sqrt(k.cmu);
  k.cmu75 = std::pow(k.cmu, 0.75);
  k.kappa = kKappa;
  k.roughness = std::max(std::atomic_ref<double>(Roughness).load(std::memory_order_relaxed), 1e-6);
  return k;
}

// Quantities of a wall cell.
struct CellState {
  int c;
  double kc;     // k, not below MinKinen
  double kc15;   // kc^1.5
  double ustar;  // friction velocity Cmu^0.25 sqrt(k) from k as stored
  double ustarC; // the same from kc
  double G;      // density times friction velocity from kc
  double q;      // squared speed
  double f;      // 1 + 2.5 x suspended concentration: the bed uses kappa / f
};

CellState cellState(int c, const Constants& k) {
  CellState s;
  s.c = c;
  s.kc = std::max(Ck[c], FSets.MinKinen);
  s.kc15 = s.kc * std::sqrt(s.kc);
  // A stored k of zero would give no finite u+: it counts as the smallest
  // positive k.
  s.ustar = std::sqrt(k.sqrtCmu * std::max(Ck[c], 1e-20));
  s.ustarC = std::sqrt(k.sqrtCmu * s.kc);
  s.G = 31.62 * std::sqrt(kWaterDensity * k.sqrtCmu * s.kc);
  s.q = U[c] * U[c] + V[c] * V[c] + W[c] * W[c];
  s.f = conc.allocated() ? 1 + 2.5 * conc[0][c] : 1.0;
  return s;
}

double yPlusOf(double ustar, double y) { return 1e6 * ustar * y; }

bool sublayer3(double yPlus) { return FSets.WallSublayerOption == kViscousSublayer && yPlus < 11.63; }

// --- Pressure-gradient corrections (F 273) ---------------------------------

// The pressures of the two cells along a wall of the east-west direction
// (south and north neighbours, distance Cjdist) or of the south-north
// direction (west and east neighbours, distance Cidist). Beside a join of a
// chain the neighbouring block's cell across it stands in for the missing
// west or east neighbour, as inside one block. False when either is missing.
bool alongWall(int c, bool eastWest, double& pa, double& pb, double& d) {
  const int a = eastWest ? Ccells[c] : Ccellw[c];
  const int b = eastWest ? Ccelln[c] : Ccelle[c];
  d = eastWest ? Cjdist[c] : Cidist[c];
  auto pressureOf = [&](int m, int join, double& p) {
    if (m > 0) {
      p = Pres[m];
      return true;
    }
    double z;
    return !eastWest && NoProcesses > 1 && pressureBeyondJoin(c, join, p, z);
  };
  return pressureOf(a, -1, pa) && pressureOf(b, 1, pb);
}

// Von Karman value corrected by the pressure gradient along the wall.
// `epsilonForm` writes the shear-stress scale as 5196.1 kc^1.5.
double kappaPressure(const CellState& s, bool eastWest, const Constants& k, bool epsilonForm) {
  double pa, pb, d;
  if (!alongWall(s.c, eastWest, pa, pb, d)) return k.kappa;
  const double tau = kWaterDensity * k.sqrtCmu * s.kc;
  const double scale = epsilonForm ? 5196.1 * s.kc15 : tau * std::sqrt(tau);
  const double p = 3.16228e-5 * std::fabs(pa - pb) / (4 * d) / scale;
  return (0.4 + 0.6 * p) / (1 + p);
}

// Pressure term y |dp/ds| along the wall; 0 without both cells along it.
double pressureTerm(const CellState& s, bool eastWest, double y) {
  double pa, pb, d;
  if (!alongWall(s.c, eastWest, pa, pb, d)) return 0;
  return y * std::fabs(pa - pb) / (4 * d);
}

// --- u+ laws -------------------------------------------------------------------

// Transitional roughness: smooth, transitional and fully rough branches by
// the roughness Reynolds number (the fully rough one, as the rough law, at
// least half the roughness from the wall), a linear ramp below y+ 11.7, the
// transpiration correction `s` (type 9 bed, else 0) and the floor 0.025.
double transitionalUplus(double yPlus, double kappa, const CellState& st, double s) {
  const double ks = Croughness[st.c];
  const double ksPlus = 1e6 * ks * st.ustarC;
  const double Y = std::max(yPlus, 11.7);
  double u;
  if (ksPlus < 2.25)
    u = std::log(9 * Y) / kappa;
  else if (ksPlus <= 90)
    u = std::log(Y) / kappa + 5.5 + (3 - std::log(ksPlus) / kappa) * std::sin(0.4258 * (std::log(ksPlus) - 0.811));
  else
    u = std::log(30 * roughLawDistance(Y, ksPlus) * 1e-6 / (st.ustarC * ks)) / kappa;
  if (yPlus < 11.7) u = u * yPlus / 11.7;
  u += 0.25 * s * u * u;
  return std::fmax(u, 0.025);
}

// Transpiration parameter of the bed: the velocity through the bed face over
// the friction velocity, held within -0.1 .. 0.4.
double transpiration(const CellState& st, int face) {
  const int c = st.c;
  const double un = U[c] * FvecX[face] + V[c] * FvecY[face] + W[c] * FvecZ[face];
  return std::clamp(un / st.ustarC, -0.1, 0.4);
}

// --- Momentum ----------------------------------------------------------------------

// Friction coefficient a (kg/s) of the wall face on side `side` of the cell.
// `D` is the wall distance: the cell's half extent across the wall, or the
// centre of a wedge bed cell's layer.
double momentumCoefficient(const CellState& st, Side side, int face, const Constants& k, double D) {
  const int c = st.c;
  const double A = Fareas[face];
  const bool eastWest = side == East || side == West;
  const int type = FSets.WallLawType;

  // The rough law with the floor on the logarithm.
  auto rough = [&](double G, double kappa, double y, double ks, double f) {
    return A * G * kappa / (f * std::max(std::log(30 * roughLawDistance(y, ks) / ks), FSets.MinUplus * kappa));
  };
  auto roughBed = [&] {
    const double y = capped(D);
    const double yPlus = yPlusOf(st.ustar, y);
    if (sublayer3(yPlus)) return A * st.G / yPlus;
    return rough(st.G, k.kappa, y, Croughness[c], st.f);
  };
  // Rough top face of types 0, 11 and 19; `laminar` is the form used with
  // F 70 = 5 below a nearly laminar cell.
  auto roughTop = [&](bool sublayerForm) {
    const double y = capped(D);
    const double yPlus = yPlusOf(st.ustar, y);
    const int below = isCell(Ccellb[c]) ? Ccellb[c] : c;
    if (FSets.WallSublayerOption == kViscousSublayerPartly && Cgamma[below] < 0.0011)
      return sublayerForm ? A * st.G / yPlus : 0.001 * A / y;
    if (sublayer3(yPlus)) return A * st.G / yPlus;
    return rough(st.G, k.kappa, y, k.roughness, 1.0);
  };

  switch (type) {
    case 0:
    case 11: {
      if (side == Top) return roughTop(false);
      if (side == Bottom) return roughBed();
      const double y = capped(D);
      const double yPlus = yPlusOf(st.ustar, y);
      const double kappa = FSets.SideWallShear == kSideWallKappa ? kappaPressure(st, eastWest, k, false) : k.kappa;
      double G = st.G;
      if (FSets.SideWallShear == kSideWallPressureTerm) G = 31.62 * std::sqrt(kWaterDensity * k.sqrtCmu * st.kc + pressureTerm(st, eastWest, y));
      if (sublayer3(yPlus)) return A * G / yPlus;
      return rough(G, kappa, y, k.roughness, 1.0);
    }
    case 8:
    case 9: {
      const double yPlus = yPlusOf(st.ustar, D);
      if (side != Bottom) return A * st.G / transitionalUplus(yPlus, k.kappa, st, 0);
      const double kappa = kappaKeptConstant() ? k.kappa : k.kappa / st.f;
      const double s = type == 9 ? transpiration(st, face) : 0.0;
      return A * st.G / transitionalUplus(yPlus, kappa, st, s);
    }
    case 19: {
      if (side == Top) return roughTop(true);
      if (side == Bottom) return roughBed();
      const double y = capped(D);
      const double yPlus = yPlusOf(st.ustar, y);
      const double kappa = FSets.SideWallShear == kSideWallKappa ? kappaPressure(st, eastWest, k, false) : k.kappa;
      double G = st.G;
      if (FSets.SideWallShear == kSideWallPressureTerm) G = 31.62 * std::sqrt(kWaterDensity * k.sqrtCmu * st.kc + pressureTerm(st, eastWest, y));
      const double uPlus = yPlus >= 11.63 ? std::log(9 * yPlus) / kappa : yPlus;
      return A * G / uPlus;
    }
    case 5: {
      const double yPlus = yPlusOf(st.ustar, capped(D));
      const double uPlus = yPlus >= 11.626 ? std::log(9 * yPlus) / k.kappa : yPlus;
      return A * st.G / uPlus;
    }
    default:
      return 0;
  }
}

// --- Wedge bed cells ------------------------------------------------------------

// The cell above bed cell c when c is a wedge that the bed law samples
// together with it, else 0: every law of the bed does, the rough, smooth and
// transitional ones alike.
int layerPartnerAbove(int c) { return hasMembers(FSets.WallLawType) ? wedgePartnerAbove(c) : 0; }

// The share of the bed law's friction coefficient (kg/s) of the layer of
// wedge `bed` and the cell above it that the bed cell (`ofBed`) or the cell
// above takes: the law of the bed cell's face, roughness and concentration,
// at the layer's wall distance with the layer's k.
double layerFrictionShare(int bed, int above, const Constants& k, bool ofBed) {
  const turbulence::BedLayer layer = wedgeBedLayer(bed, above);
  CellState st = cellState(bed, k);
  st.kc = std::max(layer.k, FSets.MinKinen);
  st.kc15 = st.kc * std::sqrt(st.kc);
  st.ustar = std::sqrt(k.sqrtCmu * std::max(layer.k, 1e-20));
  st.ustarC = std::sqrt(k.sqrtCmu * st.kc);
  st.G = 31.62 * std::sqrt(kWaterDensity * k.sqrtCmu * st.kc);
  const double a = momentumCoefficient(st, Bottom, Csurfb[bed], k, layer.y);
  return (ofBed ? layer.bedShare : layer.aboveShare) * a;
}

void addWallMember(int c, int face, bool sideWall, double a) {
  const double nx = FvecX[face], ny = FvecY[face], nz = sideWall ? 0.0 : FvecZ[face];
  const double un = U[c] * nx + V[c] * ny + W[c] * nz;
  const double ne = Equation == 1 ? nx : Equation == 2 ? ny : nz;
  Cap[c] += a;
  Csource[c] += a * un * ne;
}

// The momentum members of cell c; `wall` tells whether it is a wall cell.
void momentumMembersOfCell(int c, bool wall, const Constants& k) {
  static constexpr Side order[6] = {East, West, South, North, Top, Bottom};
  // Each cell adds only its own members: the cell above a wedge bed cell
  // takes its share of the pair's bed friction here, through the bed
  // cell's bottom face. Only a wall cell below can be such a bed cell: the
  // flag spares the other cells the wedge search.
  const int below = isCell(Ccellb[c]) ? Ccellb[c] : 0;
  if (below && isWallCell(below) && layerPartnerAbove(below) == c)
    addWallMember(c, Csurfb[below], false, layerFrictionShare(below, c, k, false));
  if (!wall) return;
  const CellState st = cellState(c, k);
  for (Side side : order) {
    const int face = faceArray(side)[c];
    if (!isWallFace(face)) continue;
    const int above = side == Bottom ? layerPartnerAbove(c) : 0;
    const double a = above ? layerFrictionShare(c, above, k, true)
                           : momentumCoefficient(st, side, face, k, halfExtent(side)[c]);
    addWallMember(c, face, side <= North, a);
  }
}

// --- k ----------------------------------------------------------------------------

// Production and dissipation of k in the wall cell, with the wall-shear
// factor G / u+ (plus the pressure term).
void addKTerm(const CellState& st, double y, double uPlus, double extra, const Constants& k) {
  const int c = st.c;
  Cap[c] += Cvol[c] * kWaterDensity * k.cmu75 * std::sqrt(st.kc) * uPlus / y;
  Csource[c] += Cvol[c] * (st.G / uPlus + extra) * st.q / y;
}

// k held at u_s^2 / sqrt(0.09), the friction velocity u_s from the speed.
void fixK(const CellState& st, double uPlus) {
  const double us = std::sqrt(st.q) / uPlus;
  Cap[st.c] += FixedK;
  Csource[st.c] += FixedK * 3.33333 * us * us;
}

bool pairIsWall(int c, Side a, Side b) { return isWallFace(faceArray(a)[c]) || isWallFace(faceArray(b)[c]); }

// u+ of the rough bed (top-bottom pair) of types 0, 11 and 19.
double roughBedUplusK(const CellState& st, double y) {
  const double yPlus = yPlusOf(st.ustar, y);
  if ((FSets.WallSublayerOption == kViscousSublayer || FSets.WallSublayerOption == kViscousSublayerPartly) && yPlus < 11.63)
    return yPlus;
  const double ks = Croughness[st.c];
  return std::max(FSets.MinUplus2, 2.5 * st.f * std::log(30 * roughLawDistance(y, ks) / ks));
}

// The state of the cell for the k production of one wall, its speed taken
// along that wall: a side wall's normal as the momentum members take it,
// horizontal.
CellState alongWallState(const CellState& cell, int face, bool sideWall) {
  CellState st = cell;
  const int c = st.c;
  st.q = speedAlongWallSquared(U[c], V[c], W[c], FvecX[face], FvecY[face], sideWall ? 0.0 : FvecZ[face]);
  return st;
}

int wallFaceOf(int c, Side a, Side b) { return isWallFace(faceArray(a)[c]) ? faceArray(a)[c] : faceArray(b)[c]; }

void kMembersOfCell(const CellState& stCell, const Constants& k) {
  const int c = stCell.c;
  const int type = FSets.WallLawType;
  struct Pair {
    Side a, b;
    bool eastWest;
  };
  const Pair sides[2] = {{East, West, true}, {South, North, false}};

  for (const Pair& p : sides) {
    if (!pairIsWall(c, p.a, p.b)) continue;
    const double D = halfExtent(p.a)[c];
    const CellState st = alongWallState(stCell, wallFaceOf(c, p.a, p.b), true);
    switch (type) {
      case 0:
      case 19: {
        const double y = capped(D);
        const double yPlus = yPlusOf(st.ustar, y);
        const double slope = FSets.SideWallShear == kSideWallKappa ? 1 / kappaPressure(st, p.eastWest, k, false) : 2.5;
        const double extra = FSets.SideWallShear == kSideWallPressureTerm ? pressureTerm(st, p.eastWest, y) : 0.0;
        double uPlus;
        if (type == 0)
          uPlus = sublayer3(yPlus) ? yPlus : std::max(FSets.MinUplus2, slope * std::log(30 * roughLawDistance(y, k.roughness) / k.roughness));
        else
          uPlus = yPlus >= 11.63 ? std::max(FSets.MinUplus2, slope * std::log(9 * yPlus)) : yPlus;
        addKTerm(st, y, uPlus, extra, k);
        break;
      }
      case 11: {
        const double y = capped(D);
        const double yPlus = yPlusOf(st.ustar, y);
        fixK(st, sublayer3(yPlus) ? yPlus : std::max(FSets.MinUplus2, 2.5 * std::log(30 * roughLawDistance(y, k.roughness) / k.roughness)));
        break;
      }
      case 8:
      case 9:
        addKTerm(st, D, transitionalUplus(yPlusOf(st.ustarC, D), k.kappa, st, 0), 0, k);
        break;
      case 5: {
        const double y = capped(D);
        const double yPlus = yPlusOf(st.ustar, y);
        const double extra = (FSets.SideWallShear == kSideWallPressureTerm && !p.eastWest) ? pressureTerm(st, false, y) : 0.0;
        addKTerm(st, y, yPlus >= 11.63 ? 2.5 * std::log(9 * yPlus) : yPlus, extra, k);
        break;
      }
    }
  }

  const bool topWall = isWallFace(Csurft[c]), bedWall = isWallFace(Csurfb[c]);
  if (!topWall && !bedWall) return;
  const double D = Ckdist[c];
  const CellState st = alongWallState(stCell, wallFaceOf(c, Bottom, Top), false);
  switch (type) {
    case 0:
    case 19: {
      const double y = capped(D);
      addKTerm(st, y, roughBedUplusK(st, y), 0, k);
      break;
    }
    case 11:
      fixK(st, roughBedUplusK(st, capped(D)));
      break;
    case 8: {
      const double kappa = (bedWall && !kappaKeptConstant()) ? k.kappa / st.f : k.kappa;
      addKTerm(st, D, transitionalUplus(yPlusOf(st.ustarC, D), kappa, st, 0), 0, k);
      break;
    }
    case 9: {
      const double yPlus = yPlusOf(st.ustarC, D);
      if (topWall) addKTerm(st, D, transitionalUplus(yPlus, k.kappa, st, 0), 0, k);
      if (bedWall) {
        const double kappa = kappaKeptConstant() ? k.kappa : k.kappa / st.f;
        addKTerm(st, D, transitionalUplus(yPlus, kappa, st, transpiration(st, Csurfb[c])), 0, k);
      }
      break;
    }
    case 5: {
      const double y = capped(D);
      const double yPlus = yPlusOf(st.ustar, y);
      addKTerm(st, y, yPlus >= 11.63 ? 2.5 * std::log(9 * yPlus) : yPlus, 0, k);
      break;
    }
  }
}

// --- epsilon and omega ---------------------------------------------------------------

void fixValue(int c, double value) {
  Cap[c] += kFixedCell;
  Csource[c] += kFixedCell * value;
}

// The wall distance of the epsilon value of type 19 with F 312: enlarged
// where the flow next to the wall turns back against the cell's flow.
double reversedFlowDistance(int c, bool eastWest, double y) {
  int m;
  if (eastWest)
    m = isCell(Ccelle[c]) ? Ccelle[c] : Ccellw[c];
  else
    m = isCell(Ccells[c]) ? Ccells[c] : Ccelln[c];
  const double dot = U[c] * U[m] + V[c] * V[m];
  if (!(dot < 0)) return y;
  const double cosine = dot / std::sqrt((U[m] * U[m] + V[m] * V[m]) * (U[c] * U[c] + V[c] * V[c]));
  return cosine < -0.7 ? y * (1.1 - cosine) : y;
}

void epsilonMembersOfCell(const CellState& st, const Constants& k) {
  const int c = st.c;
  const int type = FSets.WallLawType;
  const double k15 = st.kc15;
  if (pairIsWall(c, Top, Bottom)) fixValue(c, k.cmu75 * k15 / (k.kappa / st.f * capped(Ckdist[c])));
  struct Pair {
    Side a, b;
    bool eastWest;
  };
  for (const Pair& p : {Pair{East, West, true}, Pair{South, North, false}}) {
    if (!pairIsWall(c, p.a, p.b)) continue;
    double y = capped(halfExtent(p.a)[c]);
    double kappa = k.kappa;
    if ((type == 0 || type == 11 || type == 19) && (FSets.SideWallShear == kSideWallKappa || FSets.SideWallShear == kSideWallKappaEpsilon))
      kappa = kappaPressure(st, p.eastWest, k, true);
    if (type == 19 && wallDistanceEnlarged()) y = reversedFlowDistance(c, p.eastWest, y);
    fixValue(c, k.cmu75 * k15 / (kappa * y));
  }
}

// omega of model 16 at the wall: sqrt(k) / (Cmu^0.25 kappa y), divided by f
// at the bed.
void omegaMembersOfCell(const CellState& st) {
  const int c = st.c;
  const double root = std::sqrt(st.kc);
  if (pairIsWall(c, Top, Bottom)) fixValue(c, root * st.f / (1e-20 + 0.21908 * capped(Ckdist[c])));
  if (pairIsWall(c, East, West)) fixValue(c, root / (1e-20 + 0.21908 * capped(Cidist[c])));
  if (pairIsWall(c, South, North)) fixValue(c, root / (1e-20 + 0.21908 * capped(Cjdist[c])));
}

// F 185 = 1 with the k-omega models: omega at the water surface from the column depth,
// the surface epsilon k^1.5 / (SurfaceEpsilonDivisor x depth) over Cmu k.
void surfaceOmega(int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (Ccellt[c] != 0) continue;
    double depth = 0;
    forEachCellFrom(c, Ccellb, [&](int x) { depth += Ckdist[x]; });
    depth *= 2;
    const double kc = std::max(Ck[c], FSets.MinKinen);
    fixValue(c, std::sqrt(kc) / (0.09 * (1e-20 + FSets.SurfaceEpsilonDivisor * depth)));
  }
}

// --- Whole-range treatment of model 3 ----------------------------------------------

void model3Range(int first, int last, const Constants& k) {
  for (int c = first; c <= last; ++c) {
    const CellState st = cellState(c, k);
    const double y = std::min(0.5 * std::sqrt(Cvol[c] / (2 * Ckdist[c] + 1e-20)), 1000.0);
    if (Equation == 5) {
      const double yPlus = yPlusOf(st.ustar, y);
      const double uPlus = sublayer3(yPlus) ? yPlus : std::max(FSets.MinUplus2, 2.5 * std::log(30 * roughLawDistance(y, k.roughness) / k.roughness));
      Cap[c] = Cvol[c] * kWaterDensity * k.cmu75 * std::sqrt(st.kc) * uPlus / y;
      Csource[c] = Cvol[c] * (st.G / uPlus) * st.q / y;
    } else {
      Cap[c] = kFixedCell;
      Csource[c] = kFixedCell * k.cmu75 * st.kc15 / (k.kappa * y);
    }
  }
}

// --- Thin columns ---------------------------------------------------------------------

// Columns shallower than MinWaterDepth (sum of Ckdist) take bed terms in
// every cell, with the distance from the bed and the bed cell's roughness
// and concentration factor. Each call writes only the cells of its range.
void thinColumns(int first, int last, const Constants& k) {
  forEachColumnPiece(first, last, [&](int start) {
    const int bed = bottomCellOf(start);
    if (!(columnHalfDepth(bed) < FSets.MinWaterDepth)) return;
    const double ks = Croughness[bed];
    const double f = conc.allocated() ? 1 + 2.5 * conc[0][bed] : 1.0;
    double d = 0;
    for (int x = bed, n = 0; x > 0 && n < NoCells; x = Ccellt[x], ++n) {
      d += Ckdist[x];
      if (inRange(x, first, last)) {
        const CellState st = cellState(x, k);
        const double yPlus = yPlusOf(st.ustar, d);
        if (Equation == 5) {
          const double uPlus = sublayer3(yPlus) ? yPlus : std::max(FSets.MinUplus2, 2.5 * f * std::log(30 * roughLawDistance(d, ks) / ks));
          Cap[x] += Cvol[x] * kWaterDensity * k.cmu75 * std::sqrt(st.kc) * uPlus / d;
          Csource[x] += Cvol[x] * (st.G / uPlus) * st.q / d;
        } else if (Equation == 6) {
          fixValue(x, k.cmu75 * st.kc15 * f / (k.kappa * d));
        } else if (Equation >= 1 && Equation <= 3 && Csurfb[x] > 0) {
          const int b = Csurfb[x];
          // The bed shear acts on the bed face itself: its own area.
          const double A = Fareas[b];
          const double a = sublayer3(yPlus)
                               ? A * st.G / yPlus
                               : A * st.G * k.kappa / (f * std::max(std::log(30 * roughLawDistance(d, ks) / ks), FSets.MinUplus * k.kappa));
          const double nx = FvecX[b], ny = FvecY[b], nz = FvecZ[b];
          const double ne = Equation == 1 ? nx : Equation == 2 ? ny : nz;
          Cap[x] += a;
          Csource[x] += a * (U[x] * nx + V[x] * ny + W[x] * nz) * ne;
        }
      }
      d += Ckdist[x];
    }
  });
}

}  // namespace

double roughLawDistance(double y, double ks) { return std::max(y, 0.5 * ks); }

double speedAlongWallSquared(double u, double v, double w, double nx, double ny, double nz) {
  const double through = u * nx + v * ny + w * nz;
  return std::max(u * u + v * v + w * w - through * through, 0.0);
}

namespace {

// Whether cell c has the shape of a wedge bed cell beside the cell above it
// (isWedgeBedCell of its corner heights and the two volumes).
bool wedgeShaped(int c, int above) {
  const Vec1<int>* bottom[4] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
  const Vec1<int>* top[4] = {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  double heights[4];
  for (int n = 0; n < 4; ++n) heights[n] = Pz[(*top[n])[c]] - Pz[(*bottom[n])[c]];
  return turbulence::isWedgeBedCell(heights, Cvol[c], Cvol[above]);
}

// The cells of wedge shape, found once for each geometry (geometryStamp),
// not for every bed cell at every call of the wall laws. The first call
// after the geometry changed finds them; calls from thread parts wait for
// it. The wall flags may change without the geometry and are tested at
// each call.
class WedgeShapes {
 public:
  bool has(int c) {
    if (stamp_.load(std::memory_order_acquire) != geometryStamp()) find();
    return c < static_cast<int>(shaped_.size()) && shaped_[c];
  }

 private:
  // Kept out of line: the test above runs for every bed cell of every call
  // and stays small without it.
  [[gnu::noinline, gnu::cold]] void find() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const long now = geometryStamp();
    if (stamp_.load(std::memory_order_relaxed) == now) return;
    shaped_.assign(static_cast<std::size_t>(std::max(NoCells, 0)) + 1, 0);
    for (int c = 1; c <= NoCells; ++c) {
      const int above = Ccellt[c];
      if (isCell(above) && Ccellb[above] == c) shaped_[c] = wedgeShaped(c, above);
    }
    stamp_.store(now, std::memory_order_release);
  }
  std::mutex mutex_;
  std::atomic<long> stamp_{-1};
  std::vector<char> shaped_;
};

WedgeShapes& wedgeShapes() {
  static WedgeShapes shapes;
  return shapes;
}

}  // namespace

int wedgePartnerAbove(int c) {
  if (!isWallFace(Csurfb[c])) return 0;
  const int above = Ccellt[c];
  if (!isCell(above) || Ccellb[above] != c || isWallFace(Csurfb[above])) return 0;
  return wedgeShapes().has(c) ? above : 0;
}

turbulence::BedLayer wedgeBedLayer(int bed, int above) {
  return turbulence::bedLayerOfPair({Cvol[bed], Ckdist[bed], std::max(Ck[bed], 0.0)},
                                    {Cvol[above], Ckdist[above], std::max(Ck[above], 0.0)});
}

double bedLayerK(int bed) {
  const int above = wedgePartnerAbove(bed);
  return above ? wedgeBedLayer(bed, above).k : Ck[bed];
}

void applyWallLaws(int first, int last) {
  if (FSets.WallLawsOutblockedOnly == kWallLawSwitchOn) {
    applyWallLawsPerFace(first, last);
    return;
  }
  const Constants k = constants();
  // Every call stores the floored roughness and the von Karman constant;
  // parts of a parallel loop store the same values.
  std::atomic_ref<double> roughness(Roughness), kappa(Kappa);
  if (roughness.load(std::memory_order_relaxed) != k.roughness) roughness.store(k.roughness, std::memory_order_relaxed);
  if (kappa.load(std::memory_order_relaxed) != k.kappa) kappa.store(k.kappa, std::memory_order_relaxed);

  if (FSets.TurbulenceModel == kWallSourcesOnly && (Equation == 5 || Equation == 6)) {
    model3Range(first, last, k);
    return;
  }
  if (FSets.RoughnessLayerOption == kWallLawSwitchOn)
    for (int c = first; c <= last; ++c)
      if (Ckdist[c] < FSets.MinWaterDepth) Cap[c] = Csource[c] = 0;
  // A wall cell's terms are cleared and then formed again in one pass over
  // the range: the members of a cell write that cell alone, so clearing
  // each just before its members equals clearing all first.
  const int type = FSets.WallLawType;
  const bool members = hasMembers(type) && Equation >= 1 && Equation <= 6 && Equation != 4;
  const bool kOmega = kOmegaModel(FSets.TurbulenceModel);
  for (int c = first; c <= last; ++c) {
    const bool wall = isWallCell(c);
    if (wall) Cap[c] = Csource[c] = 0;
    if (!members) continue;
    if (Equation <= 3)
      momentumMembersOfCell(c, wall, k);
    else if (!wall)
      continue;
    else if (Equation == 5)
      kMembersOfCell(cellState(c, k), k);
    else if (!kOmega)
      epsilonMembersOfCell(cellState(c, k), k);
    else
      omegaMembersOfCell(cellState(c, k));
  }
  if (!members) return;
  if (Equation == 6 && kOmega && FSets.WallCellValuesFixed == kWallLawSwitchOn && type != 8 && type != 9)
    surfaceOmega(first, last);
  if ((type == 0 || type == 11) && FSets.RoughnessLayerOption == kWallLawSwitchOn) thinColumns(first, last, k);
}

}  // namespace quelm
