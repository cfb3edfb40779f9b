// Production and sink terms of the k and epsilon equations.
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

namespace {

bool noTransportedTurbulence() { return !turbulenceProductionWritten(FSets.TurbulenceModel); }

// The weights of the face values of a cell at half-width d whose neighbours
// on the plus and minus sides have half-widths dPlus and dMinus: each face
// value is interpolated linearly by distance between the cell and that
// neighbour.
struct FaceWeights {
  double plus, minus;
};

[[gnu::always_inline]] inline FaceWeights faceWeights(double d, double dPlus, double dMinus) {
  return {d / (dPlus + d), d / (dMinus + d)};
}

// Value at the plus face minus value at the minus face.
[[gnu::always_inline]] inline double weightedDifference(FaceWeights w, double phi, double phiPlus, double phiMinus) {
  return (w.minus - w.plus) * phi + w.plus * phiPlus - w.minus * phiMinus;
}

// The neighbours of cell c along one direction and their weights, the same
// for the three velocities: a missing neighbour makes the face value the
// cell's own.
struct Stencil {
  int plus, minus;
  FaceWeights w;
};

[[gnu::always_inline]] inline Stencil stencil(int c, int plus, int minus, const Vec1<double>& d) {
  const int p = plus > 0 ? plus : c;
  const int m = minus > 0 ? minus : c;
  return {p, m, faceWeights(d[c], d[p], d[m])};
}

[[gnu::always_inline]] inline double difference(const Vec1<double>& phi, int c, const Stencil& st) {
  return weightedDifference(st.w, phi[c], phi[st.plus], phi[st.minus]);
}

// The stencil along i of cell c. Across a join of a chain the neighbour is
// the neighbour process's cell, its value from the interface exchange of the
// velocity's equation and its half-width from the interface lists, as one
// process covering the reach has them: with the cell's own value there the
// join's cells took another production of k (the chain parted from one
// process by 1.07e-4 of the speed under a wind of 100 m/s, 3.8e-7 without).
// `east` and `west` are the entries of the interface lists, -1 where the
// cell has its own neighbour or there is none.
struct StencilAlongI {
  int plus, minus, east, west;
  FaceWeights w;
};

StencilAlongI stencilAlongI(int c) {
  const int plus = Ccelle[c], minus = Ccellw[c];
  int east = plus > 0 || c >= static_cast<int>(DownstreamEntry.size()) ? -1 : DownstreamEntry[c];
  int west = minus > 0 || c >= static_cast<int>(UpstreamEntry.size()) ? -1 : UpstreamEntry[c];
  // A neighbour without a cell there (no half-width) leaves the cell's own value.
  if (east >= 0 && !(DownstreamNeighbourIdist[east] > 0)) east = -1;
  if (west >= 0 && !(UpstreamNeighbourIdist[west] > 0)) west = -1;
  const double d = Cidist[c];
  const double dPlus = plus > 0 ? Cidist[plus] : east >= 0 ? DownstreamNeighbourIdist[east] : d;
  const double dMinus = minus > 0 ? Cidist[minus] : west >= 0 ? UpstreamNeighbourIdist[west] : d;
  return {plus, minus, east, west, faceWeights(d, dPlus, dMinus)};
}

// The difference along i of velocity phi (equation eq) of cell c.
double differenceAlongI(const Vec1<double>& phi, int eq, int c, const StencilAlongI& st) {
  const double phiPlus = st.plus > 0 ? phi[st.plus] : st.east >= 0 ? DownstreamValues[eq][st.east] : phi[c];
  const double phiMinus = st.minus > 0 ? phi[st.minus] : st.west >= 0 ? UpstreamValues[eq][st.west] : phi[c];
  return weightedDifference(st.w, phi[c], phiPlus, phiMinus);
}

double area(const Vec1<double>& a, int s) { return s > 0 ? a[s] : 0.0; }

// 2N + S and 2N - S of cell c: N the sum of the squared normal velocity
// gradients and S the sum of the squared shear sums, each gradient times the
// cell volume.
void strainSums(int c, double& plus, double& minus) {
  const Vec1<double>* vel[3] = {&U, &V, &W};
  // The stencils are formed once for the three velocities.
  const StencilAlongI alongI = stencilAlongI(c);
  const Stencil alongJ = stencil(c, Ccelln[c], Ccells[c], Cjdist), alongK = stencil(c, Ccellt[c], Ccellb[c], Ckdist);
  double di[3], dj[3], dk[3];
  for (int v = 0; v < 3; ++v) {
    di[v] = differenceAlongI(*vel[v], v + 1, c, alongI);
    dj[v] = difference(*vel[v], c, alongJ);
    dk[v] = difference(*vel[v], c, alongK);
  }
  const int e = Csurfe[c], w = Csurfw[c], s = Csurfs[c], n = Csurfn[c], t = Csurft[c], b = Csurfb[c];
  const double axI = 0.5 * (area(Fareax, e) + area(Fareax, w)), ayI = 0.5 * (area(Fareay, e) + area(Fareay, w));
  const double axJ = 0.5 * (area(Fareax, s) + area(Fareax, n)), ayJ = 0.5 * (area(Fareay, s) + area(Fareay, n));
  const double axK = 0.5 * (area(Fareax, t) + area(Fareax, b)), ayK = 0.5 * (area(Fareay, t) + area(Fareay, b));
  const double azK = 0.5 * (area(Fareaz, t) + area(Fareaz, b));
  double gx[3], gy[3], gz[3];
  for (int v = 0; v < 3; ++v) {
    gx[v] = di[v] * axI + dj[v] * axJ + dk[v] * axK;
    gy[v] = di[v] * ayI + dj[v] * ayJ + dk[v] * ayK;
    gz[v] = dk[v] * azK;
  }
  const double d1 = gx[0], d2 = gy[1], d3 = gz[2];
  const double s1 = gy[0] + gx[1], s2 = gz[0] + gx[2], s3 = gz[1] + gy[2];
  const double N = d1 * d1 + d2 * d2 + d3 * d3;
  const double S = s1 * s1 + s2 * s2 + s3 * s3;
  plus = 2 * N + S;
  minus = 2 * N - S;
}

// The strain part of the production of cell c by ProductionForm 0 or 1.
double strainRate(int c, int form) {
  double plus, minus;
  strainSums(c, plus, minus);
  return form == 0 ? plus : std::sqrt(std::fabs(plus * minus));
}

// Production of k in cell c (kg/s times k units): the eddy viscosity times
// the squared strain rate times the volume, by ProductionForm (F 272); 0 in
// a wall cell and for forms other than 0 and 1. Inlined in the loops over
// the cells.
[[gnu::always_inline]] inline double production(int c, int form, StrainRate strain = StrainRate::Compute) {
  if ((form != 0 && form != 1) || isWallCell(c) || !(Cvol[c] > 0)) return 0;
  double rate;
  if (strain == StrainRate::Reuse) {
    rate = CstrainRate[c];
  } else {
    rate = strainRate(c, form);
    if (strain == StrainRate::ComputeAndKeep) CstrainRate[c] = rate;
  }
  return Cgamma[c] * rate / Cvol[c];
}

}  // namespace

