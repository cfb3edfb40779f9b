// Sand slide of the bed-change steps. After a step has moved the bed grid
// points, bed steeper than sand can stand is brought back to its critical
// slope on the structured bed levels, before the levels are exchanged with
// the neighbouring processes and the grid is regenerated:
// - F 56 = 200 / 201 turn the bed plane of every too steep column to the
//   angle of repose in one pass, keeping its mean level;
// - any other positive value makes that many sweeps over the column edges,
//   moving the two end points of a too steep edge towards each other: with
//   one size by the levels alone, keeping the volume of the point areas;
//   with several sizes by moving bed material with its size fractions from
//   the bed cells around the higher point to those around the lower one.
// The columns are walked block by block, i outer and j inner, and every
// change is written at once, so later columns see what earlier ones left.
// Only the process's own columns take part. In a chain, the sweeps with
// several sizes move bed material of the column two processes share: there
// the processes sweep in turn, passing that column down the chain and back,
// and no process moves a point whose bed cells lie partly in its neighbour
// (their layers would not follow): each slides the shared column's edge on
// the line it owns, and neither its edges along the flow.
#include <algorithm>
#include <cmath>

#include "bed/bed.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// A point move of the sweeps with composition smaller than this (m) is not
// made.
constexpr double SmallestMove = 1e-12;

constexpr int DirectionWeightedAngleMode = 201;
constexpr int AngleMode = 200;

double& bedLevel(int i, int j) { return GridZ[i][j][1]; }
double floorLevel(int i, int j) { return Grid2D[grid2d::nonErodibleLevel][i][j]; }

// Moves a bed point and records the move in its accumulated movement.
void moveBedPoint(int i, int j, double dz) {
  bedLevel(i, j) += dz;
  Grid2D[grid2d::bedMovement][i][j] += dz;
}

bool slidesOn(const Block& b) { return b.blockType == 0 && b.skipFlag == 0 && b.activeFlag == 1; }
bool insideBlock(const Block& b, int i, int j) {
  return i >= b.iFirst && i <= b.iLast && j >= b.jFirst && j <= b.jLast;
}

int link(const Vec1<int>& side, int c) { return c > 0 ? side[c] : 0; }
double areaOf(int r) { return r > 0 ? Barea[r] : 0; }

// The column being corrected, with the bed cells of the columns around it
// by their offsets in i and j (0 for none). The neighbours are found through
// the links of the bottom cell, so that a column of a joined block counts; a
// diagonal neighbour is reached through either side neighbour.
struct SlideColumn {
  int i = 0, j = 0;
  int c = 0;    // bottom cell
  int bed = 0;  // bed cell
  int around[3][3] = {};
  int bedAt(int di, int dj) const { return around[di + 1][dj + 1]; }
};

SlideColumn slideColumn(int i, int j, int c) {
  SlideColumn col;
  col.i = i, col.j = j, col.c = c, col.bed = Cbed[c];
  const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  const auto either = [](int a, int b) { return a > 0 ? a : b; };
  const int cells[3][3] = {
      {either(link(Ccellw, s), link(Ccells, w)), w, either(link(Ccellw, n), link(Ccelln, w))},
      {s, c, n},
      {either(link(Ccelle, s), link(Ccells, e)), e, either(link(Ccelle, n), link(Ccelln, e))},
  };
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) col.around[a][b] = cells[a][b] > 0 ? Cbed[cells[a][b]] : 0;
  return col;
}

// Calls visit(block, column) for every column with a bottom cell and a bed
// cell of the blocks the bed corrections work on.
template <class Visit>
void forEachSlideColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks && bn < MaxBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!slidesOn(b)) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        const int c = columnFirstCell(i, j);
        if (c <= 0 || Cbed[c] <= 0) continue;
        visit(b, slideColumn(i, j, c));
      }
  }
}

// --- Angle modes ------------------------------------------------------------

// Corner k of column (i, j) is grid point (i + CornerDi[k], j + CornerDj[k]),
// in the order of BedQuad.
constexpr int CornerDi[4] = {0, -1, -1, 0};
constexpr int CornerDj[4] = {0, 0, -1, -1};

