// Density-driven sources: the baroclinic pressure forces of horizontal
// temperature differences in the U and V equations, and the damping of W in
// stable stratification.
//
// The weight of the water above a cell differs from column to column when
// the density does; the difference of those weights across a cell pushes it
// towards the lighter side. Each variant takes from every cell its height
// share of a column force, so that the term drives a circulation within the
// column rather than the column as a whole.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "flow/discretisation/sources.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

double waterDensity(double t) { return 0.9999726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816)); }

double temperatureBuoyancy(double volume, double ref, double t) {
  return kSpecificWeight * volume * (waterDensity(ref) - waterDensity(t));
}

double faceConsistentBuoyancy(bool hasBelow, double below, double own, bool hasAbove, double above) {
  const double low = 0.5 * (below + own), high = 0.5 * (own + above);
  if (hasBelow && hasAbove) return 0.5 * (low + high);
  if (hasBelow) return low;
  if (hasAbove) return high;
  return own;
}

double sideDifference(bool hasMinus, bool hasPlus, double minus, double centre, double plus) {
  if (hasMinus && hasPlus) return 0.5 * (plus - minus);
  if (hasPlus) return plus - centre;
  if (hasMinus) return centre - minus;
  return 0;
}

double baroclinicForce(double areaW, double areaE, double areaS, double areaN, double dI, double dJ) {
  return kSpecificWeight * 0.5 * ((areaW + areaE) * dI + (areaS + areaN) * dJ);
}

double stratificationDamping(double gradient, double volume, double timeStep) {
  const double k = kGravity * timeStep * volume * gradient * kWaterDensity;
  return k > 0 ? k : 0;
}

namespace {

// F 69, second integer 3: the depth-following variant.
constexpr int kDepthFollowingDensity = 3;
// Cells whose centres differ by less than this lie at one level.
constexpr double kSameLevel = 1e-7;

Row<double> temperature() { return Ccomp[0]; }

// Half-height-weighted density of cell x; 0 for a missing cell.
double weightedDensity(int x) { return x > 0 ? waterDensity(temperature()[x]) * Ckdist[x] : 0; }

// The four side neighbours of a cell.
struct Sides {
  int e, w, n, s;
};
Sides sidesOf(int m) {
  if (m <= 0) return {0, 0, 0, 0};
  return {Ccelle[m], Ccellw[m], Ccelln[m], Ccells[m]};
}

// The force of cell m in the direction of the current equation (1 x, 2 y).
double cellForce(int m, double dI, double dJ) {
  const Vec1<double>& area = Equation == 1 ? Fareax : Fareay;
  const auto a = [&area](int s) { return s > 0 ? area[s] : 0.0; };
  return baroclinicForce(a(Csurfw[m]), a(Csurfe[m]), a(Csurfs[m]), a(Csurfn[m]), dI, dJ);
}

// The cells of the column whose top cell is c, from the top down.
std::vector<int> columnDown(int c) {
  std::vector<int> cells;
  forEachCellFrom(c, Ccellb, [&cells](int m) { cells.push_back(m); });
  return cells;
}

// The running density-integral differences of a walk down a column: each
// step adds the integral from the centre of the cell above to the centre of
// the current cell, for the cell itself and for each side neighbour.
class CumulativeWalk {
 public:
  struct Increments {
    double c = 0, e = 0, w = 0, n = 0, s = 0;
  };

  void step(int m) {
    const Sides now = sidesOf(m), before = sidesOf(previous_);
    inc_.c = weightedDensity(m) + weightedDensity(previous_);
    inc_.e = weightedDensity(now.e) + weightedDensity(before.e);
    inc_.w = weightedDensity(now.w) + weightedDensity(before.w);
    inc_.n = weightedDensity(now.n) + weightedDensity(before.n);
    inc_.s = weightedDensity(now.s) + weightedDensity(before.s);
    dI_ += sideDifference(now.w > 0, now.e > 0, inc_.w, inc_.c, inc_.e);
    dJ_ += sideDifference(now.s > 0, now.n > 0, inc_.s, inc_.c, inc_.n);
    previous_ = m;
  }
  const Increments& increments() const { return inc_; }
  double dI() const { return dI_; }
  double dJ() const { return dJ_; }

