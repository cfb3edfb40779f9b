// Coupling of nested blocks with the coarser grid: the donor inflow into the
// boundary cells of a nested block with the balance of its outflow in the
// pressure correction, and the fine solution carried back to the parent
// cells, by replacement after a solve or as terms of their equations.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/flow_variables.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

int lastBlock() { return std::min(NoBlocks, MaxBlocks - 1); }

long lastRecord() {
  const long rows = std::min({static_cast<long>(NestBoundSurf.size()), static_cast<long>(NestDonorCell.rows()),
                              static_cast<long>(NestBoundFlux.size())});
  return std::min<long>(NoNestBoundSurf, rows - 1);
}

// A record whose surface and nested cell lie in the grid.
bool usable(long k) {
  const int s = NestBoundSurf[k], c = NestBoundCell[k];
  return isSurface(s) && isCell(c);
}

// A record with neither a donor nor a coarse cell joined to it lies on the
// edge of the grid (a window whose ring reaches a bank): it is a wall, and
// no water passes it.
bool facesWall(long k) {
  for (int i = 0; i < 4; ++i)
    if (NestDonorCell[k][i] != 0) return false;
  return nestedPartnerSurface(k) == 0;
}

// +1 when the surface's area vector points into the record's nested cell,
// -1 when it points out of it: the nested cell is then the surface's first
// cell, whether or not a coarse cell is joined on the other side.
double inwardSign(long k) { return Fcell1[NestBoundSurf[k]] == NestBoundCell[k] ? -1.0 : 1.0; }

// Volume flux into the nested cell through the record's surface with the
// velocity (u, v, w), m3/s.
double inflowOf(long k, double u, double v, double w) {
  const int s = NestBoundSurf[k];
  return inwardSign(k) * (Fareax[s] * u + Fareay[s] * v + Fareaz[s] * w);
}

bool renewsWeights(int equation) { return equation == 1 || equation == 4 || equation == 5 || equation == 8; }

// The equations before which the donor flux becomes the record's flux.
bool renewsRecordFlux(int equation) { return equation == 1 || equation == 4; }

// Step 1: donor weights from the donors' velocity along their directions,
// the donor flux into the nested block, and the weights as the inflow mass
// flux each donor carries (0 for an outflowing surface). The donor flux
// becomes the record's flux only with `storeFlux`, before the momentum and
// pressure-correction equations: the record's flux is what the coarse
// partner surface carries, and after the velocity correction it holds the
// corrected flux that balances both cells of the joint. Renewed again for
// the turbulence or a component, it would leave them with equal and
// opposite water defects.
void renewDonorWeights(bool storeFlux) {
  for (long k = 1; k <= lastRecord(); ++k) {
    if (!usable(k)) continue;
    double w[4], sum = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = NestDonorCell[k][i];
      w[i] = isCell(d) ? std::fabs(NestDonorDir[k][i][0] * U[d] + NestDonorDir[k][i][1] * V[d] +
                                   NestDonorDir[k][i][2] * W[d])
                       : 0.0;
      sum += w[i];
    }
    double u = 0, v = 0, vw = 0;
    for (int i = 0; i < 4; ++i) {
      w[i] /= sum + 1e-20;
      const int d = NestDonorCell[k][i];
      if (!isCell(d)) continue;
      u += w[i] * U[d], v += w[i] * V[d], vw += w[i] * W[d];
    }
    const double q = inflowOf(k, u, v, vw);
    if (storeFlux) NestBoundFlux[k] = q;
    for (int i = 0; i < 4; ++i) NestDonorWeight[k][i] = w[i] * kWaterDensity * std::max(q, 0.0);
  }
}

