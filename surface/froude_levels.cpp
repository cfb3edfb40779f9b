// The Froude-weighted level change of F 36 = 4: one level change per water
// column, tied to each neighbour by the face factor, which follows the
// surface flow and the column's Froude number, towards the change of the
// level difference that the pressure difference asks for. A supercritical
// column is held at its normal depth (steep bed) or its critical depth: its
// level follows from the water that comes from upstream, not from the
// levels downstream that the equation carries up from the outlet.
#include <algorithm>
#include <cmath>
#include <vector>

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
#include "surface/agreement.h"
#include "surface/corners.h"
#include "surface/level_change.h"
#include "surface/surface.h"

namespace quelm {

namespace {

// Centre coefficient of a row before the assembly: a cell that is no
// column's row keeps its value at 0.
constexpr double kEmptyRowCentre = 1e-4;
// The cosine within which a neighbour lies up- or downstream (45 degrees).
constexpr double kStreamCosine = 0.7;
// A bed is steep where the normal depth lies below the critical depth by
// more than rounding.
constexpr double kSteepMargin = 0.999;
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

// The columns up- and downstream of the column with top cell t, as bottom
// cells (0 for none), with their plan distances: the neighbours that lie
// most nearly against and along its surface flow, within 45 degrees.
struct StreamNeighbours {
  int up = 0, down = 0;
  double upDistance = 0;
};

StreamNeighbours streamNeighbours(int s, int t) {
  StreamNeighbours found;
  const double speed = std::sqrt(U[t] * U[t] + V[t] * V[t]);
  if (!(speed > 0)) return found;
  double least = -kStreamCosine, most = kStreamCosine;
  for (const Vec1<int>* side : {&Ccellw, &Ccelle, &Ccells, &Ccelln}) {
    const int n = neighbourTop(*side, s, t);
    if (n <= 0) continue;
    const double d = computeCellHorizontalDistance(n, t);
    if (!(d > 0)) continue;
    const double cosine = (U[t] * (Cxcenter[n] - Cxcenter[t]) + V[t] * (Cycenter[n] - Cycenter[t])) / (speed * d);
    if (cosine < least) least = cosine, found.up = bottomCellOf(n), found.upDistance = d;
    if (cosine > most) most = cosine, found.down = bottomCellOf(n);
  }
  return found;
}

// The plan distance of points p and q.
double planDistance(int p, int q) { return std::hypot(Px[p] - Px[q], Py[p] - Py[q]); }

// The discharge per unit width of the column whose bottom cell is s (m2/s),
// from the water its side faces carry in each direction over the width of
// the column across it. The velocities of
// the cell centres would not do: where the depth changes from column to
// column (a jump) the corners the columns share give them a depth between
// the two, and depth times speed is then far from the discharge.
double columnDischarge(int s) {
  double west = 0, east = 0, south = 0, north = 0;
  forEachCellFrom(s, Ccellt, [&](int c) {
    if (Csurfw[c] > 0) west += Fflux[Csurfw[c]];
    if (Csurfe[c] > 0) east += Fflux[Csurfe[c]];
    if (Csurfs[c] > 0) south += Fflux[Csurfs[c]];
    if (Csurfn[c] > 0) north += Fflux[Csurfn[c]];
  });
  const double across = planDistance(Cpoint1[s], Cpoint4[s]), along = planDistance(Cpoint1[s], Cpoint2[s]);
  // The larger of the two faces: a face of an inflow or outflow group does
  // not carry the column's water in its flux.
  const double qx = across > 0 ? std::max(std::fabs(west), std::fabs(east)) / kWaterDensity / across : 0;
  const double qy = along > 0 ? std::max(std::fabs(south), std::fabs(north)) / kWaterDensity / along : 0;
  return std::hypot(qx, qy);
}

// The depth each column keeps in the assembly under way, by bottom cell;
// -1 for one not held (or not yet assembled).
std::vector<double> KeptDepths;

// The depth of the subcritical water below a column whose downstream
// column (bottom cell) is `down`: the deeper of that column and the one
// below it, since the corners shared with the column above hold the first
// between the two; `own` without a column downstream.
double depthBeyond(int down, double own) {
  ColumnFlow flow;
  if (!down || !columnFlow(down, flow)) return own;
  double deepest = flow.depth;
  const StreamNeighbours next = streamNeighbours(down, topCellOf(down));
  if (next.down && columnFlow(next.down, flow)) deepest = std::max(deepest, flow.depth);
  return deepest;
}

// The depth a column keeps, or a negative value for a column whose level
// the equation carries from downstream. Below a supercritical column on a
// mild bed the supercritical flow goes on, rising by the gradually varied
// flow, as long as its conjugate depth exceeds the depth of the column
// downstream: there the hydraulic jump stands. Elsewhere a supercritical
// column keeps its normal depth (steep bed) or the critical depth.
double keptDepth(int s, int t, const ColumnFlow& flow, double q) {
  const double nz = FvecZ[Csurfb[s]], ks = Croughness[s];
  const double held = supercriticalHeldDepth(q, nz, ks);
  const bool steep = held < std::pow(std::fabs(q) / kRootGravity, 2.0 / 3) * kSteepMargin;
  const StreamNeighbours near = streamNeighbours(s, t);
  // The upstream column's depth: the depth it keeps when this assembly has
  // held it already, else its present depth (the corners it shares with
  // this column hold it between the two).
  double upDepth = near.up ? KeptDepths[near.up] : -1;
  ColumnFlow up;
  if (upDepth < 0 && near.up && columnFlow(near.up, up) && up.froude > 1) upDepth = up.depth;
  const double critical = std::pow(std::fabs(q) / kRootGravity, 2.0 / 3);
  if (!steep && upDepth > 0 && upDepth < critical) {
    const double rising = supercriticalDepthDownstream(upDepth, q, nz, ks, near.upDistance);
    const double beyond = depthBeyond(near.down, flow.depth);
    if (conjugateDepth(rising, q) > beyond) return rising;
    // Below the jump: a column still running supercritical takes the depth
    // of the water below, which the level equation would not raise it to
    // (its supercritical coupling looks upstream).
    return flow.froude > 1 ? beyond : -1;
  }
  return flow.froude > 1 ? held : -1;
}

// The equation of the column whose bottom cell is s: the change of the
// column less the weighted mean change of its coupled neighbours is the
// weighted mean face term. lineDischarge is the discharge per unit width of
// its grid line across (m2/s). True for a column held at the depth it keeps.
bool assembleColumn(int s, double lineDischarge) {
  ColumnFlow flow;
  if (!columnFlow(s, flow)) return false;
  // A supercritical column is held, as the references are, at the change to
  // the depth it keeps. A floor on the change relative to the upstream
  // neighbour's change, as the level differences are written, adds up
  // along a supercritical reach (a channel of Froude number 1.8 rose 6 m in
  // one update). The depth is that of the line's discharge per unit width:
  // the columns by the banks carry less, and would stand lower than the
  // surface across.
  const double kept = keptDepth(s, topCellOf(s), flow, lineDischarge);
  KeptDepths[s] = kept;
  if (kept >= 0) {
    Cap[s] = kHeldCentre;
    Csource[s] = kHeldCentre * (kept - flow.depth);
    return true;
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
  return false;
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

double supercriticalDepthDownstream(double y, double q, double nz, double ks, double d) {
  const double critical = std::pow(std::fabs(q) / kRootGravity, 2.0 / 3);
  if (!(y > 0) || !(y < critical)) return y;
  const double froude2 = q * q / (kGravity * y * y * y);
  const double strickler = 26 / std::pow(ks, 1.0 / 6);
  const double friction = std::isfinite(strickler) && strickler > 0 ? std::pow(q / (strickler * std::pow(y, 5.0 / 3)), 2) : 0;
  const double slope = std::acos(std::clamp(nz, -1.0, 1.0));
  const double rise = d * (slope - friction) / (1 - froude2);
  return std::clamp(y + rise, y, critical);
}

double conjugateDepth(double y, double q) {
  if (!(y > 0)) return 0;
  const double froude2 = q * q / (kGravity * y * y * y);
  return 0.5 * y * (std::sqrt(1 + 8 * froude2) - 1);
}

void assembleSurfaceFroude() {
  clearRows();
  KeptDepths.assign(static_cast<size_t>(NoCells) + 1, -1.0);
  forgetColumnsHeldByMethod();
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
      // The discharge per unit width of the line: that of its columns,
      // weighted by their bed areas.
      double discharge = 0, area = 0;
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        const int s = columnFirstCell(i, j);
        if (!s) continue;
        const double a = Fareas[Csurfb[s]];
        discharge += columnDischarge(s) * a;
        area += a;
      }
      const double lineDischarge = area > 0 ? discharge / area : 0;
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (const int s = columnFirstCell(i, j); s && assembleColumn(s, lineDischarge)) noteColumnHeldByMethod(i, j);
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
  if (FSets.DebugLetter == 'E' || FSets.DebugLetter == 'D') reportStrangeSurfaceValues();
  Cf[0] = 0;
  applySurfaceSolution();
  dampSurfaceZigzagAcross(true);
}

}  // namespace quelm