 private:
  int previous_ = 0;
  Increments inc_;
  double dI_ = 0, dJ_ = 0;
};

// Csource of cell m loses the buoyancy-scaled force less its height share
// of the column force.
void subtractCellSource(int m, double force, double columnForce, double height) {
  Csource[m] -= FSets.BuoyancyFactor * (force - Ckdist[m] * columnForce / height);
}

// --- Cumulative variant ---

// A side neighbour of m lies at another level: there the walk of the
// cumulative variant stops.
bool sideLevelDiffers(int m) {
  const Sides x = sidesOf(m);
  for (int nb : {x.e, x.w, x.n, x.s})
    if (nb > 0 && std::fabs(Czcenter[nb] - Czcenter[m]) > kSameLevel) return true;
  return false;
}

// The cells of the column from c down to the cell above the first whose
// side neighbours lie at another level.
std::vector<int> levelColumn(int c) {
  std::vector<int> cells;
  for (int m = c, steps = 0; isCell(m) && !sideLevelDiffers(m) && steps < NoCells; m = Ccellb[m], ++steps)
    cells.push_back(m);
  return cells;
}

void cumulativeColumn(int c) {
  const std::vector<int> column = levelColumn(c);
  if (column.empty()) return;
  double height = 0, meanI = 0, meanJ = 0, total = 0;
  double de = 0, sumE = 0, heightE = 0, dn = 0, sumN = 0, heightN = 0;
  CumulativeWalk walk;
  for (int m : column) {
    walk.step(m);
    const auto& inc = walk.increments();
    const double h = Ckdist[m];
    height += h;
    meanI += h * walk.dI();
    meanJ += h * walk.dJ();
    total += cellForce(m, walk.dI(), walk.dJ());
    if (isCell(Ccelle[m])) de += inc.e - inc.c, sumE += h * de, heightE += h;
    if (isCell(Ccelln[m])) dn += inc.n - inc.c, sumN += h * dn, heightN += h;
  }
  if (!(height > 0)) return;
  meanI /= height;
  meanJ /= height;
  double east = -sumE / (heightE + 1e-30), north = -sumN / (heightN + 1e-30);
  CumulativeWalk again;
  for (int m : column) {
    again.step(m);
    const auto& inc = again.increments();
    subtractCellSource(m, cellForce(m, again.dI(), again.dJ()), total, height);
    CdensGradI[m] = again.dI() - meanI;
    CdensGradJ[m] = again.dJ() - meanJ;
    if (isCell(Ccelle[m])) east += inc.e - inc.c, FdensCorr[Csurfe[m]] = east;
    if (isCell(Ccelln[m])) north += inc.n - inc.c, FdensCorr[Csurfn[m]] = north;
  }
}

// --- Column-mean variant ---

// The mean density of the side column starting at `first`, over as many
// cells as the column has; `present` false when the column's top cell has
// no neighbour on that side.
struct SideMean {
  bool present;
  double density;
};
SideMean sideColumnMean(int first, int cells) {
  double weighted = 0, height = 0;
  for (int x = first, k = 0; x > 0 && k < cells; x = Ccellb[x], ++k) weighted += weightedDensity(x), height += Ckdist[x];
  return {first > 0, weighted / (height + 1e-30)};
}

// The factor of method 3: the column force over the summed cell forces,
// kept within 0.1..1.
double columnForceRatio(const std::vector<int>& column, double columnForce) {
  double sum = 0;
  CumulativeWalk walk;
  for (int m : column) {
    walk.step(m);
    sum += -FSets.BuoyancyFactor * cellForce(m, walk.dI(), walk.dJ());
  }
  const double phi = -columnForce / (sum + 1e-30);
  return phi <= 0.1 ? 0.1 : (phi >= 1 ? 1.0 : phi);
}

void columnMeanColumn(int c) {
  const std::vector<int> column = columnDown(c);
  const int n = static_cast<int>(column.size()), bottom = column.back();
  double weighted = 0, height = 0;
  for (int m : column) weighted += weightedDensity(m), height += Ckdist[m];
  // A column collapsed to no height has no force to share.
  if (!(height > 0) || !(Ckdist[bottom] > 0)) return;
  const double own = weighted / height;
  const Sides top = sidesOf(c), low = sidesOf(bottom);
  const SideMean e = sideColumnMean(top.e, n), w = sideColumnMean(top.w, n);
  const SideMean no = sideColumnMean(top.n, n), so = sideColumnMean(top.s, n);
  // A side that the bottom cell has but the top cell lacks has no side
  // column to average: it counts as absent, like a wall.
  const double dI = sideDifference(low.w > 0 && w.present, low.e > 0 && e.present, w.density, own, e.density);
  const double dJ = sideDifference(low.s > 0 && so.present, low.n > 0 && no.present, so.density, own, no.density);
  const double columnForce = cellForce(bottom, dI, dJ) * height * height / Ckdist[bottom];
  const double phi = FSets.DensitySourceMethod == kDensityColumnMeanScaled ? columnForceRatio(column, columnForce) : 1.0;
  CumulativeWalk walk;
  for (int m : column) {
    walk.step(m);
    subtractCellSource(m, phi * cellForce(m, walk.dI(), walk.dJ()), columnForce, height);
  }
}

// --- Depth-following variant ---

// The temperature of the column whose top cell is `top` at level z: linear
// between the two cell centres around z, the top cell's value above its
// centre, the bottom cell's within its lower half. False below that: the
// level lies under the side column's bed.
bool temperatureAtLevel(int top, double z, double& value) {
  const Row<double> t = temperature();
  int j = top;
  for (int steps = 0; isCell(j) && !(Czcenter[j] < z) && steps < NoCells; ++steps) {
    if (Ccellb[j] <= 0) {
      if (z < Czcenter[j] - Ckdist[j]) return false;
      value = t[j];
      return true;
    }
    j = Ccellb[j];
  }
  const int u = Ccellt[j];
  if (u <= 0) {
    value = t[j];
    return true;
  }
  const double f = (Czcenter[u] - z) / (Czcenter[u] - Czcenter[j] + 1e-30);
  value = (1 - f) * t[u] + f * t[j];
  return true;
}

double waterLevel(int m) { return Czcenter[m] + Ckdist[m]; }

// One side of the column in the depth-following variant: the water-level
// difference to the side column and the running side integral.
struct DepthSide {
  int (*neighbour)(int);
  double levelDifference = 0;
  double above = 0;  // side integral over the cells above the current one
  double integral = 0;
  bool present = false;

