// Yield of the material of the lower-layer block, by YieldMethod (F 289):
// cell by cell the driving shear stress, built from the horizontal pressure
// differences in each column, against a Coulomb resistance (pressure x
// friction + cohesion). The ratio goes to Cyield, a yielded state with
// hysteresis to the counters Cyieldcount (2 and above: yielded) and the
// level between yielded material above and stable material below to
// Byieldlevel of each column. The flow solvers call one method at their
// inner iterations; the relaxations and counters carry the state from call
// to call.
//
// Methods 0 to 2 sum the horizontal pressure differences of the cells from
// the top of a column down (0 relaxes the ratio and counts, 1 solves a
// smoothed excess ratio as an equation, 2 relaxes more slowly and limits
// peaks); method 3 takes the difference of the pressures integrated over
// the side columns, without relaxation.
#include <algorithm>
#include <cmath>
#include <climits>
#include <numbers>

#include "bed/bed.h"
#include "bed/yield.h"
#include "common/constants.h"
#include "common/scoped.h"
#include "flow/discretisation/discretisation.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "solver/solver.h"

namespace quelm {

namespace yield {

double horizontalPressureDifference(const PressureStencil& s) {
  if (!(s.distance > 0)) return 0;
  const double alpha = std::asin(std::clamp(s.rise / s.distance, -1.0, 1.0));
  const double beta = std::numbers::pi / 2 - alpha;
  const double dpv = s.dpVertical + Tiny;
  const double phi = std::atan(((s.dpAlong * s.dzVertical) / (dpv * s.distance) - std::cos(beta)) / std::sin(beta));
  return std::sin(phi) * (dpv / (std::cos(phi) * s.dzVertical)) * s.halfWidth;
}

double yieldResistance(double pressure, double friction, double cohesion) { return pressure * friction + cohesion; }

double inertialStress(bool transient, double uOld, double halfHeight, double timeStep) {
  if (!transient) return 0;
  return 2 * uOld * halfHeight * kWaterDensity / timeStep;
}

int raisedCount(int count, double ratio) {
  const double raised = static_cast<double>(count) + std::trunc(ratio);
  if (!(raised < static_cast<double>(INT_MAX))) return INT_MAX;
  if (raised < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(raised);
}

}  // namespace yield

namespace {

using yield::Tiny;

// Hysteresis of the counters: a cell counts up above the upper and down
// below the lower threshold.
constexpr double CountUpAbove = 1.1;
constexpr double CountDownBelow = 0.9;
constexpr int YieldedCount = 2;

// The cells c0..c1 of the block the methods work on.
struct BlockCells {
  int first = 0, last = -1;
  bool has(int c) const { return c >= first && c <= last; }
  // A column's top cell has no cell above it in the block.
  bool isTop(int c) const { return Ccellt[c] < first; }
};

bool isBottom(int c) { return Ccellb[c] == 0; }

// The block's cell range, empty for a block number outside the table or a
// range the cell arrays do not hold.
BlockCells cellsOf(int block) {
  if (block < 1 || block > NoBlocks || block >= MaxBlocks) return {};
  const Block& b = Blocks[block];
  if (b.firstCell < 1 || b.lastCell > NoCells || b.firstCell > b.lastCell) return {};
  return {b.firstCell, b.lastCell};
}

// Calls visit(top, c) for the cells of every column of the block, from its
// top cell down to its bottom cell; columns in the order of their top cells.
template <class Visit>
void forEachColumnTopDown(const BlockCells& b, Visit visit) {
  for (int top = b.first; top <= b.last; ++top) {
    if (!b.isTop(top)) continue;
    for (int c = top; b.has(c);) {
      visit(top, c);
      const int below = Ccellb[c];
      if (below >= c) break;  // the cells of a column are numbered upwards
      c = below;
    }
  }
}

// Calls visit(c) for the cells of every column of the block, from its
// bottom cell up; columns in the order of their bottom cells.
template <class Visit>
void forEachColumnBottomUp(const BlockCells& b, Visit visit) {
  for (int bottom = b.first; bottom <= b.last; ++bottom) {
    if (!isBottom(bottom)) continue;
    for (int c = bottom; b.has(c);) {
      visit(c);
      const int above = Ccellt[c];
      if (above <= c) break;
      c = above;
    }
  }
}

// The interface steps need the interface level per column and the column of
// every cell.
bool interfaceKept() { return Byieldlevel.allocated() && Cbed.allocated(); }

// The bed cell of c's column, 0 when the cell has none the interface array
// holds.
int bedCellOf(int c) {
  const int r = Cbed[c];
  return r > 0 && static_cast<std::size_t>(r) < Byieldlevel.size() ? r : 0;
}

double bottomArea(int c) {
  const int s = Csurfb[c];
  return s > 0 ? Fareaz[s] : 0;
}

double horizontalDistance(int a, int b) { return std::hypot(Cxcenter[b] - Cxcenter[a], Cycenter[b] - Cycenter[a]); }
double distance(int a, int b) {
  return std::hypot(Cxcenter[b] - Cxcenter[a], Cycenter[b] - Cycenter[a], Czcenter[b] - Czcenter[a]);
}

double resistanceOf(int c) { return yield::yieldResistance(Pres[c], FSets.YieldFriction, FSets.YieldCohesion); }

// The inertial stress of c from its previous-time velocity; the old values
// exist only in transient runs.
double inertiaOf(int c) {
  const bool transient = isTransient() && static_cast<std::size_t>(c) < U_old.size();
  return yield::inertialStress(transient, transient ? U_old[c] : 0, Ckdist[c], TimeStep);
}

// Step 2 of the stencil: the vertical pair around c. The cell above counts
// only inside the block. `widened` (method 2) blends in the pairs one cell
// further down and up, 0.67 / 0.33.
void setVerticalPair(const BlockCells& b, int c, bool widened, yield::PressureStencil& s) {
  const int t = Ccellt[c], bl = Ccellb[c];
  const bool upper = t >= b.first;
  const auto pair = [&s](int hi, int lo) {
    s.dpVertical = Pres[hi] - Pres[lo];
    s.dzVertical = Czcenter[hi] - Czcenter[lo];
  };
  if (bl > 0 && upper) {
    pair(t, bl);
    if (!widened) return;
    const auto blend = [&s](int hi, int lo) {
      s.dpVertical = 0.67 * s.dpVertical + 0.33 * (Pres[hi] - Pres[lo]);
      s.dzVertical = 0.67 * s.dzVertical + 0.33 * (Czcenter[hi] - Czcenter[lo]);
    };
    if (const int bb = Ccellb[bl]; bb > 0) blend(t, bb);
    if (const int tt = Ccellt[t]; tt > 0) blend(tt, bl);
  } else if (upper) {
    pair(t, c);
  } else if (bl > 0) {
    pair(c, bl);
  } else {
    s.dpVertical = 0;
    s.dzVertical = Tiny;
  }
}

// Step 3 of the stencil: the pair along i, the cell itself standing in for a
// missing side. False when c has neither side.
bool setPairAlongI(int c, yield::PressureStencil& s) {
  const int w = Ccellw[c], e = Ccelle[c];
  if (w <= 0 && e <= 0) return false;
  const int west = w > 0 ? w : c, east = e > 0 ? e : c;
  s.dpAlong = Pres[east] - Pres[west];
  s.distance = distance(west, east);
  s.rise = Czcenter[east] - Czcenter[west];
  s.halfWidth = w > 0 && e > 0 ? 0.5 * horizontalDistance(west, east) : horizontalDistance(west, east);
  return true;
}

// The horizontal pressure force (N) on c's face across i: the horizontal
// pressure difference across the cell times the face area, of which the
// top cell of the water column counts half.
double horizontalForce(const BlockCells& b, int c, bool widened) {
  yield::PressureStencil s;
  setVerticalPair(b, c, widened, s);
  if (!setPairAlongI(c, s)) return 0;
  double area = 4 * Cjdist[c] * Ckdist[c];
  if (Ccellt[c] == 0) area *= 0.5;
  return yield::horizontalPressureDifference(s) * area;
}

// Walks every column of the block from the top down, summing the horizontal
// pressure forces, and calls visit(c, tau) with the driving shear stress at
// the base of each cell: the summed force over the cell's bottom area (0 on
// a bottom face without area).
template <class Visit>
void forEachDrivingShear(const BlockCells& b, bool widened, Visit visit) {
  double force = 0;
  forEachColumnTopDown(b, [&](int top, int c) {
    if (c == top) force = 0;
    force += horizontalForce(b, c, widened);
    const double area = bottomArea(c);
    visit(c, area > 0 ? std::fabs(force) / area : 0.0);
  });
}

// Smoothing of the ratio along i with the current values of the side cells.
void smoothAlongI(int c) {
  const int w = Ccellw[c], e = Ccelle[c];
  if (w > 0 && e > 0)
    Cyield[c] = 0.125 * Cyield[w] + 0.75 * Cyield[c] + 0.125 * Cyield[e];
  else if (w > 0 || e > 0)
    Cyield[c] = 0.125 * Cyield[w > 0 ? w : e] + 0.875 * Cyield[c];
}

// --- Counters and interface level of methods 0 and 3 ---------------------------

// Each column from its top down: a bottom cell starts again at 0; any other
// cell counts up above the upper threshold where it lies clear of the
// interface (it is the top cell or the centre above it lies above the
// interface level), by 1 or (`byRatio`) by its ratio truncated, and down by
// 1 below the lower threshold.
void countTowardsYield(const BlockCells& b, bool byRatio) {
  forEachColumnTopDown(b, [&](int top, int c) {
    if (isBottom(c)) {
      Cyieldcount[c] = 0;
      return;
    }
    const int r = bedCellOf(c);
    const bool clear = c == top || Czcenter[Ccellt[c]] > Byieldlevel[r];
    if (Cyield[c] > CountUpAbove && clear)
      Cyieldcount[c] = byRatio ? yield::raisedCount(Cyieldcount[c], Cyield[c]) : Cyieldcount[c] + 1;
    else if (Cyield[c] < CountDownBelow)
      Cyieldcount[c] -= 1;
  });
}

// A yielded cell carries every cell above it in its column with it.
void spreadYieldUpwards(const BlockCells& b) {
  Cyieldcount[0] = 0;
  forEachColumnBottomUp(b, [](int c) {
    const int below = Ccellb[c];
    if (Cyieldcount[c] < YieldedCount && below > 0 && Cyieldcount[below] > 1) Cyieldcount[c] = YieldedCount;
  });
  Cyieldcount[0] = 0;
}

// The interface level relaxes towards the top of a column where nothing
// yields, and towards the face between a stable cell and a yielded cell
// above it (a cell above whose counter exceeds `aboveCount`).
void relaxInterfaceByCounts(const BlockCells& b, int aboveCount) {
  for (int c = b.first; c <= b.last; ++c) {
    const int r = bedCellOf(c);
    if (r == 0 || Cyieldcount[c] >= YieldedCount) continue;
    if (b.isTop(c))
      Byieldlevel[r] = 0.9 * Byieldlevel[r] + 0.1 * (Czcenter[c] + Ckdist[c]);
    else if (Cyieldcount[Ccellt[c]] > aboveCount)
      Byieldlevel[r] = 0.9 * Byieldlevel[r] + 0.05 * (Czcenter[c] + Czcenter[Ccellt[c]]);
  }
}

// Over the bed cells of the block but the first and the last: no interface
// peak above both neighbours in numbering, then no pit deeper than the
// height of the column's bottom cell below the lower neighbour.
void smoothInterface(const BlockCells& b) {
  const int r0 = Cbed[b.first] + 1, r1 = Cbed[b.last] - 1;
  if (r0 < 2 || static_cast<std::size_t>(r1) + 1 >= Byieldlevel.size()) return;
  for (int r = r0; r <= r1; ++r)
    Byieldlevel[r] = std::min(Byieldlevel[r], std::max(Byieldlevel[r - 1], Byieldlevel[r + 1]));
  for (int r = r0; r <= r1; ++r)
    Byieldlevel[r] =
        std::max(Byieldlevel[r], std::min(Byieldlevel[r - 1], Byieldlevel[r + 1]) - 2 * Ckdist[Bcellt[r]]);
}

// Cells above the interface count up to the yielded state, cells below it
// count down.
void countAgainstInterface(const BlockCells& b) {
  for (int c = b.first; c <= b.last; ++c) {
    const int r = bedCellOf(c);
    if (r == 0) continue;
    if (Czcenter[c] > Byieldlevel[r] && Cyieldcount[c] <= 1)
      Cyieldcount[c] += 1;
    else if (Czcenter[c] < Byieldlevel[r] && Cyieldcount[c] > 0)
      Cyieldcount[c] -= 1;
  }
}

// Steps 2 to 6 of methods 0 and 3.
void settleCounters(const BlockCells& b, bool countByRatio, int interfaceAboveCount) {
  const bool withInterface = interfaceKept();
  if (withInterface) countTowardsYield(b, countByRatio);
  spreadYieldUpwards(b);
  if (!withInterface) return;
  relaxInterfaceByCounts(b, interfaceAboveCount);
  smoothInterface(b);
  countAgainstInterface(b);
}

// --- Ratio profile and interface level of methods 1 and 2 --------------------

// No cell's ratio below that of the cell under it.
void carryRatioUpwards(const BlockCells& b) {
  forEachColumnBottomUp(b, [](int c) {
    const int below = Ccellb[c];
    if (below > 0) Cyield[c] = std::max(Cyield[c], Cyield[below]);
  });
  Cyield[0] = 0;
}

// The interface level relaxes towards the top of a column where nothing
// yields, and towards the level between a cell and the cell above it where
// the ratio, linear between their centres, crosses 1. Then the smoothing,
// and the state: yielded above the interface, stable below it.
void settleByRatioProfile(const BlockCells& b) {
  if (!interfaceKept()) return;
  for (int c = b.first; c <= b.last; ++c) {
    const int r = bedCellOf(c);
    if (r == 0 || !(Cyield[c] < 1)) continue;
    if (b.isTop(c)) {
      Byieldlevel[r] = 0.9 * Byieldlevel[r] + 0.1 * (Czcenter[c] + Ckdist[c]);
    } else if (const int t = Ccellt[c]; Cyield[t] > 1) {
      const double share = (1 - Cyield[c]) / (Cyield[t] - Cyield[c]);
      const double crossing = Czcenter[c] * (1 - share) + Czcenter[t] * share;
      Byieldlevel[r] = 0.9 * Byieldlevel[r] + 0.1 * crossing;
    }
  }
  smoothInterface(b);
  for (int c = b.first; c <= b.last; ++c) {
    const int r = bedCellOf(c);
    if (r > 0) Cyieldcount[c] = Byieldlevel[r] <= Czcenter[c] ? YieldedCount : 0;
  }
}

// Where a cell's ratio stands above both neighbours along i it is brought
// down to 1.05 times their mean.
void limitPeaksAlongI(const BlockCells& b) {
  forEachColumnBottomUp(b, [](int c) {
    const int w = Ccellw[c], e = Ccelle[c];
    if (w > 0 && e > 0 && Cyield[w] < Cyield[c] && Cyield[e] < Cyield[c])
      Cyield[c] = std::min(Cyield[c], 0.525 * (Cyield[w] + Cyield[e]));
  });
}

// The methods write the ratio and the counters; without them there is
// nothing to compute.
bool yieldArraysKept() { return Cyield.allocated() && Cyieldcount.allocated(); }

}  // namespace

double integrateColumnPressure(double z, int cell) {
  double sum = 0;
  for (int x = cell; x >= 1;) {
    const double bottom = Czcenter[x] - Ckdist[x], top = Czcenter[x] + Ckdist[x];
    if (bottom > z)
      sum += 2 * Pres[x] * Ckdist[x];
    else if (top > z)
      sum += Pres[x] * (top - z);
    else
      break;
    const int below = Ccellb[x];
    if (below >= x) break;  // the cells of a column are numbered upwards
    x = below;
  }
  return sum;
}

void computeYieldRatio(int block) {
  const BlockCells b = cellsOf(block);
  if (!yieldArraysKept() || b.first > b.last) return;
  forEachDrivingShear(b, false, [](int c, double tau) {
    Cyield[c] = 0.9 * Cyield[c] + 0.1 * yield::yieldRatio(tau + inertiaOf(c), resistanceOf(c));
    smoothAlongI(c);
  });
  settleCounters(b, false, 1);
}

void computeYieldRatio1(int block) {
  const BlockCells b = cellsOf(block);
  if (!yieldArraysKept() || b.first > b.last) return;
  computeCoefficients(Blocks[block].firstSurface, Blocks[block].lastSurface);
  // The centre coefficient takes the same small addition as the source: a
  // cell without neighbour coefficients gets its own excess ratio.
  forEachDrivingShear(b, false, [](int c, double tau) {
    Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c] + Tiny;
    Csource[c] = Cap[c] * (yield::yieldRatio(tau, resistanceOf(c)) - 1);
  });
  {
    // Solved for the block's cells alone: the other cells hold the
    // coefficients of the flow equation last assembled.
    ScopedValue<Row<double>> onRatio(Cf, viewOf(Cyield));
    ScopedValue<int> first(FirstCell, b.first), last(LastCell, b.last);
    solveEquation();
  }
  carryRatioUpwards(b);
  settleByRatioProfile(b);
}

void computeYieldRatio2(int block) {
  const BlockCells b = cellsOf(block);
  if (!yieldArraysKept() || b.first > b.last) return;
  forEachDrivingShear(b, true, [](int c, double tau) {
    Cyield[c] = 0.95 * Cyield[c] + 0.05 * yield::yieldRatio(tau, resistanceOf(c));
    smoothAlongI(c);
  });
  Cyield[0] = 0;
  limitPeaksAlongI(b);
  carryRatioUpwards(b);
  settleByRatioProfile(b);
}

void computeYieldRatio3(int block) {
  const BlockCells b = cellsOf(block);
  if (!yieldArraysKept() || b.first > b.last) return;
  forEachColumnTopDown(b, [](int top, int c) {
    const int w = Ccellw[top], e = Ccelle[top];
    const double z = Czcenter[c];
    const auto p = [z](int x) { return integrateColumnPressure(z, x); };
    double f = 0;
    if (w > 0 && e > 0)
      f = p(w) - p(e);
    else if (w > 0)
      f = 2 * (p(w) - p(top));
    else if (e > 0)
      f = 2 * (p(top) - p(e));
    const double area = bottomArea(c);
    const double driving = area > 0 ? Cjdist[c] * std::fabs(f) / area : 0;
    Cyield[c] = yield::yieldRatio(driving + inertiaOf(c), resistanceOf(c));
  });
  settleCounters(b, true, 0);
}

void computeYieldRatioByMethod() {
  const int block = (NoBlocks >= 2 && Blocks[2].lowerLayerFlag > 0) ? 2 : 1;
  switch (FSets.YieldMethod) {
    case 0: computeYieldRatio(block); break;
    case 1: computeYieldRatio1(block); break;
    case 2: computeYieldRatio2(block); break;
    case 3: computeYieldRatio3(block); break;
    default: break;
  }
}

}  // namespace quelm
