// Editing tools of the structured grid: smoothing of a block's horizontal
// grid, interpolation of its inner lines and of its edges, and the copy of
// bed levels from nested blocks. No task calls them; a grid generation must
// follow before the flow sees a change.
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The lines of the current block: all of them i = allFirst..iL,
// j = jF - 1..jL; the inner ones i = innerFirst..iL - 1, j = jF..jL - 1. In
// MPI block mode above the first process the lowest i line belongs to the
// upstream process, so both i ranges start one line higher.
struct EditBlock {
  int iF = 0, iL = 0, jF = 0, jL = 0;
  int allFirst = 0, innerFirst = 0;
  bool valid = false;
};

EditBlock currentEditBlock() {
  if (CurrentBlock == 0) CurrentBlock = 1;
  EditBlock e;
  if (CurrentBlock < 1 || CurrentBlock > NoBlocks || CurrentBlock >= MaxBlocks) {
    logWrite("Grid editing: block %d does not exist, nothing changed\n", CurrentBlock);
    return e;
  }
  const Block& b = Blocks[CurrentBlock];
  e.iF = b.iFirst, e.iL = b.iLast, e.jF = b.jFirst, e.jL = b.jLast;
  const int shift = MpiBlock > 1 ? 1 : 0;
  e.allFirst = e.iF - 1 + shift;
  e.innerFirst = e.iF + shift;
  e.valid = e.iF >= 1 && e.jF >= 1 && e.iL <= GSets.NoGridI + 1 && e.jL <= GSets.NoGridJ + 1;
  return e;
}

// A W 6 point: the smoothers leave it where it is.
bool isFixedPoint(int i, int j) {
  const int count = std::min(NoMovePointCount, NoMovePointSize - 1);
  for (int n = 1; n <= count; ++n)
    if (NoMovePointI[n] == i && NoMovePointJ[n] == j) return true;
  return false;
}

bool isConnectionEnd(int i, int j) {
  const int count = std::min(NoConnections, MaxConnections);
  for (int k = 0; k < count; ++k) {
    const Connection& c = Connections[k];
    if ((c.i1 == i && c.j1 == j) || (c.i2 == i && c.j2 == j)) return true;
  }
  return false;
}

template <class Body>
void forInnerLines(const EditBlock& e, Body body) {
  for (int i = e.innerFirst; i <= e.iL - 1; ++i)
    for (int j = e.jF; j <= e.jL - 1; ++j) body(i, j);
}

double signOf(double v) { return v / (std::fabs(v) + 1e-20); }

// The control terms of attractor a at line (i, j), added to P and Q.
void addAttraction(const AttractorRec& a, int i, int j, double scale, double& p, double& q) {
  const double di = i - a.i, dj = j - a.j, r = std::sqrt(di * di + dj * dj);
  switch (a.type) {
    case 0: p -= signOf(di) * std::exp(-a.decay * r) * a.strength * scale; break;
    case 1: q -= signOf(dj) * std::exp(-a.decay * r) * a.strength * scale; break;
    case 2: p += -0.2 * signOf(di) * std::exp(-a.decay * std::fabs(di)) * a.strength * scale; break;
    case 3: q += -0.2 * signOf(dj) * std::exp(-a.decay * std::fabs(dj)) * a.strength * scale; break;
    default: break;
  }
}

// One update of the elliptic grid equations at (i, j), halfway towards the
// new position. Coinciding lines (a vanishing Jacobian) give no position:
// the point stays.
void ellipticUpdate(int i, int j, double cmin, double cmax) {
  auto& X = GridX;
  auto& Y = GridY;
  const double xi = 0.5 * (X[i + 1][j] - X[i - 1][j]), yi = 0.5 * (Y[i + 1][j] - Y[i - 1][j]);
  const double xj = 0.5 * (X[i][j + 1] - X[i][j - 1]), yj = 0.5 * (Y[i][j + 1] - Y[i][j - 1]);
  const double jac = xi * yj - xj * yi, jac2 = jac * jac;
  if (!(jac2 > 0)) return;
  const double a = (xj * xj + yj * yj) / jac2, g = (xi * xi + yi * yi) / jac2, b = (xi * xj + yi * yj) / jac2;
  const double cx = 0.25 * (X[i + 1][j + 1] - X[i + 1][j - 1] - X[i - 1][j + 1] + X[i - 1][j - 1]);
  const double cy = 0.25 * (Y[i + 1][j + 1] - Y[i + 1][j - 1] - Y[i - 1][j + 1] + Y[i - 1][j - 1]);
  const double p = GridP[i][j], q = GridQ[i][j];
  double x = 0.5 * ((X[i + 1][j] + X[i - 1][j]) * a + (X[i][j + 1] + X[i][j - 1]) * g + 2 * b * cx + p * xi + q * xj) /
             (a + g);
  double y = 0.5 * ((Y[i + 1][j] + Y[i - 1][j]) * a + (Y[i][j + 1] + Y[i][j - 1]) * g + 2 * b * cy + p * yi + q * yj) /
             (a + g);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  x = std::clamp(x, cmin, cmax);
  y = std::clamp(y, cmin, cmax);
  X[i][j] = 0.5 * X[i][j] + 0.5 * x;
  Y[i][j] = 0.5 * Y[i][j] + 0.5 * y;
}