  // The water-level difference from the first cell of the column that has
  // a neighbour on this side.
  void start(const std::vector<int>& column) {
    for (int m : column) {
      const int x = neighbour(m);
      if (x <= 0) continue;
      levelDifference = waterLevel(column.front()) - waterLevel(topCellOf(x));
      return;
    }
  }

  // The side's density integral over `factor` half heights of cell m, at
  // the depth of m below its own water level; false when the side column
  // has no water there.
  bool densityAtDepth(int m, double factor, double& value) const {
    const int x = neighbour(m);
    if (std::fabs(Czcenter[m] - Czcenter[x]) < kSameLevel) {
      value = factor * weightedDensity(x);
      return true;
    }
    double t = 0;
    if (!temperatureAtLevel(topCellOf(x), Czcenter[m] - levelDifference, t)) return false;
    value = factor * Ckdist[m] * waterDensity(t);
    return true;
  }

  // The integral down to the centre of m, then m's share added to `above`
  // for the cells below. A cell without a side neighbour or with dry land
  // beside it adds its own density, no difference over its height.
  void step(int m) {
    const int x = neighbour(m);
    double half = 0, whole = 0;
    present = x > 0 && densityAtDepth(m, 1, half);
    if (!present) half = weightedDensity(m);
    integral = above + half;
    if (!(x > 0 && densityAtDepth(m, 2, whole))) whole = 2 * weightedDensity(m);
    above += whole;
  }
};

int eastOf(int m) { return Ccelle[m]; }
int westOf(int m) { return Ccellw[m]; }
int northOf(int m) { return Ccelln[m]; }
int southOf(int m) { return Ccells[m]; }

void depthFollowingColumn(int c) {
  const std::vector<int> column = columnDown(c);
  DepthSide e{eastOf}, w{westOf}, n{northOf}, s{southOf};
  for (DepthSide* side : {&e, &w, &n, &s}) side->start(column);
  double ownAbove = 0, height = 0, total = 0;
  std::vector<double> forces;
  for (int m : column) {
    const double own = ownAbove + weightedDensity(m);
    ownAbove += 2 * weightedDensity(m);
    for (DepthSide* side : {&e, &w, &n, &s}) side->step(m);
    const double dI = sideDifference(w.present, e.present, w.integral, own, e.integral);
    const double dJ = sideDifference(s.present, n.present, s.integral, own, n.integral);
    forces.push_back(cellForce(m, dI, dJ));
    height += Ckdist[m];
    total += forces.back();
  }
  if (!(height > 0)) return;
  for (size_t k = 0; k < column.size(); ++k) subtractCellSource(column[k], forces[k], total, height);
}

// --- Selection ---

enum class HorizontalVariant { None, DepthFollowing, ColumnMean, Cumulative };

HorizontalVariant horizontalVariant() {
  if (FSets.PressureDensityVariant == kDepthFollowingDensity) return HorizontalVariant::DepthFollowing;
  if (densityColumnMean()) return HorizontalVariant::ColumnMean;
  if (FSets.DensitySourceMethod <= kDensityCumulative && FSets.GridAlgorithm == kGridStandard) return HorizontalVariant::Cumulative;
  return HorizontalVariant::None;
}

void logNoHorizontalTermOnce() {
  static bool logged = false;
  if (logged) return;
  logged = true;
  logWrite("Density differences (F 40) give no force in the U and V equations: the cumulative variant needs "
           "F 64 = 0 (now %d) and F 69 asks for no other (first integer %d, second %d)\n",
           FSets.GridAlgorithm, FSets.DensitySourceMethod, FSets.PressureDensityVariant);
}

void addHorizontalDensitySources() {
  const HorizontalVariant variant = horizontalVariant();
  if (variant == HorizontalVariant::None) {
    logNoHorizontalTermOnce();
    return;
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ccellt[c] != 0) continue;
    if (variant == HorizontalVariant::DepthFollowing) depthFollowingColumn(c);
    else if (variant == HorizontalVariant::ColumnMean) columnMeanColumn(c);
    else cumulativeColumn(c);
  }
}

