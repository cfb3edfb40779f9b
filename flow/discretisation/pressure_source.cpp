// The pressure force on each cell as an explicit source of the momentum
// equations: pressure differences along the cell's grid directions weighted
// with the area vectors of its faces.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {


double pressure(int i) { return Pres[i]; }
// Pressure plus the hydrostatic part of the height: uniform in still water.
double piezometric(int i) { return Pres[i] + kSpecificWeight * Czcenter[i]; }

// The W equation carries the weight of the water (F 181 without a yield
// block), so the pressure holds its hydrostatic part. The horizontal forces
// then take the differences of the piezometric pressure: on layers that
// follow an uneven bed the face areas and the centre differences of a cell
// at a wall or on a hump do not cancel the vertical pressure rise exactly,
// and that part alone would push still water sideways by the weight of the
// water column. The vertical force keeps the pressure, balancing the weight.
bool horizontalFromPiezometric(int equation) {
  return (equation == 1 || equation == 2) && weightInVerticalMomentum();
}

// The difference of x across c from its minus neighbour m to its plus
// neighbour p (0 = none): central with both, one-sided with one. Inlined:
// it runs three times for every cell of every momentum equation.
template <class Value>
[[gnu::always_inline]] inline double firstOrder(Value x, int c, int m, int p) {
  if (m > 0 && p > 0) return 0.5 * (x(p) - x(m));
  if (p > 0) return x(p) - x(c);
  if (m > 0) return x(c) - x(m);
  return 0;
}

// As firstOrder, but one-sided differences of second order where the second
// neighbour on the same side (mm, pp) exists.
template <class Value>
double secondOrder(Value x, int c, int m, int p, int mm, int pp) {
  if (m > 0 && p > 0) return 0.5 * (x(p) - x(m));
  if (p > 0) return pp > 0 ? 0.5 * (4 * x(p) - 3 * x(c) - x(pp)) : x(p) - x(c);
  if (m > 0) return mm > 0 ? 0.5 * (3 * x(c) - 4 * x(m) + x(mm)) : x(c) - x(m);
  return 0;
}

// The neighbour beyond neighbour n on the same side, 0 when n is none.
int beyond(const Vec1<int>& side, int n) { return n > 0 ? side[n] : 0; }

struct Differences {
  double dI = 0, dJ = 0, dK = 0;
  bool full = true;  // the x and y forms include the bottom and top faces
};

// The x or y form with the area-vector component of those faces.
double horizontalForm(const Vec1<double>& area, int c, const Differences& d) {
  double s = (area[Csurfw[c]] + area[Csurfe[c]]) * d.dI + (area[Csurfs[c]] + area[Csurfn[c]]) * d.dJ;
  if (d.full) s += (area[Csurfb[c]] + area[Csurft[c]]) * d.dK;
  return 0.5 * s;
}

// The force of the differences on the equation being assembled; the vertical
// form takes the top face only.
double force(int equation, int c, const Differences& d) {
  if (equation == 1) return horizontalForm(Fareax, c, d);
  if (equation == 2) return horizontalForm(Fareay, c, d);
  return Fareaz[Csurft[c]] * d.dK;
}

double distance(int a, int b) {
  return std::hypot(Cxcenter[b] - Cxcenter[a], Cycenter[b] - Cycenter[a], Czcenter[b] - Czcenter[a]);
}
double horizontalDistance(int a, int b) { return std::hypot(Cxcenter[b] - Cxcenter[a], Cycenter[b] - Cycenter[a]); }

