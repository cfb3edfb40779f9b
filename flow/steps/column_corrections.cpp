// Corrections applied column by column or cell by cell after a solver step,
// outside the equation system: the vertical flux and W from the continuity
// defects, column means of the pressure in supercritical columns, and the
// relaxation of the slanted-side fluxes of triangular cells.
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "flow/discretisation/discretisation.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/params_named.h"
#include "model/state.h"

namespace quelm {

// --- Vertical flux from continuity ----------------------------------------------

namespace {

// The cells of the column whose top cell (fromTop) or bottom cell is `start`,
// from the top down.
std::vector<int> columnFromTop(int start, bool fromTop) {
  const int top = fromTop ? start : topCellOf(start);
  std::vector<int> cells;
  forEachCellFrom(top, Ccellb, [&cells](int m) { cells.push_back(m); });
  return cells;
}

// Every cell of the column has a top and a bottom surface, and the top
// surfaces have an area to divide by. A collapsed cell of the wet/dry or
// 8-family grids may have a top surface of zero area.
bool columnHasTopAreas(const std::vector<int>& column) {
  for (int m : column)
    if (Csurft[m] <= 0 || Csurfb[m] <= 0 || !(Fareas[Csurft[m]] > 0)) return false;
  return true;
}

double topArea(int m) { return Fareas[Csurft[m]]; }
double& topFlux(int m) { return Fflux[Csurft[m]]; }
double& bottomFlux(int m) { return Fflux[Csurfb[m]]; }

// Scales the positive and the negative defects of the column so that they
// sum to zero, each group to the mean of the two totals.
void balanceDefects(const std::vector<int>& column) {
  double positive = 0, negative = 0;
  for (int m : column) {
    if (Csource[m] > 0) positive += Csource[m];
    else negative -= Csource[m];
  }
  const double mean = 0.5 * (positive + negative);
  const double up = mean / (positive + 1e-10), down = mean / (negative + 1e-10);
  for (int m : column) Csource[m] *= Csource[m] > 0 ? up : down;
}

// Options 1, 3 and 4: the bed-side flux of each cell, walking down, is the
// running sum of the negated defects above it (relaxed by 0.8 in options 1
// and 4); the bed surface of the column takes the column total.
void bottomFluxesFromTop(const std::vector<int>& column, bool relaxed) {
  double sum = 0;
  for (int m : column) {
    sum -= Csource[m];
    bottomFlux(m) = relaxed ? 0.8 * bottomFlux(m) + 0.2 * sum : sum;
  }
}

// Option 5: walking up, the top flux of every cell below the top cell is the
// running sum of the defects from the bed up.
void topFluxesFromBottom(const std::vector<int>& column) {
  double sum = 0;
  for (auto it = column.rbegin(); it != column.rend(); ++it) {
    const int m = *it;
    if (Ccellt[m] <= 0) continue;
    sum += Csource[m];
    topFlux(m) = sum;
  }
}

// W of a cell as the mean of its top and bottom volume fluxes per top area.
double meanVerticalVelocity(int m) { return 0.0005 * (topFlux(m) + bottomFlux(m)) / topArea(m); }

void verticalFluxOfColumn(const std::vector<int>& column, int option) {
  switch (option) {
    case kWFromTopRelaxed:
      bottomFluxesFromTop(column, true);
      for (int m : column) W[m] = 0.8 * W[m] + 0.2 * meanVerticalVelocity(m);
      return;
    case kWFromSource:
      for (int m : column) W[m] = -0.001 * Csource[m] / topArea(m);
      for (int m : column)
        if (isCell(Ccellt[m])) topFlux(m) = 500 * topArea(m) * (W[m] + W[Ccellt[m]]);
      return;
    case kWFromTop:
    case kWFromTopBalanced:
      if (option == kWFromTopBalanced) balanceDefects(column);
      bottomFluxesFromTop(column, option == kWFromTopBalanced);
      for (int m : column) W[m] = meanVerticalVelocity(m);
      return;
    case kWFromBottom:
      topFluxesFromBottom(column);
      for (int m : column) W[m] = meanVerticalVelocity(m);
      return;
    default:
      return;
  }
}

}  // namespace

void computeVerticalFluxFromContinuity() {
  const int option = FSets.WContinuityOption;
  if (option < kWFromTopRelaxed || option > kWFromBottom) return;
  // Options 2 and 5 start each column at its bottom cell, the others at its
  // top cell; a column of one cell is neither.
  const bool fromTop = option != kWFromSource && option != kWFromBottom;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const bool start = fromTop ? Ccellt[c] == 0 && isCell(Ccellb[c]) : Ccellb[c] == 0 && isCell(Ccellt[c]);
    if (!start) continue;
    const std::vector<int> column = columnFromTop(c, fromTop);
    // Without a top area W cannot be formed: the column keeps its fluxes
    // and W as they were.
    if (!columnHasTopAreas(column)) continue;
    verticalFluxOfColumn(column, option);
  }
}