// Step 2: each donor's inflow as an upwind term of the nested cell, with
// the donor's value valueAt(d) of the carried variable, into the centre
// coefficient `cap` and the source `source`.
template <class ValueAt, class Centre, class Source>
void addDonorInflowOf(ValueAt valueAt, Centre&& cap, Source&& source) {
  for (long k = 1; k <= lastRecord(); ++k) {
    if (!usable(k)) continue;
    const int c = NestBoundCell[k];
    for (int i = 0; i < 4; ++i) {
      const int d = NestDonorCell[k][i];
      const double w = NestDonorWeight[k][i];
      if (!isCell(d) || w == 0) continue;
      cap[c] += w;
      source[c] += w * valueAt(d);
    }
  }
}

// Step 2 for the equations of the flow solver and the sediment sizes.
void addDonorInflow() {
  if (const Vec1<double>* phi = flowVariableOf(Equation); phi != nullptr) {
    addDonorInflowOf([phi](int d) { return (*phi)[d]; }, Cap, Csource);
    return;
  }
  const int size = Equation - 6;
  if (!transientSediment() || size < 1 || size > GSets.NoSizes || !conc.allocated()) return;
  if (GSets.NoSizes == 1)
    addDonorInflowOf([](int d) { return conc[1][d]; }, Cap, Csource);
  else
    addDonorInflowOf([size](int d) { return conc[size][d]; }, CapSize[size], CsourceVar[size]);
}

// The stored inflow q0 combined with the inflow q of the nested cell's own
// velocity, by the F 280 rule.
double balancedInflow(double q0, double q, int nestLevel) {
  const int rule = nestLevel < 2 ? 0 : FSets.ZoneOutflowBalance;
  if (rule == 1) {
    if (q0 > 0) return q0;
    return q >= 0 ? 0.5 * q + 0.5 * q0 : q;
  }
  if (rule == 2) {
    if (q < 0) return q;
    return q0 > 0 ? q0 : 0.5 * q + 0.5 * q0;
  }
  return 0.5 * q + 0.5 * q0;
}

// The mass flux (kg/s, in the surface's own direction) of coarse surface
// `partner` joined to record k: the record's flux into the nested block.
double partnerFlux(long k, int partner) {
  return (Fcell2[partner] == NestBoundCell[k] ? 1.0 : -1.0) * kWaterDensity * NestBoundFlux[k];
}

// The mass flux (kg/s) into record k's nested cell that its coarse partner
// surface carries now: the velocity correction moves the partner's flux
// after the record's was set, and the coarse cell loses what the nested
// cell gains only when both read this one.
double partnerInflow(long k, int partner) {
  return (Fcell2[partner] == NestBoundCell[k] ? 1.0 : -1.0) * Fflux[partner];
}

// The coefficient (kg/s) a component's equation gives a nested cell on the
// coarse cell across a joined face, from the coarse cell's coefficient on
// the nested cell `coarseSide` and the flux `into` the nested cell: the
// same diffusion the coarse cell takes (its coefficient less the inflow it
// takes from the nested cell) plus the inflow. The coarse cell diffuses
// into the window; without the same term on the nested side the window
// would gain or lose what diffuses across the joint.
double componentZoneCoefficient(double coarseSide, double into) {
  const double diffusion = std::max(coarseSide - std::max(-into, 0.0), 0.0);
  return diffusion + std::max(into, 0.0);
}

// The donors' inflow of record k into its cell with their concentrations.
void addRecordDonorInflow(long k, Row<const double> component) {
  const int c = NestBoundCell[k];
  for (int i = 0; i < 4; ++i)
    if (const int d = NestDonorCell[k][i]; isCell(d) && NestDonorWeight[k][i] != 0) {
      Cap[c] += NestDonorWeight[k][i];
      Csource[c] += NestDonorWeight[k][i] * component[d];
    }
}

