// After the columns of the per-block surface update have moved the corners:
// the levels at the discharge groups from the friction slope and the time
// series, the level limiters of F 178, and the least depth at the outflow;
// for the levels from the top-cell pressure the outlet's reference level
// and the pressure head at the outlet.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "grid/column_walk.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/params_named.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "surface/block_update.h"
#include "surface/corner_levels.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// The inner points that an inflow corner's level is taken from, and their
// weights, nearest first.
constexpr int kInnerPoints = 4;
constexpr double kInflowWeights[kInnerPoints] = {0.5, 0.3, 0.15, 0.05};

// One face of a discharge group: its cell, the side of the cell it lies on
// (1 s, 2 e, 3 n, 4 w) and the column (i, j) of the cell.
struct GroupFace {
  int cell, side, i, j;
};

// The two grid corners of a face and the step (di, dj) from them inwards.
struct FaceCorners {
  int i1, j1, i2, j2, di, dj;
};

FaceCorners cornersOf(const GroupFace& f) {
  switch (f.side) {
    case 1: return {f.i, f.j - 1, f.i - 1, f.j - 1, 0, 1};
    case 2: return {f.i, f.j, f.i, f.j - 1, -1, 0};
    case 3: return {f.i, f.j, f.i - 1, f.j, 0, -1};
    default: return {f.i - 1, f.j, f.i - 1, f.j - 1, 1, 0};
  }
}

// Calls act(face) for every face of group g whose cell is a top cell
// (`top`) or a bottom cell, in the order of the group's list; faces on the
// top or bottom of a cell are left out.
template <class Act>
void forEachGroupFace(int g, bool top, Act act) {
  const DischargeGroup& group = DischargeGroups[g];
  if (!Bkooi.allocated() || !Cbed.allocated()) return;
  for (int n = 0; n < group.surfaceCount; ++n) {
    const int s = group.surfaceList[n];
    if (!isSurface(s)) continue;
    const int cell = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
    const int side = Fcell1[s] != 0 ? Ftype1[s] : Ftype2[s];
    if (!isCell(cell) || side < 1 || side > 4) continue;
    if ((top ? Ccellt[cell] : Ccellb[cell]) != 0) continue;
    const int bed = Cbed[bottomCellOf(cell)];
    if (bed <= 0 || static_cast<std::size_t>(bed) >= Bkooi.size()) continue;
    act(GroupFace{cell, side, Bkooi[bed], Bkooj[bed]});
  }
}

bool inflowGroup(int g) { return DischargeGroups[g].groupKind == 1; }

// The outflow group of the lowest number that has a face; 0 when none.
int firstOutflowGroup() {
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (!inflowGroup(g) && DischargeGroups[g].surfaceCount > 0) return g;
  return 0;
}

bool cornerInBlock(int bn, int i, int j) {
  if (bn < 1 || bn > NoBlocks) return cornerInGrid(i, j);
  const Block& b = Blocks[bn];
  return i >= b.iFirst - 1 && i <= b.iLast && j >= b.jFirst - 1 && j <= b.jLast && cornerInGrid(i, j);
}

// Sets both corners of a face to `level`, within the grid.
void setFaceLevel(const FaceCorners& k, double level) {
  if (cornerInGrid(k.i1, k.j1)) cornerLevel(k.i1, k.j1) = level;
  if (cornerInGrid(k.i2, k.j2)) cornerLevel(k.i2, k.j2) = level;
}

// The level of corner (x, y) of a face from the points inward from it; the
// walk stops at the edge of the block of the face's cell.
void setFromInnerPoints(int block, int x, int y, int di, int dj, bool inflow, double drop) {
  if (!cornerInGrid(x, y)) return;
  double inner[kInnerPoints];
  int count = 0;
  while (count < kInnerPoints && cornerInBlock(block, x + (count + 1) * di, y + (count + 1) * dj)) {
    inner[count] = cornerLevel(x + (count + 1) * di, y + (count + 1) * dj);
    ++count;
  }
  if (count > 0) cornerLevel(x, y) = groupCornerLevel(inflow, inner, count, drop);
}

// The friction slope of the flow in top cell c over the depth of its
// column, rising towards an inflow.
double groupFrictionSlope(int c, bool inflow) {
  double halfDepth = 0;
  forEachCellFrom(c, Ccellb, [&](int k) { halfDepth += Ckdist[k]; });
  const double slope = (U[c] * U[c] + V[c] * V[c]) / (std::pow(2 * halfDepth, 1.333) * WSets.StricklerCoef * WSets.StricklerCoef + 1e-30);
  return inflow ? -slope : slope;
}

// --- Limiters -------------------------------------------------------------------------

bool columnExists(int i, int j) { return columnFirstCell(i, j) > 0; }

double pointDistance(int i1, int j1, int i2, int j2) {
  return std::hypot(GridX[i1][j1] - GridX[i2][j2], GridY[i1][j1] - GridY[i2][j2]);
}

double cornerDepth(int i, int j) { return cornerLevel(i, j) - GridZ[i][j][1]; }

