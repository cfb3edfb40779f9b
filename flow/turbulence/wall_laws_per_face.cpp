// The compact face-by-face wall laws and the u+ law of the wall.
//
// Constants: 300 k 0.001 = sqrt(0.09) k is the squared friction velocity;
// 31.62 sqrt(300 k) is about the density times the friction velocity;
// 164.3167... = 1000 x 0.09^0.75; 0.1643 = 0.09^0.75; 0.4 the von Karman
// constant; 0.21908 = 0.09^0.25 x 0.4.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/turbulence/columns.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using turbulence::isWallCell;
using turbulence::isWallFace;

namespace {


bool hasUplusLaw() {
  return FSets.WallLawType == kWallLawRough || FSets.WallLawType == kWallLawSmooth || FSets.WallLawType == kWallLawTransitional;
}

// Wall quantities of cell c for a wall at distance halfExtent[c].
struct WallCell {
  double y;      // wall distance, at most 1000 m
  double kc;     // k, not below MinKinen
  double uPlus;  // u+ of the law of the wall
};

// The wall quantities at wall distance `distance` under k `k` (as stored),
// with the roughness of cell c.
WallCell wallCellAt(int c, double distance, double k) {
  WallCell w;
  w.y = std::min(distance, 1000.0);
  w.kc = std::max(k, FSets.MinKinen);
  // The friction velocity comes from k as stored; a k of zero would give no
  // finite u+, so it counts as the smallest positive k.
  const double ustar = std::sqrt(300 * std::max(k, 1e-20) * 0.001);
  const double yPlus = ustar * w.y * 1e6;
  w.uPlus = computeWallLawUplus(yPlus, w.y / (Croughness[c] + 1e-20));
  return w;
}

WallCell wallCell(int c, const Vec1<double>& halfExtent) { return wallCellAt(c, halfExtent[c], Ck[c]); }

// Friction coefficient (kg/s) of wall face f under the wall quantities w.
double frictionOf(int f, const WallCell& w) { return Fareas[f] * 31.62 * std::sqrt(300 * w.kc) / w.uPlus; }

// Adds friction a of wall face f on the wall-parallel velocity of `cell`.
void addFriction(int cell, int f, double a) {
  const double nx = FvecX[f], ny = FvecY[f], nz = FvecZ[f];
  const double ne = Equation == 1 ? nx : Equation == 2 ? ny : nz;
  Cap[cell] += a;
  Csource[cell] += a * (U[cell] * nx + V[cell] * ny + W[cell] * nz) * ne;
}

// The bed friction of the layer of wedge bed cell `bed` and the cell above
// it (the law at the layer's centre with its k), each taking its share.
void addWedgeBedFriction(int bed, int above, bool toBed) {
  const turbulence::BedLayer layer = wedgeBedLayer(bed, above);
  const int f = Csurfb[bed];
  const double a = frictionOf(f, wallCellAt(bed, layer.y, layer.k));
  if (toBed) addFriction(bed, f, layer.bedShare * a);
  else addFriction(above, f, layer.aboveShare * a);
}

}  // namespace

double computeWallLawUplus(double yPlus, double yOverKs) {
  if (FSets.WallLawType == kWallLawSmooth) return yPlus < 11.63 ? yPlus : 2.5 * std::log(9 * yPlus);
  if (FSets.WallLawType == kWallLawTransitional) {
    const double ksPlus = yPlus / yOverKs;
    double u;
    if (ksPlus < 2.25)
      u = 2.5 * std::log(9 * yPlus);
    else if (ksPlus > 90)
      u = 2.5 * std::log(30 * roughLawDistance(yOverKs, 1.0));
    else
      u = 2.5 * std::log(yPlus) + 5.5 + (3 - 2.5 * std::log(ksPlus)) * std::sin(0.4258 * (std::log(ksPlus) - 0.811));
    if (yPlus < 11.7) u = u * yPlus / 11.7;
    return std::fmax(u, 0.025);
  }
  const double u = 2.5 * std::log(30 * roughLawDistance(yOverKs, 1.0));
  return std::isnan(u) ? FSets.MinUplus : std::max(u, FSets.MinUplus);
}

void addWallShearMomentum(int cell, const Vec1<int>& faces, const Vec1<double>& halfExtent) {
  const int f = faces[cell];
  addFriction(cell, f, frictionOf(f, wallCell(cell, halfExtent)));
}

void addWallProductionK(int cell, const Vec1<double>& halfExtent) {
  const WallCell w = wallCell(cell, halfExtent);
  const double q = U[cell] * U[cell] + V[cell] * V[cell] + W[cell] * W[cell];
  Cap[cell] += Cvol[cell] * 164.31676725154983 * std::sqrt(w.kc) * w.uPlus / w.y;
  Csource[cell] += Cvol[cell] * (31.62 * std::sqrt(300 * w.kc) / w.uPlus) * q / w.y;
}

void fixWallEpsilon(int cell, const Vec1<double>& halfExtent) {
  const double y = std::min(halfExtent[cell], 1000.0);
  const double kc = std::max(Ck[cell], FSets.MinKinen);
  if (!kOmegaModel(FSets.TurbulenceModel)) {
    Cap[cell] += kFixedCell;
    Csource[cell] += kFixedCell * 0.1643 * kc * std::sqrt(kc) / (kKappa * y);
  } else if (kOmegaModel(FSets.TurbulenceModel)) {
    // omega at the wall: sqrt(k) / (Cmu^0.25 kappa y).
    Cap[cell] += kFixedCell;
    Csource[cell] += kFixedCell * std::sqrt(kc) / (0.21908 * y + 1e-20);
  }
}

void applyWallLawsPerFace(int first, int last) {
  for (int c = first; c <= last; ++c)
    if (isWallCell(c)) Cap[c] = Csource[c] = 0;
  if (!hasUplusLaw()) return;

  if (Equation >= 1 && Equation <= 3) {
    const struct {
      const Vec1<int>* faces;
      const Vec1<double>* halfExtent;
    } sides[6] = {{&Csurfe, &Cidist}, {&Csurfw, &Cidist}, {&Csurfs, &Cjdist},
                  {&Csurfn, &Cjdist}, {&Csurft, &Ckdist}, {&Csurfb, &Ckdist}};
    for (int c = first; c <= last; ++c) {
      // Each cell adds only its own members: the cell above a wedge bed cell
      // takes its share of the pair's bed friction.
      const int below = isCell(Ccellb[c]) ? Ccellb[c] : 0;
      if (below && wedgePartnerAbove(below) == c) addWedgeBedFriction(below, c, false);
      const int above = wedgePartnerAbove(c);
      for (const auto& side : sides) {
        if (!isWallFace((*side.faces)[c])) continue;
        if (above && side.faces == &Csurfb) addWedgeBedFriction(c, above, true);
        else addWallShearMomentum(c, *side.faces, *side.halfExtent);
      }
    }
    return;
  }
  if (Equation != 5 && Equation != 6) return;
  const struct {
    const Vec1<int>* a;
    const Vec1<int>* b;
    const Vec1<double>* halfExtent;
  } pairs[3] = {{&Csurfe, &Csurfw, &Cidist}, {&Csurfs, &Csurfn, &Cjdist}, {&Csurft, &Csurfb, &Ckdist}};
  for (int c = first; c <= last; ++c) {
    for (const auto& pair : pairs) {
      if (!isWallFace((*pair.a)[c]) && !isWallFace((*pair.b)[c])) continue;
      if (Equation == 5)
        addWallProductionK(c, *pair.halfExtent);
      else
        fixWallEpsilon(c, *pair.halfExtent);
    }
  }
}

}  // namespace quelm