// --- Supercritical columns ------------------------------------------------------

bool supercriticalColumn(double depth, double meanSpeed) { return kGravity * depth < meanSpeed * meanSpeed; }

void averageSupercriticalColumns() {
  const bool correction = Cf.data() != nullptr;
  // The columns of the computed range by their bottom cells: the flow
  // driver's range sets no bed-cell range, and where one is set its bed
  // cells are the bottom cells of these columns.
  for (int bottom = FirstCell; bottom <= LastCell; ++bottom) {
    if (Ccellb[bottom] != 0) continue;
    double depth = 0, speed = 0, pressure = 0, cf = 0;
    int n = 0;
    forEachCellFrom(bottom, Ccellt, [&](int m) {
      depth += 2 * Ckdist[m];
      speed += std::sqrt(U[m] * U[m] + V[m] * V[m]);
      pressure += Pres[m];
      if (correction) cf += Cf[m];
      ++n;
    });
    if (!supercriticalColumn(depth, speed / n)) continue;
    forEachCellFrom(bottom, Ccellt, [&](int m) {
      Pres[m] = pressure / n;
      if (correction) Cf[m] = cf / n;
    });
  }
}

// --- Triangular cells -------------------------------------------------------------

namespace {

// A surface of a triangular shape: side x (s, e, n, w) of the cell itself or
// of one of its four side neighbours.
enum class Of { Self, E, W, N, S };
enum class Side { S, E, N, W };
struct SideRef {
  Of of;
  Side side;
};

// One shape: d = factor x (sum of `dTerms`, each with its sign), then every
// surface of `toward` becomes (1 - r) F + r d and every one of `away`
// (1 - r) F - r d.
struct TriangleRule {
  int code;
  double factor;
  std::vector<std::pair<SideRef, int>> dTerms;
  std::vector<SideRef> toward, away;
};

const std::vector<TriangleRule>& firstPassRules() {
  static const std::vector<TriangleRule> rules = {
      {1, 0.5, {{{Of::Self, Side::N}, 1}, {{Of::Self, Side::E}, -1}}, {{Of::Self, Side::N}}, {{Of::Self, Side::E}}},
      {2, 0.5, {{{Of::Self, Side::N}, 1}, {{Of::Self, Side::W}, 1}}, {{Of::Self, Side::N}, {Of::Self, Side::W}}, {}},
      {3, 0.5, {{{Of::Self, Side::S}, 1}, {{Of::Self, Side::W}, -1}}, {{Of::Self, Side::S}}, {{Of::Self, Side::W}}},
      {4, 0.5, {{{Of::Self, Side::S}, 1}, {{Of::Self, Side::E}, 1}}, {{Of::Self, Side::S}, {Of::Self, Side::E}}, {}},
  };
  return rules;
}

// The larger shapes that reach into the neighbouring cells.
const std::vector<TriangleRule>& secondPassRules() {
  constexpr double third = 0.3333;
  static const std::vector<TriangleRule> rules = {
      {5, third, {{{Of::Self, Side::N}, 1}, {{Of::Self, Side::E}, -1}, {{Of::E, Side::N}, -1}},
       {{Of::Self, Side::N}}, {{Of::Self, Side::E}, {Of::E, Side::N}}},
      {7, third, {{{Of::Self, Side::W}, 1}, {{Of::Self, Side::N}, 1}, {{Of::N, Side::W}, -1}},
       {{Of::Self, Side::W}, {Of::Self, Side::N}}, {{Of::N, Side::W}}},
      {9, third, {{{Of::Self, Side::S}, 1}, {{Of::Self, Side::W}, -1}, {{Of::W, Side::S}, -1}},
       {{Of::Self, Side::S}}, {{Of::Self, Side::W}, {Of::W, Side::S}}},
      {11, third, {{{Of::Self, Side::E}, 1}, {{Of::Self, Side::S}, 1}, {{Of::S, Side::E}, -1}},
       {{Of::Self, Side::E}, {Of::Self, Side::S}}, {{Of::S, Side::E}}},
      {13, 0.5, {{{Of::N, Side::E}, 1}, {{Of::E, Side::N}, -1}},
       {{Of::N, Side::E}, {Of::Self, Side::N}}, {{Of::E, Side::N}, {Of::Self, Side::E}}},
      {16, 0.5, {{{Of::W, Side::N}, 1}, {{Of::N, Side::W}, 1}},
       {{Of::W, Side::N}, {Of::N, Side::W}}, {{Of::Self, Side::N}, {Of::Self, Side::W}}},
      {19, 0.5, {{{Of::S, Side::W}, 1}, {{Of::W, Side::S}, -1}},
       {{Of::S, Side::W}, {Of::Self, Side::S}}, {{Of::W, Side::S}, {Of::Self, Side::W}}},
      {22, 0.5, {{{Of::E, Side::S}, 1}, {{Of::S, Side::E}, 1}},
       {{Of::E, Side::S}, {Of::S, Side::E}}, {{Of::Self, Side::E}, {Of::Self, Side::S}}},
  };
  return rules;
}

int cellOf(int c, Of of) {
  switch (of) {
    case Of::E: return Ccelle[c];
    case Of::W: return Ccellw[c];
    case Of::N: return Ccelln[c];
    case Of::S: return Ccells[c];
    default: return c;
  }
}

int surfaceOf(int c, Side side) {
  switch (side) {
    case Side::S: return Csurfs[c];
    case Side::E: return Csurfe[c];
    case Side::N: return Csurfn[c];
    default: return Csurfw[c];
  }
}

// The surface the reference names for cell c, 0 when a cell or surface on
// the way is missing.
int surfaceRef(int c, SideRef ref) {
  const int cell = cellOf(c, ref.of);
  return cell > 0 ? surfaceOf(cell, ref.side) : 0;
}

// Applies the rule to cell c; a shape with a missing surface is left alone.
void relaxTriangle(int c, const TriangleRule& rule, double r) {
  double d = 0;
  for (const auto& [ref, sign] : rule.dTerms) {
    const int s = surfaceRef(c, ref);
    if (s <= 0) return;
    d += sign * Fflux[s];
  }
  d *= rule.factor;
  std::vector<std::pair<int, double>> targets;
  for (const SideRef& ref : rule.toward) targets.push_back({surfaceRef(c, ref), d});
  for (const SideRef& ref : rule.away) targets.push_back({surfaceRef(c, ref), -d});
  for (const auto& [s, target] : targets)
    if (s <= 0) return;
  for (const auto& [s, target] : targets) Fflux[s] = relaxTowards(Fflux[s], target, r);
}

void triangleRulePass(int first, int last, const std::vector<TriangleRule>& rules, double r) {
  for (int c = first; c <= last; ++c) {
    const int code = Ctrekant[c];
    if (code == 0) continue;
    for (const TriangleRule& rule : rules)
      if (rule.code == code) relaxTriangle(c, rule, r);
  }
}

}  // namespace

double relaxTowards(double value, double target, double r) { return (1 - r) * value + r * target; }

void setTriangleSurfaceValues(int first, int last) {
  if (!Ctrekant.allocated()) return;
  Ctrekant[0] = 0;
  const double r = FSets.TriangleFluxRelaxation;
  triangleRulePass(first, last, firstPassRules(), r);
  if (triangleSecondPass()) triangleRulePass(first, last, secondPassRules(), r);
}

}  // namespace quelm