// Limiter 1: no corner above the energy level of its subcritical columns,
// counted from the previous level; nothing beside a supercritical column.
void capAtEnergyLevel(const Block& b) {
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      double cap = -1e300;
      bool any = false, supercritical = false;
      for (auto [ci, cj] : {std::pair{i, j}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}}) {
        const int c = columnFirstCell(ci, cj);
        if (c <= 0) continue;
        any = true;
        if (!(Bfroude[Cbed[c]] < 1)) {
          supercritical = true;
          continue;
        }
        const int t = topCellOf(c);
        double halfDepth = 0;
        forEachColumnCell(ci, cj, [&](int k) { halfDepth += Ckdist[k]; });
        const double speedSq = U[t] * U[t] + V[t] * V[t];
        cap = std::max(cap, Czcenter[t] + Ckdist[t] +
                                frictionLoss(std::hypot(Cidist[t], Cjdist[t]), speedSq, halfDepth, Croughness[c]));
      }
      if (!any || supercritical) continue;
      cap += cornerLevel(i, j) - previousLevel(i, j);
      cornerLevel(i, j) = std::min(cornerLevel(i, j), cap);
    }
}

// The depth-averaged speed of column (i, j) along the grid line of its face
// s (the north or south face of its first cell), its half depth and roughness.
struct LineFlow {
  double speed = 0, halfDepth = 0, ks = 0;
};

LineFlow lineFlow(int i, int j, int s) {
  LineFlow f;
  const int first = columnFirstCell(i, j);
  // Along the face: the normal turned a quarter clockwise.
  const double nx = isSurface(s) ? FvecX[s] : 0, ny = isSurface(s) ? FvecY[s] : 0;
  double sum = 0;
  forEachColumnCell(i, j, [&](int k) {
    sum += Ckdist[k] * (ny * U[k] - nx * V[k]);
    f.halfDepth += Ckdist[k];
  });
  f.speed = f.halfDepth > 0 ? sum / f.halfDepth : 0;
  f.ks = Croughness[first];
  return f;
}

// Limiter 2: along each j grid line, the level may not fall faster than
// the friction of the flow along it in subcritical flow.
void limitFrictionDrop(const Block& b) {
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const int a = columnFirstCell(i, j), c = columnFirstCell(i, j + 1);
      if (a <= 0 && c <= 0) continue;
      LineFlow f;
      if (a > 0 && c > 0) {
        const LineFlow fa = lineFlow(i, j, Csurfn[a]), fb = lineFlow(i, j + 1, Csurfs[c]);
        f = {0.5 * (fa.speed + fb.speed), 0.5 * (fa.halfDepth + fb.halfDepth), 0.5 * (fa.ks + fb.ks)};
      } else {
        f = a > 0 ? lineFlow(i, j, Csurfn[a]) : lineFlow(i, j + 1, Csurfs[c]);
      }
      const double loss = frictionLoss(pointDistance(i - 1, j, i, j), std::fabs(f.speed) * f.speed, f.halfDepth, f.ks);
      const double qu = 2 * f.speed * f.halfDepth;
      const double fall = cornerLevel(i - 1, j) - cornerLevel(i, j);
      cornerLevel(i - 1, j) -= frictionDropExcess(fall, loss, depthFroude(qu, cornerDepth(i - 1, j)),
                                                  depthFroude(qu, cornerDepth(i, j)));
    }
}

// Limiters 3 and 4: every corner between its two neighbours on the grid
// line, first along i, then along j, in place.
void clampToNeighbours(const Block& b, int option) {
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j)
      if ((columnExists(i, j) && columnExists(i + 1, j)) || (columnExists(i, j + 1) && columnExists(i + 1, j + 1)))
        cornerLevel(i, j) = neighbourClampedLevel(option, cornerLevel(i, j), cornerLevel(i - 1, j),
                                                  cornerLevel(i + 1, j), pointDistance(i - 1, j, i + 1, j));
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j)
      if ((columnExists(i, j) && columnExists(i, j + 1)) || (columnExists(i + 1, j) && columnExists(i + 1, j + 1)))
        cornerLevel(i, j) = neighbourClampedLevel(option, cornerLevel(i, j), cornerLevel(i, j - 1),
                                                  cornerLevel(i, j + 1), pointDistance(i, j - 1, i, j + 1));
}

}  // namespace

void setGroupBoundaryLevels() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const bool inflow = inflowGroup(g);
    forEachGroupFace(g, true, [&](const GroupFace& f) {
      const double extent = (f.side == 1 || f.side == 3) ? Cjdist[f.cell] : Cidist[f.cell];
      const double drop = groupFrictionSlope(f.cell, inflow) * 2 * extent;
      const FaceCorners k = cornersOf(f);
      const int block = blockOfCell(f.cell);
      setFromInnerPoints(block, k.i1, k.j1, k.di, k.dj, inflow, drop);
      setFromInnerPoints(block, k.i2, k.j2, k.di, k.dj, inflow, drop);
    });
  }
}