// The critical slope of a column in the angle modes: the column's own value
// from the bedangle file once it was read (F 274 above 1), else F 56 / F
// 270; mode 201 mixes it with the second slope by the flow direction over
// the bed.
double columnCriticalSlope(const SlideColumn& col) {
  double slope = FSets.SandSlideSlope;
  if (bedAnglesRead() && BSandSlideSlope.allocated()) slope = BSandSlideSlope[col.bed];
  if (FSets.SandSlideOption != DirectionWeightedAngleMode) return slope;
  const int face = Csurfb[col.c];
  const double cosFlow = computeCosAngle2D(FvecX[face], FvecY[face], U[col.c], V[col.c]);
  return flowWeightedSlope(slope, FSets.SandSlideSlope2, cosFlow);
}

double pointWeight(const Block& block, const SlideColumn& col, int a, int b);

void turnColumn(const Block& block, const SlideColumn& col) {
  BedQuad quad;
  for (int k = 0; k < 4; ++k) {
    const int i = col.i + CornerDi[k], j = col.j + CornerDj[k];
    quad.x[k] = GridX[i][j];
    quad.y[k] = GridY[i][j];
    quad.z[k] = bedLevel(i, j);
    quad.floor[k] = floorLevel(i, j);
    quad.area[k] = pointWeight(block, col, CornerDi[k], CornerDj[k]);
  }
  if (!turnToRepose(quad, columnCriticalSlope(col))) return;
  for (int k = 0; k < 4; ++k) {
    const int i = col.i + CornerDi[k], j = col.j + CornerDj[k];
    moveBedPoint(i, j, quad.z[k] - bedLevel(i, j));
  }
}

// --- Edge sweeps ------------------------------------------------------------

// An edge of column (i, j): its end points P1 and P2 as offsets from (i, j),
// whether it runs along i (its half length is Cidist, else Cjdist), and the
// offset of the column that shares it.
struct ColumnEdge {
  int i1, j1, i2, j2;
  bool alongI;
  int si, sj;
};
constexpr ColumnEdge ColumnEdges[4] = {
    {0, 0, -1, 0, true, 0, 1},      // north side, shared with n
    {0, -1, -1, -1, true, 0, -1},   // south side, shared with s
    {-1, 0, -1, -1, false, -1, 0},  // west side, shared with w
    {0, 0, 0, -1, false, 1, 0},     // east side, shared with e
};

// The level difference an edge may have: the critical slope over its
// length.
double allowedDifference(const SlideColumn& col, const ColumnEdge& edge) {
  return 2 * FSets.SandSlideSlope * (edge.alongI ? Cidist[col.c] : Cjdist[col.c]);
}

// Area around the corner (i + a, j + b) of the column: the columns of the
// block that share it and, where the point lies on the block's outer grid
// line, the bed cell across that line, and across the block's corner also
// the diagonal one.
double pointWeight(const Block& block, const SlideColumn& col, int a, int b) {
  const int pi = col.i + a, pj = col.j + b;
  double weight = 0;
  for (int ii : {pi, pi + 1})
    for (int jj : {pj, pj + 1})
      if (insideBlock(block, ii, jj)) weight += m_armap[ii][jj];
  const bool onLineI = (a == -1 && col.i == block.iFirst) || (a == 0 && col.i == block.iLast);
  const bool onLineJ = (b == -1 && col.j == block.jFirst) || (b == 0 && col.j == block.jLast);
  const int di = a == -1 ? -1 : 1, dj = b == -1 ? -1 : 1;
  if (onLineI) weight += areaOf(col.bedAt(di, 0));
  if (onLineJ) weight += areaOf(col.bedAt(0, dj));
  if (onLineI && onLineJ) weight += areaOf(col.bedAt(di, dj));
  return weight;
}