double faceDifference(double phi, double d, double phiPlus, double dPlus, double phiMinus, double dMinus) {
  return weightedDifference(faceWeights(d, dPlus, dMinus), phi, phiPlus, phiMinus);
}

double rngC2Correction(double eta) {
  const double eta3 = eta * eta * eta;
  return 0.0845 * eta3 * (1 - eta / 4.38) / (1 + 0.012 * eta3);
}

void computeTurbProduction(int first, int last, StrainRate strain) {
  if (noTransportedTurbulence()) return;
  if (static_cast<long>(CstrainRate.size()) <= last) strain = StrainRate::Compute;
  const int model = FSets.TurbulenceModel;
  const bool sinks = !(turbulenceSourcesSkipped() && (Equation == 5 || Equation == 6));
  for (int c = first; c <= last; ++c) {
    const double P = production(c, FSets.ProductionForm, strain);
    Csource[c] = P;
    if (!sinks) {
      // No sink terms: the equation starts without a centre coefficient.
      Cap[c] = 0;
      continue;
    }
    const double k = Ck[c], e = Ceps[c], vol = Cvol[c];
    const double ratio = e / (k + 1e-20);
    if (Equation == 5) {
      // k-omega: the dissipation beta* k omega (beta* = 0.09).
      Cap[c] = kOmegaModel(model) ? e * vol * kWaterDensity * 0.09 : vol * kWaterDensity * ratio;
    } else if (Equation == 6) {
      if (kOmegaModel(model)) {
        Cap[c] = e * vol * kWaterDensity * 0.072;
        Csource[c] = P * 0.52 * ratio;
      } else if (model == kKEpsilonRng) {
        const double strain2 = Cgamma[c] * vol > 0 ? P / (Cgamma[c] * vol) : 0.0;
        const double eta = std::sqrt(strain2) * k / (e + 1e-20);
        // C2* = 1.68 + R(eta) is a sink implicit in epsilon while it is
        // positive; beyond eta of about 5.4 it turns negative and is then a
        // source, so that the centre coefficient never goes negative.
        const double c2 = 1.68 + rngC2Correction(eta);
        const double sink = kWaterDensity * ratio * vol;
        Cap[c] = std::max(c2, 0.0) * sink;
        Csource[c] = P * 1.42 * ratio + std::max(-c2, 0.0) * sink * e;
      } else {
        // The 1.3 restores the production of models 0 and 8 to 13, whose
        // epsilon diffusivity came reduced by 1/1.3. The other models took
        // the full viscosity; a further 1.3 would raise C1 to 1.87, close
        // to C2 = 1.92, and leave a log layer with kappa 0.12.
        const double restore = epsilonDiffusionReduced(model) ? 1.3 : 1.0;
        Cap[c] = FSets.KEpsC2 * ratio * vol * kWaterDensity;
        Csource[c] = FSets.KEpsC1 * ratio * restore * P;
      }
    }
  }
}