// Places the points of an edge between its anchors by linear
// interpolation in the index: the ends, the W 6 points and the ends of block
// connections. point(m) gives the grid line of the m-th point, 0..n - 1.
template <class Point>
void interpolateEdge(int n, Point point) {
  int a = 0;
  while (a < n - 1) {
    int b = a + 1;
    while (b < n - 1) {
      const auto [i, j] = point(b);
      if (isFixedPoint(i, j) || isConnectionEnd(i, j)) break;
      ++b;
    }
    const auto [ia, ja] = point(a);
    const auto [ib, jb] = point(b);
    for (int m = a + 1; m < b; ++m) {
      const auto [i, j] = point(m);
      const double w = static_cast<double>(m - a) / (b - a);
      GridX[i][j] = GridX[ia][ja] + w * (GridX[ib][jb] - GridX[ia][ja]);
      GridY[i][j] = GridY[ia][ja] + w * (GridY[ib][jb] - GridY[ia][ja]);
      GridZ[i][j][1] = GridZ[ia][ja][1] + w * (GridZ[ib][jb][1] - GridZ[ia][ja][1]);
    }
    a = b;
  }
}

struct LineIndex {
  int i, j;
};

}  // namespace

void smoothGridElliptic() {
  const EditBlock e = currentEditBlock();
  if (!e.valid) return;
  double cmax = 0, cmin = 10000;
  for (int i = e.allFirst; i <= e.iL; ++i)
    for (int j = e.jF - 1; j <= e.jL; ++j) {
      GridP[i][j] = GridQ[i][j] = 0;
      cmax = std::max({cmax, GridX[i][j], GridY[i][j]});
      cmin = std::min({cmin, GridX[i][j], GridY[i][j]});
    }
  // A block whose lines span no range has nothing to smooth.
  if (!(cmax > cmin)) return;
  const double spacing = (cmax - cmin) / std::sqrt(static_cast<double>(e.jL) * e.iL);
  const double scale = 1 / (spacing * spacing);
  const int attractors = std::min(WSets.NoAttractors, MaxAttractors);
  for (int n = 1; n <= attractors; ++n)
    for (int i = e.allFirst; i <= e.iL; ++i)
      for (int j = e.jF - 1; j <= e.jL; ++j) addAttraction(WSets.Attractor[n], i, j, scale, GridP[i][j], GridQ[i][j]);
  for (int sweep = 0; sweep < 21; ++sweep)
    forInnerLines(e, [&](int i, int j) {
      if (!isFixedPoint(i, j)) ellipticUpdate(i, j, cmin, cmax);
    });
}

void smoothGridLaplace() {
  const EditBlock e = currentEditBlock();
  if (!e.valid) return;
  for (int sweep = 0; sweep < 501; ++sweep)
    forInnerLines(e, [](int i, int j) {
      if (isFixedPoint(i, j)) return;
      GridX[i][j] = 0.25 * (GridX[i - 1][j - 1] + GridX[i - 1][j + 1] + GridX[i + 1][j + 1] + GridX[i + 1][j - 1]);
      GridY[i][j] = 0.25 * (GridY[i - 1][j - 1] + GridY[i - 1][j + 1] + GridY[i + 1][j + 1] + GridY[i + 1][j - 1]);
    });
}

namespace {

// Weight of inner line j between the edges jF - 1 and jL, and of inner
// line i between i0 - 1 and iL.
double weightAlongJ(const EditBlock& e, int j) { return static_cast<double>(j - e.jF + 1) / (e.jL - e.jF + 1); }
double weightAlongI(const EditBlock& e, int i) {
  return static_cast<double>(i - e.innerFirst + 1) / (e.iL - e.innerFirst + 1);
}

// The inner lines as the mix (1 - mixI) of the interpolation along j and
// mixI of the interpolation along i, for x, y and the bed level.
void interpolateInnerLines(double mixI) {
  const EditBlock e = currentEditBlock();
  if (!e.valid) return;
  const int i0 = e.innerFirst;
  forInnerLines(e, [&](int i, int j) {
    const double wj = weightAlongJ(e, j), wi = weightAlongI(e, i);
    auto mix = [&](double south, double north, double west, double east) {
      return (1 - mixI) * ((1 - wj) * south + wj * north) + mixI * ((1 - wi) * west + wi * east);
    };
    GridX[i][j] = mix(GridX[i][e.jF - 1], GridX[i][e.jL], GridX[i0 - 1][j], GridX[e.iL][j]);
    GridY[i][j] = mix(GridY[i][e.jF - 1], GridY[i][e.jL], GridY[i0 - 1][j], GridY[e.iL][j]);
    GridZ[i][j][1] = mix(GridZ[i][e.jF - 1][1], GridZ[i][e.jL][1], GridZ[i0 - 1][j][1], GridZ[e.iL][j][1]);
  });
}

}  // namespace