// The coarse cell of a record's partner surface takes the record's new
// flux: its continuity source is corrected by the change. The pressure
// corrections of the two cells stay tied through the coarse cell's
// coefficient, which the nested cell takes too, so that the two grids keep
// one pressure level.
void passToCoarsePartner(long k) {
  const int p = nestedPartnerSurface(k), nested = NestBoundCell[k];
  if (p == 0) return;
  const int coarse = Fcell1[p] == nested ? Fcell2[p] : Fcell1[p];
  if (!isCell(coarse)) return;
  const double flux = partnerFlux(k, p);
  const double outward = Fcell1[p] == coarse ? 1.0 : -1.0;  // the coarse cell's outflow per unit of Fflux
  Csource[coarse] -= outward * (flux - Fflux[p]);
  Fflux[p] = flux;
  const int s = NestBoundSurf[k];
  Vec1<double>* coarseSlot = coefficients::slot(Fcell1[p] == coarse ? Ftype1[p] : Ftype2[p]);
  Vec1<double>* nestedSlot = coefficients::slot(Fcell1[s] == nested ? Ftype1[s] : Ftype2[s]);
  if (coarseSlot != nullptr && nestedSlot != nullptr) (*nestedSlot)[nested] = (*coarseSlot)[coarse];
}

// Step 3 (pressure correction): per nested block the fluxes through its
// records, the outflows scaled so that they carry the inflow, each added
// to its cell's continuity source.
void balanceNestedOutflow() {
  for (int b = 1; b <= lastBlock(); ++b) {
    if (Blocks[b].nestLevel <= 0) continue;
    double in = 0, out = 0;
    for (long k = 1; k <= lastRecord(); ++k) {
      if (NestBoundBlock[k] != b || !usable(k)) continue;
      if (facesWall(k)) {
        NestBoundFlux[k] = 0;
        continue;
      }
      const int c = NestBoundCell[k];
      const double q = balancedInflow(NestBoundFlux[k], inflowOf(k, U[c], V[c], W[c]), Blocks[b].nestLevel);
      NestBoundFlux[k] = q;
      if (q > 0)
        in += q;
      else
        out -= q;
    }
    // Under the surface's storage the window's columns store what enters it
    // and does not leave, as every other column does: its outflow is then
    // its own, not scaled to its inflow.
    const double scale = surfaceStorageInPressureCorrection() ? 1.0 : in / (out + 1e-30);
    for (long k = 1; k <= lastRecord(); ++k) {
      if (NestBoundBlock[k] != b || !usable(k) || facesWall(k)) continue;
      if (NestBoundFlux[k] < 0) NestBoundFlux[k] *= scale;
      Csource[NestBoundCell[k]] += kWaterDensity * NestBoundFlux[k];
      passToCoarsePartner(k);
    }
  }
}

// --- Fine to coarse ----------------------------------------------------------------

template <class Visit>
void forBlockCells(const Block& k, Visit visit) {
  for (int c = std::max(1, k.firstCell); c <= std::min(NoCells, k.lastCell); ++c) visit(c);
}

// Calls visit(f, p) for every cell f of the blocks whose nesting level is
// above `level` that has a parent p.
template <class Visit>
void forNestedCells(int level, Visit visit) {
  for (int b = 1; b <= lastBlock(); ++b) {
    if (Blocks[b].nestLevel <= level) continue;
    forBlockCells(Blocks[b], [&](int f) {
      const int p = CnestParent[f];
      if (isCell(p)) visit(f, p);
    });
  }
}

// Calls visit(c) for every cell of the blocks 1 .. `last` whose nesting
// level is below `level`.
template <class Visit>
void forCoarseCells(int last, int level, Visit visit) {
  for (int b = 1; b <= std::min(last, lastBlock()); ++b)
    if (Blocks[b].nestLevel < level) forBlockCells(Blocks[b], visit);
}