// The vertical density gradient at cell c (1/m), positive when the water
// above is lighter; 0 in a column of one cell.
double verticalDensityGradient(int c) {
  const Row<double> t = temperature();
  const int above = Ccellt[c], below = Ccellb[c];
  if (above <= 0 && below <= 0) return 0;
  if (above <= 0) return -(waterDensity(t[c]) - waterDensity(t[below])) / (Ckdist[below] + Ckdist[c]);
  if (below <= 0) return -(waterDensity(t[above]) - waterDensity(t[c])) / (Ckdist[above] + Ckdist[c]);
  return -(waterDensity(t[above]) - waterDensity(t[below])) / (Czcenter[above] - Czcenter[below]);
}

// The damping of W: taken out of the source as far as that drives it
// towards zero, the rest into the centre coefficient.
void addStratificationTerm() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double k = stratificationDamping(verticalDensityGradient(c), Cvol[c], TimeStep);
    double r = Csource[c] / (W[c] * k + 1e-10);
    r = r <= 0 ? 0 : (r >= 1 ? 1 : r);
    Csource[c] -= W[c] * k * r;
    Cap[c] += (1 - r) * k;
  }
}

}  // namespace

void addDensitySources() {
  if (FSets.TemperatureFlag != kTemperatureComponent || !(FSets.BuoyancyFactor > 0) || !Ccomp.allocated()) return;
  if (Equation == 1 || Equation == 2) addHorizontalDensitySources();
  else if (Equation == 3 && stratificationTermOn() && GSets.NoInitTempPoints > 0) addStratificationTerm();
}

}  // namespace quelm