void setTimeSeriesGroupLevels() {
  if (NoTimeiSteps <= 0) return;
  const double outlet = seriesLevelAt(TimeiZRef);
  const int g = firstOutflowGroup();
  if (outlet > 0 && g > 0) forEachGroupFace(g, false, [&](const GroupFace& f) { setFaceLevel(cornersOf(f), outlet); });
  const double inlet = seriesLevelAt(TimeiZRef2);
  if (!(inlet > 0)) return;
  for (int n = 1; n < MaxDischargeGroups; ++n)
    if (inflowGroup(n) && DischargeGroups[n].surfaceCount > 0)
      forEachGroupFace(n, false, [&](const GroupFace& f) { setFaceLevel(cornersOf(f), inlet); });
}

void limitSurfaceLevels(int bn) {
  if (bn < 1 || bn > NoBlocks || !blockCornersInGrid(Blocks[bn])) return;
  const Block& b = Blocks[bn];
  switch (FSets.SurfaceLimiterOption) {
    case 1: capAtEnergyLevel(b); break;
    case 2: limitFrictionDrop(b); break;
    case 3:
    case 4: clampToNeighbours(b, FSets.SurfaceLimiterOption); break;
    default: break;
  }
}

void takeOutletReferenceLevel() {
  const int g = firstOutflowGroup();
  if (timeSeriesGivesLevel() || g == 0 || !referenceLevelUnset()) return;
  double sum = 0;
  int n = 0;
  forEachGroupFace(g, false, [&](const GroupFace& f) {
    const FaceCorners k = cornersOf(f);
    for (const auto& [x, y] : {std::pair{k.i1, k.j1}, std::pair{k.i2, k.j2}})
      if (cornerInGrid(x, y)) sum += cornerLevel(x, y), ++n;
  });
  if (n == 0) return;
  ZRef = sum / n;
  logWrite("Surface update: F 36 = %d holds the outlet at %.4f m, the mean starting level of the %d face corners of "
           "outflow group %d; the water level the starting grid has there sets it, or a time series (timei) gives "
           "it over time\n", SurfaceMethodChoice.code, ZRef, n, g);
}

void holdOutletReferenceLevel() {
  const int g = firstOutflowGroup();
  if (timeSeriesGivesLevel() || g == 0 || referenceLevelUnset()) return;
  forEachGroupFace(g, false, [](const GroupFace& f) { setFaceLevel(cornersOf(f), ZRef); });
}

double outletPressureHeadExcess() {
  double local[2] = {0, 0};  // the sum of the heads and their count
  if (const int g = firstOutflowGroup(); g > 0)
    forEachGroupFace(g, true, [&](const GroupFace& f) {
      local[0] += Pres[f.cell] / kSpecificWeight - Ckdist[f.cell];
      local[1] += 1;
    });
  // Every process of a chain reads the pressure against the same outlet.
  double chain[2] = {local[0], local[1]};
  if (NoProcesses > 1 && !mpiFinished()) MPI_Allreduce(local, chain, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return chain[1] > 0 ? chain[0] / chain[1] : 0;
}

void keepOutflowDepth() {
  const int g = firstOutflowGroup();
  if (g == 0) return;
  forEachGroupFace(g, false, [](const GroupFace& f) {
    const FaceCorners k = cornersOf(f);
    for (auto [i, j] : {std::pair{k.i1, k.j1}, {k.i2, k.j2}})
      if (cornerInGrid(i, j)) cornerLevel(i, j) = std::max(cornerLevel(i, j), GridZ[i][j][1] + MinSurfaceDepth);
  });
}

// --- Pure rules --------------------------------------------------------------------

double frictionLoss(double length, double speedSq, double halfDepth, double ks) {
  if (!(halfDepth > 0)) return 0;
  return length * speedSq * std::pow(ks, 0.333333) / (std::pow(2 * halfDepth, 1.333333) * 26 * 26);
}

double groupCornerLevel(bool inflow, const double* inner, int count, double drop) {
  if (!inflow) return inner[0] - drop;
  // Points beyond a narrow block leave their weight to the ones present.
  double sum = 0, weights = 0;
  for (int k = 0; k < std::min(count, kInnerPoints); ++k) {
    sum += kInflowWeights[k] * (inner[k] - (k + 1) * drop);
    weights += kInflowWeights[k];
  }
  return sum / weights;
}

double depthFroude(double qu, double depth) {
  if (!(depth > 0)) return 1e30;
  return std::fabs(qu) / depth / std::sqrt(kGravity * depth);
}

double frictionDropExcess(double fall, double loss, double froude1, double froude2) {
  if (fall > 0 && fall > loss && froude1 < 1 && froude2 < 1) return fall - loss;
  return 0;
}

double neighbourClampedLevel(int option, double z, double a, double b, double span) {
  switch (option) {
    case 3: {
      const double d = 0.1 * span, m = 0.5 * (a + b);
      return std::min(std::max(z, m - d), m + d);
    }
    case 4: {
      const double h = 0.01 * span;
      return std::min(std::max(z, std::min(a, b) - 3 * h), std::max(a, b) + h);
    }
    default: return z;
  }
}

}  // namespace quelm