// Option 19: the covered share of a coarse cell's source replaced by the
// sources of the nested cells in it.
void replaceCoveredSources() {
  forCoarseCells(NoBlocks - 1, 1, [](int c) { CtdmaP[c] = CtdmaQ[c] = 0; });
  forNestedCells(1, [](int f, int p) {
    CtdmaP[p] += Csource[f];
    CtdmaQ[p] += Cvol[f];
  });
  forCoarseCells(NoBlocks - 1, 1, [](int c) {
    if (Cvol[c] > 0) Csource[c] += CtdmaP[c] - Csource[c] * CtdmaQ[c] / Cvol[c];
  });
}

// Option 18: the first donor of every record through which the nested block
// gives water back (stored flux below zero) is drawn towards the mean of the
// nested cells at those records.
void drawDonorsToOutflow(double r) {
  forCoarseCells(NoBlocks - 1, MaxNestKind, [](int c) { CtdmaP[c] = CtdmaQ[c] = 0; });
  for (long k = 1; k <= lastRecord(); ++k) {
    const int c = NestBoundCell[k], d = NestDonorCell[k][0];
    if (!isCell(c) || !isCell(d) || !(NestBoundFlux[k] < 0)) continue;
    CtdmaP[d] += Cf[c];
    CtdmaQ[d] += 1;
  }
  forCoarseCells(NoBlocks - 1, MaxNestKind, [r](int c) {
    if (CtdmaQ[c] > 0.5) Csource[c] += r * Cap[c] * (CtdmaP[c] / CtdmaQ[c] - Cf[c]);
  });
}

// Options 16 and 17: each nested cell adds its volume share of the parent's
// centre coefficient, with its own value as source.
void addVolumeShares(int level, double r) {
  forNestedCells(level, [r](int f, int p) {
    if (!(Cvol[p] > 0)) return;
    const double t = Cap[p] * Cvol[f] / Cvol[p];
    Cap[p] += t;
    Csource[p] += r * Cf[f] * t;
  });
}

// The plain variant: the parent's centre coefficient raised by 1 / (1 - r)
// and drawn towards each nested cell's value.
void drawParentsToNestedCells(double r) {
  if (r >= 1) stopRun(-1, "Error: the nested-block coupling of F 261 needs a relaxation factor below 1, not %g\n", r);
  forNestedCells(0, [r](int f, int p) {
    Cap[p] = Cap[p] / (1 - r);
    Csource[p] += r * Cap[p] * Cf[f];
  });
}

}  // namespace

void imposeNestedExchange() {
  for (long k = 1; k <= lastRecord(); ++k) {
    const int s = NestBoundSurf[k];
    if (!isSurface(s)) continue;
    Fflux[s] = 0;
    if (const int p = nestedPartnerSurface(k); p != 0) Fflux[p] = partnerFlux(k, p);
  }
}

void keepCorrectedNestedExchange() {
  for (long k = 1; k <= lastRecord(); ++k) {
    const int s = NestBoundSurf[k];
    if (!isSurface(s)) continue;
    Fflux[s] = 0;
    if (const int p = nestedPartnerSurface(k); p != 0) NestBoundFlux[k] = partnerInflow(k, p) / kWaterDensity;
  }
}

void addNestedBoundaryInflow() {
  if (zoneFluxesSkipped()) return;
  for (long k = 1; k <= lastRecord(); ++k)
    if (usable(k))
      if (const int p = nestedPartnerSurface(k); p != 0) Csource[NestBoundCell[k]] += partnerInflow(k, p);
}

namespace {

// +1 when surface f is an outflow side of cell c (east, north, top), -1 an
// inflow side (west, south, bottom), 0 when c does not list it.
double listedSign(int c, int f) {
  if (!isCell(c)) return 0;
  if (Csurfe[c] == f || Csurfn[c] == f || Csurft[c] == f) return 1;
  if (Csurfw[c] == f || Csurfs[c] == f || Csurfb[c] == f) return -1;
  return 0;
}

// Cell c's water balance reads `flux` in place of Fflux[f] on its side f.
void readFluxOn(int f, double flux) {
  for (const int c : {Fcell1[f], Fcell2[f]})
    if (const double sign = listedSign(c, f); sign != 0) Csource[c] += sign * (Fflux[f] - flux);
}

}  // namespace