// One size: a too steep edge gets the allowed difference, its two points
// moving by amounts inverse to their areas, so the volume stays. The higher
// point goes no lower than its non-erodible level; the lower one then rises
// by as much volume as it gave.
void levelEdges(const Block& block, const SlideColumn& col) {
  for (const ColumnEdge& edge : ColumnEdges) {
    const int i1 = col.i + edge.i1, j1 = col.j + edge.j1, i2 = col.i + edge.i2, j2 = col.j + edge.j2;
    const double h = std::fabs(bedLevel(i1, j1) - bedLevel(i2, j2)) - allowedDifference(col, edge);
    if (!(h > 0)) continue;
    const double a1 = pointWeight(block, col, edge.i1, edge.j1);
    const double a2 = pointWeight(block, col, edge.i2, edge.j2);
    if (!(a1 + a2 > 0)) continue;
    const bool firstLower = bedLevel(i1, j1) <= bedLevel(i2, j2);
    const int hi = firstLower ? i2 : i1, hj = firstLower ? j2 : j1;
    const int li = firstLower ? i1 : i2, lj = firstLower ? j1 : j2;
    const double aHigh = firstLower ? a2 : a1, aLow = firstLower ? a1 : a2;
    const double down = std::min(h * aLow / (a1 + a2), std::max(bedLevel(hi, hj) - floorLevel(hi, hj), 0.0));
    if (!(down > 0) || !(aLow > 0)) continue;
    moveBedPoint(hi, hj, -down);
    moveBedPoint(li, lj, down * aHigh / aLow);
  }
}

// The two bed cells around the corner (i + a, j + b) of the column besides
// the column itself and the one sharing the edge (si, sj).
void furtherColumns(const SlideColumn& col, int a, int b, int si, int sj, int out[2]) {
  int n = 0;
  for (int di : {a, a + 1})
    for (int dj : {b, b + 1}) {
      if ((di == 0 && dj == 0) || (di == si && dj == sj)) continue;
      if (n < 2) out[n++] = col.bedAt(di, dj);
    }
}

// Several sizes: half the excess of a too steep edge, limited by the
// sediment above the non-erodible level of the higher point, slides with
// its bed material to the lower point.
void slideEdgesWithSizes(const Block& block, const SlideColumn& col) {
  for (const ColumnEdge& edge : ColumnEdges) {
    const int i1 = col.i + edge.i1, j1 = col.j + edge.j1, i2 = col.i + edge.i2, j2 = col.j + edge.j2;
    if (&block == &Blocks[1] && (!movesSlidePointHere(i1) || !movesSlidePointHere(i2))) continue;
    double u = (std::fabs(bedLevel(i1, j1) - bedLevel(i2, j2)) - allowedDifference(col, edge)) / 2;
    if (!(u > 0)) continue;
    const bool secondHigher = bedLevel(i1, j1) <= bedLevel(i2, j2);
    const int hi = secondHigher ? i2 : i1, hj = secondHigher ? j2 : j1;
    const int li = secondHigher ? i1 : i2, lj = secondHigher ? j1 : j2;
    u = std::min(u, bedLevel(hi, hj) - floorLevel(hi, hj));
    if (!(u > SmallestMove)) continue;
    int high[2], low[2];
    furtherColumns(col, hi - col.i, hj - col.j, edge.si, edge.sj, high);
    furtherColumns(col, li - col.i, lj - col.j, edge.si, edge.sj, low);
    slideSedimentAtPoint(col.bed, col.bedAt(edge.si, edge.sj), high[0], high[1], low[0], low[1], u, hi, hj, li, lj);
  }
}

// --- Bed layers of a slide ---------------------------------------------------

// The layer a slide takes from and puts on, and the layer below it (-1 for
// none): layers 1 and 0 of the two-layer bed, the top of the stack and the
// layer under it in the multi-layer bed.
struct SlideLayers {
  int active, below;
};

SlideLayers slideLayers(int r) {
  if (FSets.NoBedLayers == 2 && FSets.FlagTSC != kSedimentLayers) return {1, 0};
  const int top = topBedLayer(r);
  return {top, top - 1};
}

double& thickness(int layer, int r) { return BSedDistrib[layer][0][r]; }
double& fraction(int layer, int q, int r) { return BSedDistrib[layer][q][r]; }

}  // namespace

