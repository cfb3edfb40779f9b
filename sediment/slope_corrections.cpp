// Corrections of van Rijn's bed concentration for the slope of the bed and
// for banks. Grains on a sloping bed start to move more easily down the
// slope and less easily up it: the factor K scales the critical shear by
// the direction of the flow against the slope. Next to a dry column where
// the flow curves (and turns from the bottom to the surface the same way),
// secondary currents raise the shear and the concentration: the bank
// factors P, R and S.
#include "grid/column_walk.h"
#include "sediment/slope_corrections.h"

#include <algorithm>
#include <cmath>

#include "bed/bed.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr double kDegree = 3.141592652 / 180;  // as the bank options have always converted

// Inclination (rad) of a plane whose unit normal has vertical component nz.
double inclination(double nz) { return std::acos(std::clamp(nz, -1.0, 1.0)); }

// K of formulas A and B: the threshold of a grain on a slope of angle beta,
// flow at cospsi to the down-slope direction, angle of repose of cotangent
// cot.
double slopeThresholdFactor(double beta, double cospsi, double cot) {
  const double p = -std::sin(beta) * cospsi * cot;
  const double steep = std::tan(beta) * cot;
  const double c = std::cos(beta);
  const double r = std::max(p * p + (1 - steep * steep) * c * c, 0.01);
  return p + std::sqrt(r);
}

// K of formula C from the slope along and across the flow.
double slopeAngleFactor(const BedSlopeInputs& in, double cospsi, double cot) {
  const double repose = std::atan(1 / cot);
  double along = computeAngleToPlane(in.nx, in.ny, in.nz, in.v, -in.u);
  if (cospsi < 0) along = -along;  // up the slope
  const double across = computeAngleToPlane(in.nx, in.ny, in.nz, in.u, in.v);
  return 0.954 * std::pow(std::max(1 - along / repose, 0.0), 0.745) *
         std::pow(std::max(1 - across / repose, 0.0), 0.372);
}

// Mean vertical normal component of the bed along the bottom cells within
// `reach` of v to the west, east, south and north, each weighted by its
// extent along the walk (formula A with F 204).
double averagedBedNormalZ(int v, double reach) {
  struct Walk {
    int first;
    const Vec1<int>& next;
    const Vec1<double>& half;
  };
  const Walk walks[4] = {
      {v, Ccellw, Cidist}, {Ccelle[v], Ccelle, Cidist}, {v, Ccells, Cjdist}, {Ccelln[v], Ccelln, Cjdist}};
  double sum = 0, weight = 0;
  for (const Walk& w : walks) {
    double walked = 0;
    for (int c = w.first, steps = 0; c > 0 && walked < reach && steps < NoCells; c = w.next[c], ++steps) {
      if (Csurfb[c] > 0) sum += FvecZ[Csurfb[c]] * w.half[c];
      walked += 2 * w.half[c];
    }
    weight += 0.5 * walked;
  }
  return sum / (weight + 1e-20);
}

// The cell reached by `second` from `first`, or by `altSecond` from `alt`
// when that does not exist: a diagonal neighbour through either side.
int diagonal(int first, const Vec1<int>& second, int alt, const Vec1<int>& altSecond) {
  const int d = first > 0 ? second[first] : 0;
  if (d > 0) return d;
  return alt > 0 ? altSecond[alt] : 0;
}

}  // namespace

// --- Formulas --------------------------------------------------------------------

SlopeFormula slopeFormulaOf(int option) {
  switch (option) {
    case 1: case 2: return SlopeFormula::A;
    case 3: case 4: return SlopeFormula::B;
    case 5: case 6: return SlopeFormula::C;
    case 7: case 8: return SlopeFormula::D;
    default: return SlopeFormula::None;
  }
}

bool slopeFactorOnlyNextToDry(int option) { return option % 2 == 0; }