// Replaces a difference along a sloping grid line by the horizontal pressure
// gradient at the cell's level times the horizontal centre spacing, using the
// vertical difference dK over the vertical spacing Dk. dK gets 1e-20 added
// for every corrected direction.
double terrainFollowing(int c, int m, int p, double& dK, double Dk) {
  double d, L, Lh, theta;
  auto slope = [](double rise, double length) { return std::asin(std::clamp(rise / length, -1.0, 1.0)); };
  if (m > 0 && p > 0) {
    d = 0.5 * (Pres[p] - Pres[m]);
    L = distance(m, p);
    Lh = 0.5 * horizontalDistance(m, p);
    theta = slope(Czcenter[p] - Czcenter[m], L);
    L *= 0.5;
  } else if (p > 0) {
    d = Pres[p] - Pres[c];
    L = distance(c, p);
    Lh = horizontalDistance(c, p);
    theta = slope(Czcenter[p] - Czcenter[c], L);
  } else if (m > 0) {
    d = Pres[c] - Pres[m];
    L = distance(m, c);
    Lh = horizontalDistance(m, c);
    theta = slope(Czcenter[c] - Czcenter[m], L);
  } else {
    return 0;
  }
  const double thetaN = 1.570796326 - theta;
  dK += 1e-20;
  const double q = d * Dk / (dK * L);
  const double phi = std::atan((q - std::cos(thetaN)) / std::sin(thetaN));
  return std::sin(phi) * dK / (std::cos(phi) * Dk) * Lh;
}

// Schemes 4 and 7: vertical first, then the corrected i and j differences.
// The correction removes the hydrostatic part of a difference along a
// sloping grid line with the vertical pressure rise in the cell's column.
// Where the pressure holds that part (`hydrostaticPart`) but a cell is alone
// in its column, there is no rise to correct with: the cell takes the plain
// differences of the piezometric pressure, which has no hydrostatic part.
Differences terrainFollowingDifferences(int c, bool yieldBlend, bool hydrostaticPart) {
  Differences d;
  d.full = false;
  const int t = Ccellt[c], b = Ccellb[c];
  if (hydrostaticPart && t <= 0 && b <= 0) {
    d.dI = firstOrder(piezometric, c, Ccellw[c], Ccelle[c]);
    d.dJ = firstOrder(piezometric, c, Ccells[c], Ccelln[c]);
    return d;
  }
  double Dk;
  if (t > 0 && b > 0) {
    d.dK = 0.5 * (Pres[t] - Pres[b]);
    Dk = 0.5 * (Ckdist[t] + 2 * Ckdist[c] + Ckdist[b]);
  } else if (t > 0) {
    d.dK = Pres[t] - Pres[c];
    Dk = Ckdist[c] + Ckdist[t];
  } else if (b > 0) {
    d.dK = Pres[c] - Pres[b];
    Dk = Ckdist[b] + Ckdist[c];
  } else {
    d.dK = 0;
    Dk = 1e-20;
  }
  // Above the yield surface the difference towards the cell above takes over,
  // in proportion to the jump of the yield ratio. Without the yield ratio
  // (no yield block, no slope stability) the blend is left out.
  if (yieldBlend && Cyield.allocated() && t > 0 && b > 0 && Cyield[c] > 1 && Cyield[b] < 1) {
    const double v = std::min(Cyield[c] - Cyield[b], 1.0);
    d.dK = v * (Pres[t] - Pres[c]) + (1 - v) * d.dK;
    Dk = v * (Ckdist[c] + Ckdist[t]) + (1 - v) * Dk;
  }
  d.dI = terrainFollowing(c, Ccellw[c], Ccelle[c], d.dK, Dk);
  d.dJ = terrainFollowing(c, Ccells[c], Ccelln[c], d.dK, Dk);
  return d;
}

// The value beyond interface cell c of a chain on `side` (-1 west, +1 east):
// the neighbouring block's cell across the join, at this block's pressure
// level, as pressure or piezometric pressure. False where there is none.
bool valueBeyondJoin(bool piezometricValue, int c, int side, double& value) {
  double p, z;
  if (NoProcesses < 2 || !pressureBeyondJoin(c, side, p, z)) return false;
  value = piezometricValue ? p + kSpecificWeight * z : p;
  return true;
}