void evenJoinedSurfaceFluxes() {
  const int last = std::min<long>(NoConnSurfaces, static_cast<long>(ConnSurfPair.rows()) - 1);
  for (int p = 1; p <= last; ++p) {
    const int t = ConnSurfPair[p][0], o = ConnSurfPair[p][1];
    if (!isSurface(t) || !isSurface(o)) continue;
    if (!isCell(Fcell1[t]) || !isCell(Fcell2[t]) || !isCell(Fcell1[o]) || !isCell(Fcell2[o])) continue;
    const double along = Fcell1[t] == Fcell1[o] ? 1.0 : -1.0;  // o's direction against t's
    const double mean = 0.5 * (Fflux[t] + along * Fflux[o]);
    readFluxOn(t, mean);
    readFluxOn(o, along * mean);
  }
}

void addZoneInterfaceFluxes() {
  if (zoneFluxesSkipped() || NoNestBoundSurf < 1) return;
  if (renewsWeights(Equation)) renewDonorWeights(renewsRecordFlux(Equation));
  addDonorInflow();
  if (Equation == 4) balanceNestedOutflow();
}

void addComponentZoneInflow(Row<const double> component) {
  if (zoneFluxesSkipped() || NoNestBoundSurf < 1) return;
  if (renewsWeights(Equation)) renewDonorWeights(false);
  for (long k = 1; k <= lastRecord(); ++k) {
    if (!usable(k)) continue;
    const int c = NestBoundCell[k], p = nestedPartnerSurface(k);
    const int coarse = p == 0 ? 0 : (Fcell1[p] == c ? Fcell2[p] : Fcell1[p]);
    if (!isCell(coarse)) {
      addRecordDonorInflow(k, component);
      continue;
    }
    // The record's cell reads the joined coarse face's flux in its water
    // balance; that water enters with the coarse cell's concentration, so
    // that what the nested cell gains the coarse cell loses.
    const Vec1<double>* coarseSlot = coefficients::slot(Fcell1[p] == coarse ? Ftype1[p] : Ftype2[p]);
    const double a = componentZoneCoefficient(coarseSlot != nullptr ? (*coarseSlot)[coarse] : 0.0, partnerInflow(k, p));
    Cap[c] += a;
    Csource[c] += a * component[coarse];
  }
}

void coupleNestedSources() {
  if (!CnestParent.allocated()) return;
  const double r = FSets.NestCouplingRelax;
  forCoarseCells(NoBlocks, MaxNestKind, [](int c) { Cap[c] = Csource[c] = 0; });
  forNestedCells(0, [](int f, int p) {
    Csource[p] += Cvol[f] * Cf[f];
    Cap[p] += Cvol[f];
  });
  forCoarseCells(NoBlocks, MaxNestKind, [r](int c) {
    const double e = std::max(Cvol[c] - Cap[c], 0.0);
    Cap[c] += e;
    Csource[c] += e * Cf[c];
    if (Cap[c] > 0) Cf[c] = (1 - r) * Cf[c] + r * Csource[c] / Cap[c];
  });
}

void coupleNestedSourcesF261() {
  if (!CnestParent.allocated()) return;
  const double r = FSets.NestCouplingRelax;
  switch (FSets.NestCouplingOption) {
    case kNestCoveredSourcesReplaced:
      if (CtdmaP.allocated() && CtdmaQ.allocated()) replaceCoveredSources();
      break;
    case kNestDonorsToOutflow:
      if (CtdmaP.allocated() && CtdmaQ.allocated()) drawDonorsToOutflow(r);
      break;
    case kNestVolumeSharesDeeper: addVolumeShares(1, r); break;
    case kNestVolumeShares: addVolumeShares(0, r); break;
    default: drawParentsToNestedCells(r); break;
  }
}

}  // namespace quelm