void interpolateGridAlongJ() { interpolateInnerLines(0); }
void interpolateGridAlongI() { interpolateInnerLines(1); }
void interpolateGridTransfinite() { interpolateInnerLines(0.5); }

void interpolateBlockEdges() {
  const EditBlock e = currentEditBlock();
  if (!e.valid) return;
  const int nI = e.iL - e.allFirst + 1, nJ = e.jL - e.jF + 2;
  interpolateEdge(nI, [&](int m) { return LineIndex{e.allFirst + m, e.jF - 1}; });
  interpolateEdge(nI, [&](int m) { return LineIndex{e.allFirst + m, e.jL}; });
  if (MpiBlock == 0) interpolateEdge(nJ, [&](int m) { return LineIndex{e.iF - 1, e.jF - 1 + m}; });
  interpolateEdge(nJ, [&](int m) { return LineIndex{e.iL, e.jF - 1 + m}; });
}

namespace {

// The column of block n whose first cell's centre lies nearest (x, y), with
// the distance; none when no centre lies within 1000 m.
struct NearestColumn {
  int i = 0, j = 0;
  double distance = 0;
  bool found = false;
};

NearestColumn nearestColumn(const Block& n, double x, double y) {
  NearestColumn best;
  double bestSquared = 1e6;
  for (int ii = n.iFirst; ii <= n.iLast; ++ii)
    for (int jj = n.jFirst; jj <= n.jLast; ++jj) {
      const int c = columnFirstCell(ii, jj);
      if (c == 0) continue;
      const double dx = Cxcenter[c] - x, dy = Cycenter[c] - y, squared = dx * dx + dy * dy;
      if (squared < bestSquared) {
        bestSquared = squared;
        best = {ii, jj, std::sqrt(squared), true};
      }
    }
  return best;
}

// The bed of the lines of block m inside the box of nested block n, from
// n's nearest column when it lies within the size of m's column there.
void copyBedInto(const Block& n, const Block& m) {
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const int i : {n.iFirst - 1, n.iLast})
    for (const int j : {n.jFirst - 1, n.jLast}) {
      xmin = std::min(xmin, GridX[i][j]), xmax = std::max(xmax, GridX[i][j]);
      ymin = std::min(ymin, GridY[i][j]), ymax = std::max(ymax, GridY[i][j]);
    }
  for (int i = m.iFirst - 1; i <= m.iLast; ++i)
    for (int j = m.jFirst - 1; j <= m.jLast; ++j) {
      const double x = GridX[i][j], y = GridY[i][j];
      if (!(xmin < x && x < xmax && ymin < y && y < ymax)) continue;
      const NearestColumn near = nearestColumn(n, x, y);
      const int own = columnFirstCell(i, j);
      if (!near.found || own == 0 || !(near.distance < 2 * (Cjdist[own] + Cidist[own]))) continue;
      GridZ[i][j][1] = GridZ[near.i][near.j][1];
      Grid2D[grid2d::bedMovement][i][j] = Grid2D[grid2d::bedMovement][near.i][near.j];
    }
}

bool blockFits(const Block& b) {
  return b.iFirst >= 1 && b.jFirst >= 1 && b.iLast <= GSets.NoGridI + 1 && b.jLast <= GSets.NoGridJ + 1;
}

}  // namespace

void copyBedAcrossOverlappingBlocks() {
  const int blocks = std::min(NoBlocks, MaxBlocks - 1);
  for (int bn = 1; bn <= blocks; ++bn) {
    const Block& n = Blocks[bn];
    if (n.nestLevel <= 0 || n.skipFlag != 0 || !blockFits(n)) continue;
    for (int bm = 1; bm <= blocks; ++bm) {
      const Block& m = Blocks[bm];
      if (bm == bn || m.skipFlag != 0 || m.nestLevel >= n.nestLevel || !blockFits(m)) continue;
      copyBedInto(n, m);
    }
  }
}

}  // namespace quelm