// Schemes 9 and above: a face too low to carry flow is passed over, and a
// cell in a horizontal corner gets no horizontal force. From scheme 20 on a
// missing side neighbour is replaced by the neighbour of the column's bottom
// cell where the grid generator recorded one. An interface cell of a chain
// takes the neighbouring block's cell across the join as its neighbour, so
// that it is neither one-sided nor a corner where one block has a cell.
Differences lowFaceDifferences(bool piezometricValues, int c, bool bedNeighbours) {
  double (*const x)(int) = piezometricValues ? piezometric : pressure;
  int w = Ccellw[c], e = Ccelle[c], s = Ccells[c], n = Ccelln[c];
  double beyondW = 0, beyondE = 0;
  const bool joinW = w <= 0 && valueBeyondJoin(piezometricValues, c, -1, beyondW);
  const bool joinE = e <= 0 && valueBeyondJoin(piezometricValues, c, 1, beyondE);
  if (bedNeighbours && CcellwBed.allocated()) {
    if (w <= 0 && !joinW) w = CcellwBed[c];
    if (e <= 0 && !joinE) e = CcelleBed[c];
    if (s <= 0) s = CcellsBed[c];
    if (n <= 0) n = CcellnBed[c];
  }
  const double limit = std::min(0.2 * Ckdist[c], 0.1 * FSets.MinWaterDepth);
  auto low = [&](int surface, double halfWidth) { return Fareas[surface] / (2 * halfWidth) < limit; };
  // A neighbour: present, and its value.
  struct Side {
    bool present;
    double value;
  };
  auto side = [&](int m, bool join, double beyondValue) {
    return join ? Side{true, beyondValue} : Side{m > 0, m > 0 ? x(m) : 0.0};
  };
  auto difference = [&](Side m, Side p, bool lowM, bool lowP) {
    if (!m.present && !p.present) return 0.0;
    if (p.present && (!m.present || lowM)) return p.value - x(c);
    if (m.present && (!p.present || lowP)) return x(c) - m.value;
    return 0.5 * (p.value - m.value);
  };
  const Side west = side(w, joinW, beyondW), east = side(e, joinE, beyondE);
  Differences d;
  d.dI = difference(west, east, low(Csurfw[c], Cjdist[c]), low(Csurfe[c], Cjdist[c]));
  d.dJ = difference(side(s, false, 0), side(n, false, 0), low(Csurfs[c], Cidist[c]), low(Csurfn[c], Cidist[c]));
  const bool corner = (!east.present || !west.present) && (n <= 0 || s <= 0);
  if (corner) d.dI = d.dJ = 0;
  d.dK = firstOrder(x, c, Ccellb[c], Ccellt[c]);
  return d;
}

// The interface cells of a chain lack their neighbour across the join, where
// the one-sided difference along i of the schemes below would miss the
// pressure's curvature at the join: over a bed feature there that made a
// difference of first order in the column length against one block. With
// the neighbour's pressure beyond the join the interface cell takes the
// central difference, as it would inside one block.
bool centralAcrossJoins(int scheme) {
  return scheme == kGradientFirstOrder || scheme == kGradientPiezometric || scheme == kGradientPiezometricSecond ||
         scheme == kGradientSecondOrderHorizontal || scheme == kGradientFirstOrderPartial;
}

}  // namespace

double differenceAcrossJoin(double own, bool inner, double innerValue, double beyondValue, int side) {
  if (inner) return side > 0 ? 0.5 * (beyondValue - innerValue) : 0.5 * (innerValue - beyondValue);
  return side > 0 ? beyondValue - own : own - beyondValue;
}

double joinForceCorrection(double central, double own, double area, double storageFactor) {
  return storageFactor * area * (central - own);
}