double coupledEpsilonProductionFactor([[maybe_unused]] int model) {
  // The segregated epsilon equation of models 0, 1 and 8 to 13 takes 1.44
  // times the production of the full eddy viscosity (models 0 and 8 to 13
  // restore by 1.3 the viscosity they reduced by 1/1.3; model 1 has its
  // own 1.42). The coupled system forms the production with the viscosity
  // of the U equation, never reduced, so a further 1.3 would raise C1 to
  // 1.87, close to C2 = 1.92: too much dissipation, too little mixing, and
  // a channel whose pressure gradient falls a fifth short. The models
  // whose epsilon diffusivity is not reduced take 1.44 in the segregated
  // form too, so every model takes it here.
  return 1.44;
}

void computeTurbProductionCoupled() {
  if (noTransportedTurbulence()) return;
  if (!CsourceVar.allocated() || !CinvApVar.allocated() || CsourceVar.rows() < 5 || CinvApVar.rows() < 5) return;
  Row<double> sourceK = CsourceVar[3], sourceEps = CsourceVar[4];
  Row<double> sinkK = CinvApVar[3], sinkEps = CinvApVar[4];
  for (int c = FirstCell; c <= LastCell; ++c)
    if (!isWallCell(c)) sourceK[c] = production(c, 0);
  const double c1 = coupledEpsilonProductionFactor(FSets.TurbulenceModel);
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double r = Ceps[c] / (Ck[c] + 1e-20), vol = Cvol[c];
    sinkK[c] = vol * kWaterDensity * r;
    sourceEps[c] = sourceK[c] * r * c1;
    sinkEps[c] = r * vol * 1920;
  }
  // The RNG-type model takes 0.719 of the production in k; epsilon keeps the
  // whole production.
  if (FSets.TurbulenceModel == kKEpsilonRng)
    for (int c = FirstCell; c <= LastCell; ++c) sourceK[c] *= 0.719;
}

}  // namespace quelm