double bedSlopeFactor(SlopeFormula formula, const BedSlopeInputs& in) {
  const double cospsi = computeCosAngle2D(in.nx, in.ny, in.u, in.v);
  const double down = 0.5 * (cospsi + 1);
  const double cot = in.cotDown * down + in.cotUp * (1 - down);
  double K = 1;
  switch (formula) {
    case SlopeFormula::A:
    case SlopeFormula::B: K = slopeThresholdFactor(inclination(in.slopeNz), cospsi, cot); break;
    case SlopeFormula::C: K = slopeAngleFactor(in, cospsi, cot); break;
    case SlopeFormula::D: {
      const double beta = inclination(in.slopeNz);
      K = std::cos(beta) * std::sqrt(std::max(1 - std::tan(beta) * cot, 0.0));
      break;
    }
    case SlopeFormula::None: return 1;
  }
  return K > in.minFactor ? K : in.minFactor;
}

BankOptions bankOptionsFromControl() {
  BankOptions o;
  o.shear = FSets.BankShear;
  o.shearAngle = FSets.BankShearAngle;
  o.slopeShear = FSets.BankSlopeShear;
  o.speedShear = FSets.BankSpeedShear;
  o.speedConc = FSets.BankSpeedConc;
  o.turnShear = FSets.BankTurnShear;
  o.turnShearCoef = FSets.BankTurnShearCoef;
  o.addition = FSets.BankAddition;
  o.additionAngle = FSets.BankAdditionAngle;
  o.stepAddition = FSets.BankStepAddition;
  o.stepAdditionRate = FSets.BankStepAdditionRate;
  o.stepAdditionAngle = FSets.BankStepAdditionAngle;
  return o;
}

BankFactors bankFactors(const BankSlot (&slots)[9], const BankBed& bed, const BankOptions& o) {
  BankFactors f;
  int neighbours = 0, turnedColumns = 0;
  double dx = 0, dy = 0, uSum = 0, vSum = 0, turning = 0, speedSum = 0, ownSpeed = 0;
  for (int k = 0; k < 9; ++k) {
    const BankSlot& g = slots[k];
    if (!g.exists) continue;
    if (k > 0) ++neighbours;
    dx += g.dx;
    dy += g.dy;
    double speed = std::hypot(g.u, g.v);
    if (g.hasTop) {
      speed = 0.5 * speed + 0.5 * std::hypot(g.uTop, g.vTop);
      uSum += 0.5 * (g.u + g.uTop);
      vSum += 0.5 * (g.v + g.vTop);
      const double cross = (g.u * g.vTop - g.v * g.uTop) /
                           std::sqrt(1e-20 + (g.u * g.u + g.v * g.v) * (g.uTop * g.uTop + g.vTop * g.vTop));
      turning += std::asin(std::clamp(cross, -1.0, 1.0));
      ++turnedColumns;
    } else {
      uSum += g.u;
      vSum += g.v;
    }
    speedSum += speed;
    if (k == 0) ownSpeed = speed;
  }
  if (neighbours == 0) return f;

  const double turn = turnedColumns > 0 ? turning / turnedColumns : 0;
  const double meanSpeed = speedSum / neighbours;
  const double curvature =
      (uSum * dy - vSum * dx) / (1e-30 + std::sqrt((uSum * uSum + vSum * vSum) * (dx * dx + dy * dy)));
  // The bank effect acts only where the flow bends and turns the same way.
  if (!(curvature * turn > 0)) return f;

  const double weight = std::fabs(turn) / 30 * std::fabs(curvature);
  const double slope = inclination(bed.nz);
  auto steepness = [slope](double angle) { return std::tan(std::max(slope - angle * kDegree, 0.0)); };
  if (o.shear > 0) {
    double H = (std::sqrt(bed.area) * steepness(o.shearAngle) + bed.depth) / (bed.depth + 1e-30);
    double Kr = meanSpeed / (ownSpeed + 1e-30);
    if (o.shear == 2) H *= weight, Kr *= weight;
    f.P = (1 + o.speedShear * Kr * Kr) * (1 + o.slopeShear * H);
    f.R = 1 + o.speedConc * Kr;
  }
  if (o.turnShear == 1) f.P *= 1 + o.turnShearCoef * std::fabs(std::sin(turn));
  if (o.turnShear == 2) f.P *= 1 + o.turnShearCoef * std::fabs(std::cos(curvature));
  if (!(bed.volume > 0) || !(bed.solidFraction > 0)) return f;
  if (o.addition > 0) {
    double add = steepness(o.additionAngle) * std::sqrt(bed.area) * bed.area * 0.5 / bed.solidFraction;
    if (o.addition == 2) add *= weight;
    f.S = add / bed.volume;
  }
  if (o.stepAddition > 0) {
    double add = steepness(o.stepAdditionAngle) * o.stepAdditionRate * bed.timeStep * bed.area / bed.solidFraction;
    if (o.addition == 5) add *= weight;
    f.S += add / bed.volume;
  }
  return f;
}