namespace {

// Where the column inside the block holds fewer cells than the interface
// column, an interface cell has no neighbour inside either: one block gives
// it the one-sided difference towards its neighbour across the join, which
// it takes here from the value beyond. A cell with values beyond both of its
// sides (a block of one column) takes the central difference of the two,
// once.
void centralDifferencesAcrossJoins(int first, int last, int scheme, bool hydrostaticPart) {
  if (NoProcesses < 2 || (Equation != 1 && Equation != 2) || !centralAcrossJoins(scheme)) return;
  const bool piezometricI = hydrostaticPart || scheme == kGradientPiezometric || scheme == kGradientPiezometricSecond;
  double (*const x)(int) = piezometricI ? piezometric : pressure;
  const bool second = scheme == kGradientPiezometricSecond || scheme == kGradientSecondOrderHorizontal;
  const Vec1<double>& area = Equation == 1 ? Fareax : Fareay;
  forEachPressureBeyondInterface([&](int c, int side, double p, double z) {
    if (c < first || c > last) return;
    const int w = Ccellw[c], e = Ccelle[c];
    const double beyondValue = piezometricI ? p + kSpecificWeight * z : p;
    // The cell's own neighbour on the side away from the join, if any.
    const int inner = side > 0 ? w : e;
    if ((side > 0 ? e : w) > 0) return;
    double own = 0;  // no neighbour on either side: the scheme gave no difference
    if (inner > 0 && second)
      own = side > 0 ? secondOrder(x, c, w, e, beyond(Ccellw, w), 0) : secondOrder(x, c, w, e, 0, beyond(Ccelle, e));
    else if (inner > 0)
      own = firstOrder(x, c, w, e);
    double central;
    double otherP, otherZ;
    if (inner <= 0 && pressureBeyondJoin(c, -side, otherP, otherZ)) {
      if (side < 0) return;  // taken with the downstream side
      const double other = piezometricI ? otherP + kSpecificWeight * otherZ : otherP;
      central = 0.5 * (beyondValue - other);
    } else {
      central = differenceAcrossJoin(x(c), inner > 0, inner > 0 ? x(inner) : 0.0, beyondValue, side);
    }
    const double faceArea = 0.5 * (area[Csurfw[c]] + area[Csurfe[c]]);
    Csource[c] -= joinForceCorrection(central, own, faceArea, surfaceStorageForceFactor(c));
  });
}

}  // namespace

void addPressureGradientSource(int first, int last) { addPressureGradientSource(first, last, FSets.PressureGradientScheme); }

namespace {

// The pressure forces of cells first..last, the value of the differences
// given as a type so that it is inlined in the loop over the cells.
template <class Value>
void addPressureForces(int first, int last, int scheme, bool hydrostaticPart, Value x) {
  const bool storage = surfaceStorageForceFactorsVary();
  for (int c = first; c <= last; ++c) {
    const int w = Ccellw[c], e = Ccelle[c], s = Ccells[c], n = Ccelln[c], b = Ccellb[c], t = Ccellt[c];
    Differences d;
    switch (scheme) {
      case kGradientFirstOrder:
      case kGradientFirstOrderPartial:
        d.dI = firstOrder(x, c, w, e);
        d.dJ = firstOrder(x, c, s, n);
        d.dK = firstOrder(x, c, b, t);
        d.full = scheme == kGradientFirstOrder;
        break;
      case kGradientPiezometric:
        d.dI = firstOrder(piezometric, c, w, e);
        d.dJ = firstOrder(piezometric, c, s, n);
        d.dK = firstOrder(pressure, c, b, t);
        d.full = false;
        break;
      case kGradientPiezometricSecond:
        d.dI = secondOrder(piezometric, c, w, e, beyond(Ccellw, w), beyond(Ccelle, e));
        d.dJ = firstOrder(piezometric, c, s, n);
        d.dK = secondOrder(pressure, c, b, t, beyond(Ccellb, b), beyond(Ccellt, t));
        d.full = false;
        break;
      case kGradientSecondOrderHorizontal:
        d.dI = secondOrder(x, c, w, e, beyond(Ccellw, w), beyond(Ccelle, e));
        d.dJ = secondOrder(x, c, s, n, beyond(Ccells, s), beyond(Ccelln, n));
        d.dK = firstOrder(x, c, b, t);
        break;
      case kGradientTerrainFollowing:
      case kGradientTerrainFollowingYield:
        d = terrainFollowingDifferences(c, scheme == kGradientTerrainFollowingYield, hydrostaticPart);
        break;
      case kGradientLevelAreas:
        // The level differences are linear in the field: those of the
        // piezometric pressure are those of the pressure plus the weight
        // times those of the centre heights.
        Csource[c] -= computeGradientArea(Pres, Equation, c);
        if (hydrostaticPart) Csource[c] -= kSpecificWeight * computeGradientArea(Czcenter, Equation, c);
        continue;
      default:  // 9 and above
        d = lowFaceDifferences(hydrostaticPart, c, scheme >= kPressureGradientBedNeighbours);
        break;
    }
    Csource[c] -= force(Equation, c, d) * (Equation == 3 || !storage ? 1.0 : surfaceStorageForceFactor(c));
  }
}

}  // namespace

