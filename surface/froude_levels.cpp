// The Froude-weighted level change of F 36 = 4: one level change per water
// column, tied to each neighbour by the face factor, which follows the
// surface flow and the column's Froude number, towards the change of the
// level difference that the pressure difference asks for. A supercritical
// column is held at its normal depth (steep bed) or its critical depth: its
// level follows from the water that comes from upstream, not from the
// levels downstream that the equation carries up from the outlet.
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
// Centre coefficient of a held column.
constexpr double kHeldCentre = 1e20;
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
// weighted mean face term. lineDischarge is the discharge per unit width of
// its grid line across (m2/s).
void assembleColumn(int s, double lineDischarge) {
  ColumnFlow flow;
  if (!columnFlow(s, flow)) return;
  if (flow.froude > 1) {
    // Held, as the references are, at the change to the depth it keeps. A
    // floor on the change relative to the upstream neighbour's change, as
    // the level differences are written, adds up along a supercritical
    // reach (a channel of Froude number 1.8 rose 6 m in one update). The
    // depth is that of the line's discharge per unit width: the columns by
    // the banks carry less, and would stand lower than the surface across.
    const double held = supercriticalHeldDepth(lineDischarge, FvecZ[Csurfb[s]], Croughness[s]);
    Cap[s] = kHeldCentre;
    Csource[s] = kHeldCentre * (held - flow.depth);
    return;
  }
  const int t = topCellOf(s);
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
    side.coefficient[s] = factor / d;
    source += term * factor / d;
  }
  Csource[s] = source;
  Cap[s] = Caw[s] + Cae[s] + Cas[s] + Can[s] + 1e-20;
}

}  // namespace

double supercriticalHeldDepth(double q, double nz, double ks) {
  const double critical = std::pow(std::fabs(q) / kRootGravity, 2.0 / 3);
  const double slope = std::acos(std::clamp(nz, -1.0, 1.0));
  const double strickler = 26 / std::pow(ks, 1.0 / 6);
  if (!(slope > 0) || !(strickler > 0) || !std::isfinite(strickler)) return critical;
  const double normal = std::pow(std::fabs(q) / (strickler * std::sqrt(slope)), 0.6);
  return std::min(normal, critical);
}

void assembleSurfaceFroude() {
  clearRows();
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
      // The discharge per unit width of the line: the columns' depth times
      // speed, weighted by their bed areas.
      double discharge = 0, area = 0;
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        ColumnFlow flow;
        const int s = columnFirstCell(i, j);
        if (!s || !columnFlow(s, flow)) continue;
        const double a = Fareas[Csurfb[s]];
        discharge += flow.depth * flow.speed * a;
        area += a;
      }
      const double lineDischarge = area > 0 ? discharge / area : 0;
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (const int s = columnFirstCell(i, j)) assembleColumn(s, lineDischarge);
    }
  }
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