// --- At a bed cell of the grid ----------------------------------------------------

int dryNeighbourCount(const Block& block, int i, int j) {
  auto dry = [](int x, int y) { return static_cast<int>(GridZ[x][y][0]) == 0; };
  int count = 0;
  if (i != block.iFirst && dry(i - 1, j)) ++count;
  if (i != block.iLast && dry(i + 1, j)) ++count;
  if (j != block.jFirst && dry(i, j - 1)) ++count;
  if (j != block.jLast && dry(i, j + 1)) ++count;
  return count;
}

std::optional<double> bedSlopeFactorAt(int bed, int v, int dryNeighbours) {
  const SlopeFormula formula = slopeFormulaOf(FSets.SlopeCorrectionOption);
  if (formula == SlopeFormula::None) return std::nullopt;
  if (slopeFactorOnlyNextToDry(FSets.SlopeCorrectionOption) && dryNeighbours <= 0) return std::nullopt;
  if (!(SSets.SedDiameter[1] < BSedDistrib[1][0][bed] + BSedDistrib[0][0][bed])) return std::nullopt;
  const int b = Csurfb[v];
  if (b <= 0) return std::nullopt;
  // Formula A takes the bed cell's own angle of repose; the others the F 109
  // values.
  const ReposeValues repose =
      formula == SlopeFormula::A ? reposeValuesAt(bed) : ReposeValues{FSets.SlopeCotNeg, FSets.SlopeCotPos, FSets.MinSlopeFactor};
  BedSlopeInputs in{FvecX[b], FvecY[b], FvecZ[b], FvecZ[b], U[v], V[v], repose.cotDown, repose.cotUp, repose.minFactor};
  if (formula == SlopeFormula::A && FSets.BedNormalAveragingDistance >= 1e-7) in.slopeNz = averagedBedNormalZ(v, FSets.BedNormalAveragingDistance);
  return bedSlopeFactor(formula, in);
}

bool bankCorrectionsOn() {
  return bankShearOn() || FSets.BankAddition > kBankCorrectionOff || FSets.BankStepAddition > kBankCorrectionOff;
}
bool bankShearOn() { return FSets.BankShear > kBankCorrectionOff || FSets.BankTurnShear > kBankCorrectionOff; }

BankFactors bankFactorsAt(int v, int dryNeighbours, double depth) {
  if (dryNeighbours <= 0) return {};
  const int s = Ccells[v], e = Ccelle[v], n = Ccelln[v], w = Ccellw[v];
  // v, then south, south-east, east, north-east, north, north-west, west
  // and south-west.
  const int cells[9] = {v,
                        s,
                        diagonal(s, Ccelle, e, Ccells),
                        e,
                        diagonal(e, Ccelln, n, Ccelle),
                        n,
                        diagonal(n, Ccellw, w, Ccelln),
                        w,
                        diagonal(w, Ccells, s, Ccellw)};
  BankSlot slots[9];
  for (int k = 0; k < 9; ++k) {
    const int g = cells[k];
    if (g <= 0) continue;
    BankSlot& slot = slots[k];
    slot.exists = true;
    slot.dx = Cxcenter[v] - Cxcenter[g];
    slot.dy = Cycenter[v] - Cycenter[g];
    slot.u = U[g];
    slot.v = V[g];
    if (isCell(Ccellt[g])) {
      const int top = topCellOf(g);
      slot.hasTop = true;
      slot.uTop = U[top];
      slot.vTop = V[top];
    }
  }
  const int b = Csurfb[v];
  if (b <= 0) return {};
  // The bank factors are empirical in the bed face's own area.
  const BankBed bed{FvecZ[b], Fareas[b], depth, Cvol[v], FSets.SolidFraction, TimeStep};
  return bankFactors(slots, bed, bankOptionsFromControl());
}

}  // namespace quelm