void addPressureGradientSource(int first, int last, int scheme) {
  if (scheme == kPressureGradientWeighted || scheme < kGradientFirstOrder) return;
  // Where the pressure holds its hydrostatic part, the horizontal forces
  // take the differences of the piezometric pressure in every scheme.
  const bool hydrostaticPart = horizontalFromPiezometric(Equation);
  if (hydrostaticPart)
    addPressureForces(first, last, scheme, hydrostaticPart, [](int i) { return piezometric(i); });
  else
    addPressureForces(first, last, scheme, hydrostaticPart, [](int i) { return pressure(i); });
  centralDifferencesAcrossJoins(first, last, scheme, hydrostaticPart);
}

void refusePressureSchemeWithoutForce() {
  if (FSets.PressureGradientScheme != kPressureGradientWeighted || !weightInVerticalMomentum()) return;
  stopRun(RefusedStatus,
          "Error: the pressure-gradient scheme F 114 = 8 adds no pressure force, and with the weight of the water "
          "in the vertical momentum (F 181 = %d; F 36 = 1 and 11 to 17 set it too) nothing holds the water up: "
          "the flow would diverge at once. Use another F 114, or F 181 = 0. The run stops.\n",
          FSets.GravityOption);
}

template <class Value>
Differences fastDifferences(Value x, int c) {
  const int w = Ccellw[c], e = Ccelle[c], s = Ccells[c], n = Ccelln[c];
  Differences d;
  if (FSets.BoundaryPressureGradientOrder == kBoundaryGradientStandard) {
    d.dI = firstOrder(x, c, w, e);
    d.dJ = firstOrder(x, c, s, n);
  } else {
    d.dI = secondOrder(x, c, w, e, beyond(Ccellw, w), beyond(Ccelle, e));
    d.dJ = secondOrder(x, c, s, n, beyond(Ccells, s), beyond(Ccelln, n));
  }
  d.dK = firstOrder(x, c, Ccellb[c], Ccellt[c]);
  return d;
}

void addPressureGradientSourceFast() {
  // The coupled solver's source rows; without them there is nothing to fill.
  if (CsourceVar.rows() < 3) return;
  Row<double> sourceU = CsourceVar[0], sourceV = CsourceVar[1], sourceW = CsourceVar[2];
  // The coupled step adds no weight of its own: where the pressure holds
  // its hydrostatic part (F 181), the forces of the piezometric pressure
  // carry the weight with it, and still water stays still.
  const bool hydrostaticPart = horizontalFromPiezometric(1);
  for (int c = FirstCell; c <= LastCell; ++c) {
    const Differences d = hydrostaticPart ? fastDifferences(piezometric, c) : fastDifferences(pressure, c);
    sourceU[c] -= force(1, c, d);
    sourceV[c] -= force(2, c, d);
    sourceW[c] -= force(3, c, d);
  }
}

}  // namespace quelm