double flowWeightedSlope(double along, double against, double cosFlow) {
  const double h = (cosFlow + 1) / 2;
  return along * h + (1 - h) * against;
}

bool turnToRepose(BedQuad& q, double slope) {
  // The normal from the two diagonals, (i, j) - (i-1, j-1) and
  // (i, j-1) - (i-1, j), turned upwards: a grid whose i and j lines run
  // clockwise gives it pointing down.
  const double d1[3] = {q.x[0] - q.x[2], q.y[0] - q.y[2], q.z[0] - q.z[2]};
  const double d2[3] = {q.x[3] - q.x[1], q.y[3] - q.y[1], q.z[3] - q.z[1]};
  double nx = d2[1] * d1[2] - d2[2] * d1[1];
  double ny = d2[2] * d1[0] - d2[0] * d1[2];
  double nz = d2[0] * d1[1] - d2[1] * d1[0];
  if (nz < 0) nx = -nx, ny = -ny, nz = -nz;
  if (!(nz > 0)) return false;  // a column without plan area has no bed plane
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double cosBed = nz / (length + 1e-20);
  const double cosCrit = 1 / std::sqrt(1 + slope * slope);  // cos(atan(slope))
  if (!(cosBed < cosCrit)) return false;
  // How far the turn lowers the bed, about: the column is turned only when
  // every corner has twice that above its non-erodible level.
  const double lowering = std::tan(std::acos(cosBed) - std::atan(std::fabs(slope))) * std::sqrt(length);
  double lowest = q.z[0] - q.floor[0];
  for (int k = 1; k < 4; ++k) lowest = std::min(lowest, q.z[k] - q.floor[k]);
  if (!(lowest > 2 * lowering)) return false;
  // The plane through the corners' mean with the critical inclination and
  // the old downhill direction.
  const double s = std::sqrt((1 - cosCrit * cosCrit) / (1 - cosBed * cosBed));
  const double tx = s * nx / (length + 1e-20), ty = s * ny / (length + 1e-20);
  double xc = 0, yc = 0, zc = 0;
  for (int k = 0; k < 4; ++k) xc += q.x[k] / 4, yc += q.y[k] / 4, zc += q.z[k] / 4;
  const double plane = zc * cosCrit + xc * tx + yc * ty;
  double volume = 0;
  for (int k = 0; k < 4; ++k) {
    const double z = std::max((plane - q.x[k] * tx - q.y[k] * ty) / cosCrit, q.floor[k]);
    volume += (z - q.z[k]) * q.area[k];
    q.z[k] = z;
  }
  // The turn keeps the bed volume of the corners: each corner's level counts
  // with the area around it, and a corner at its floor gives nothing back.
  shiftKeepingFloor(q.z, q.floor, q.area, 4, -volume);
  return true;
}

double shiftKeepingFloor(double* z, const double* floor, const double* area, int n, double volume) {
  // Each round shifts the free points alike; a point a lowering would take
  // below its floor stops there and leaves the rest to the others.
  for (int round = 0; round < n && volume != 0; ++round) {
    const bool raise = volume > 0;
    double free = 0;
    for (int k = 0; k < n; ++k)
      if (raise || z[k] > floor[k]) free += area[k];
    if (!(free > 0)) break;
    double d = volume / free;
    if (!raise)
      for (int k = 0; k < n; ++k)
        if (z[k] > floor[k]) d = std::max(d, floor[k] - z[k]);
    for (int k = 0; k < n; ++k)
      if (raise || z[k] > floor[k]) {
        z[k] += d;
        volume -= d * area[k];
      }
  }
  return std::fabs(volume) > 1e-15 ? volume : 0;
}

