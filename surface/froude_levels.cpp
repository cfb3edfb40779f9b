// The Froude-weighted level change of F 36 = 4: one level change per water
// column, tied to each neighbour by the face factor, which follows the
// surface flow and the column's Froude number, towards the change of the
// level difference that the pressure difference asks for. A supercritical
// column keeps its normal depth (steep bed) or its critical depth (mild bed)
// where its flow leaves a neighbour behind.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "surface/corners.h"
#include "surface/level_change.h"
#include "surface/surface.h"

namespace quelm {

namespace {

// Centre coefficient of a row before the assembly: a cell that is no
// column's row keeps its value at 0.
constexpr double kEmptyRowCentre = 1e-4;
// Bed normal below which the bed counts as steep.
constexpr double kSteepBedNormal = 0.9;
// The square root of the gravity of the critical depth.
constexpr double kRootGravity = 3.132091952673165;

// Depth, depth-averaged speed and Froude number of the column whose bottom
// cell is s.
struct ColumnFlow {
  double depth = 0, speed = 0, froude = 0;
};

// False for a column without height, which takes no part.
bool columnFlow(int s, ColumnFlow& flow) {
  double half = 0, speedSum = 0;
  forEachCellFrom(s, Ccellt, [&](int c) {
    half += Ckdist[c];
    speedSum += (U[c] * U[c] + V[c] * V[c]) * Ckdist[c];
  });
  if (!(half > 0)) return false;
  flow.depth = 2 * half;
  flow.speed = std::sqrt(speedSum / half);
  flow.froude = flow.speed / std::sqrt(kGravity * flow.depth);
  return true;
}

void clearRows() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cf[c] = 0;
    Cap[c] = kEmptyRowCentre;
  }
}

// The neighbour of the column across one side, as its top cell: taken
// beside the top cell t with ColumnWalkUp 1, else beside the bottom cell s.
int neighbourTop(const Vec1<int>& side, int s, int t) {
  const int n = columnWalksUp() ? side[t] : side[s];
  return n > 0 ? topCellOf(n) : 0;
}

// The equation of the column whose bottom cell is s: the change of the
// column less the weighted mean change of its coupled neighbours is the
// weighted mean face term.
void assembleColumn(int s) {
  ColumnFlow flow;
  if (!columnFlow(s, flow)) return;
  const int t = topCellOf(s);
  const double floor = supercriticalChangeFloor(flow.depth, flow.speed, flow.froude, FvecZ[Csurfb[s]], Croughness[s]);
  const double speed = std::sqrt(U[t] * U[t] + V[t] * V[t] + 1e-20);
  const double ux = U[t] / speed, uy = V[t] / speed;
  struct Side {
    const Vec1<int>& link;
    Vec1<double>& coefficient;
  } sides[] = {{Ccellw, Caw}, {Ccelle, Cae}, {Ccells, Cas}, {Ccelln, Can}};
  double source = 0;
  for (const Side& side : sides) {
    side.coefficient[s] = 0;
    const int n = neighbourTop(side.link, s, t);
    if (n <= 0) continue;
    const double d = computeCellHorizontalDistance(n, t);
    if (!(d > 0)) continue;
    double term = computeSurfaceFaceTerm(n, t, d);
    const double cosine = (ux * (Cxcenter[n] - Cxcenter[t]) + uy * (Cycenter[n] - Cycenter[t])) / d;
    const double factor = computeSurfaceCoefficientFactor(cosine, flow.froude);
    // Where the flow leaves this neighbour behind, the column keeps its floor.
    if (cosine < 0) term = std::max(term, floor);
    side.coefficient[s] = factor / d;
    source += term * factor / d;
  }
  Csource[s] = source;
  Cap[s] = Caw[s] + Cae[s] + Cas[s] + Can[s] + 1e-20;
}

}  // namespace

double supercriticalChangeFloor(double D, double V, double Fr, double nz, double ks) {
  if (!(Fr > 1)) return -D;
  const double q = D * V;
  double a = 0;
  if (nz < kSteepBedNormal)
    a = std::pow(q / (1e-20 + 26 / std::pow(ks, 1.0 / 6) * std::sqrt(std::acos(nz))), 0.6);
  else if (nz > kSteepBedNormal)
    a = std::pow(q / kRootGravity, 0.666666673);
  return a - D;
}

void assembleSurfaceFroude() {
  clearRows();
  forEachLevelColumn(assembleColumn);
}

void changeLevelsByFroude(SurfaceDriver driver) {
  assembleSurfaceFroude();
  if (driver == SurfaceDriver::Modular)
    setSurfaceEquationBoundaries();
  else
    holdSurfaceReferences(driver);
  for (int c = 0; c <= NoCells; ++c) Cf[c] = 0;
  solveSurfaceEquation(SurfaceSolveFivePoint);
  if (DebugLetter == 'E' || DebugLetter == 'D') reportStrangeSurfaceValues();
  Cf[0] = 0;
  applySurfaceSolution();
  dampSurfaceZigzagAcross(true);
}

}  // namespace quelm