void removeBedSediment(int r, double x) {
  const SlideLayers l = slideLayers(r);
  const double A = thickness(l.active, r);
  const double B = l.below >= 0 ? thickness(l.below, r) : 0;
  x = std::min(x, A);
  if (!(x > 0)) return;  // an empty active layer gives nothing
  for (int q = 1; q <= GSets.NoSizes; ++q) SlideSizeVolume[q] += fraction(l.active, q, r) * x * Barea[r];
  // The layer below refills the active layer as far as it can.
  const double m = std::min(x, B);
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    const double fb = l.below >= 0 ? fraction(l.below, q, r) : 0;
    fraction(l.active, q, r) = (fraction(l.active, q, r) * (A - x) + fb * m) / (A - x + m + 1e-30);
  }
  thickness(l.active, r) = A - x + m;
  if (l.below >= 0) thickness(l.below, r) = B - m;
}

void depositBedSediment(int r, double x) {
  if (!(x > 0)) return;
  const SlideLayers l = slideLayers(r);
  const double A = thickness(l.active, r);
  const double B = l.below >= 0 ? thickness(l.below, r) : 0;
  // The active layer fills up to its thickness, the rest goes below; a
  // single layer takes all.
  const double toA = l.below >= 0 ? std::min(x, activeLayerThickness() - A) : x;
  const double toB = x - toA;
  const double a1 = A + toA + 1e-20, b1 = B + toB + 1e-20;
  // The deposit lies on top: what the active layer cannot hold of the old
  // material, and then of the deposit, goes down.
  const double onTop = std::min(x, a1);
  const double keep = std::min(A, std::max(a1 - x, 0.0));
  const double down = A - keep;
  const double extra = std::max(x - a1, 0.0);
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    const double g = SlideSizeVolume[q], fa = fraction(l.active, q, r);
    fraction(l.active, q, r) = (g * onTop + fa * keep) / a1;
    if (l.below >= 0) fraction(l.below, q, r) = (fraction(l.below, q, r) * B + fa * down + g * extra) / b1;
  }
  thickness(l.active, r) = A + toA;
  if (l.below >= 0) thickness(l.below, r) = B + toB;
}

void slideSedimentAtPoint(int c0, int c1, int c2, int c3, int c4, int c5, double x, int row, int col, int row2,
                          int col2) {
  double area = 0, given = 0;
  for (int r : {c0, c1, c4, c5})
    if (r > 0) area += Barea[r];
  for (int r : {c0, c1, c2, c3})
    if (r > 0) given += Barea[r];
  if (!(area > 0) || !(given > 0)) return;  // no bed around a point to give or take the material
  for (int q = 0; q <= GSets.NoSizes; ++q) SlideSizeVolume[q] = 0;
  // Lowering one corner of a column by x takes x / 4 of its thickness on
  // average.
  const double taken = x / 4;
  for (int r : {c0, c1, c2, c3})
    if (r > 0) removeBedSediment(r, taken);
  double volume = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q) volume += SlideSizeVolume[q];
  SlideSizeVolume[0] = volume;
  // A corner moved by dz changes the bed by dz x area / 4: the higher point
  // goes down by what its bed cells gave, which is less than x where their
  // active layers held less than x / 4, and the lower point rises by it.
  moveBedPoint(row, col, -4 * volume / given);
  moveBedPoint(row2, col2, 4 * volume / area);
  for (int q = 1; q <= GSets.NoSizes; ++q) SlideSizeVolume[q] /= volume + 1e-20;
  // Every receiving bed cell takes an equal thickness of what was taken, so
  // each size keeps its volume even where the givers had less than x / 4 or
  // the two points have different columns around them.
  const double placed = volume / area;
  for (int r : {c0, c1, c4, c5})
    if (r > 0) depositBedSediment(r, placed);
}

void slideSteepBedSlopes() {
  if (!sandSlideSweeps()) return;
  if (FSets.SandSlideOption == AngleMode || FSets.SandSlideOption == DirectionWeightedAngleMode) {
    forEachSlideColumn(turnColumn);
    return;
  }
  for (int sweep = 0; sweep < FSets.SandSlideOption; ++sweep) {
    if (GSets.NoSizes >= 2)
      slideAlongChain([] { forEachSlideColumn(slideEdgesWithSizes); });
    else
      forEachSlideColumn(levelEdges);
  }
}

}  // namespace quelm
