// The wet/dry edge of the grid, shaped after the cells of a generation
// exist. Along a shoreline the wet grid follows the grid lines in steps:
// adjustWetDryPoints (F 102) moves the vertical point line of a dry corner
// along a cell edge to where the linearly interpolated depth reaches the
// threshold T, so that the wet grid follows the estimated waterline;
// adjustWetDryPointsCells (F 235) then pulls in, or snaps onto a
// neighbouring corner, the free corner of a column that sticks out into the
// dry area, and marks the single-cell columns so treated as triangles in
// plan (Ctrekant).
//
// Every move is checked against the cells that hold the moved points. A move
// that would leave one of them without volume, or leaning so that the
// metric refuses it, is cut back to a part of its length, or left out when
// no part will do; with F 1 D the log says which. In MPI block mode the
// grid lines of block 1 that a neighbouring process holds too (the two
// first and the two last i lines, the columns both processes hold) never
// move, so that both sides keep the same geometry there.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "grid/column_walk.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// WetDryEdgeMode (F 102) codes beyond the plain edge rules of 1.
enum WetDryEdgeCode : int {
  kSurfaceLifted = 2,    // dry lines get DryDepth of water first; T = DryDepth / 2
  kOneCellThreshold = 3, // T = OneCellDepth
  kOpenCornersCut = 4,   // open corners of a column cut on its diagonal
};

// TriangleVariant codes that the corner-cell pass reads.
enum CornerCellCode : int {
  kAdjacentCornersLowered = 14,  // triangle: bed corners lowered by T, 2 T
  kCornerToLowestTop = 15,       // triangle: free corner to the lowest top; edge moves cap the line's levels
  kRoughShallowLowered = 16,     // deepest corner of rough shallow columns lowered
  kOppositeCornerLowered = 23,   // single-cell pull lowers the opposite bed corner by 3 T
  kLastTriangleCode = 28,        // single-cell columns marked up to this value
  kSingleCellsKept = 29,         // single-cell columns keep their free corner
  kLastPairingCode = 30,         // triangles paired up to this value
};

// The neighbours of a column that the rules test.
enum Neighbour : int { NbS, NbE, NbN, NbW, NbSW, NbSE, NbNE, NbNW, NoNeighbours };

// --- Rules -------------------------------------------------------------------

// Threshold depth T of the rules: a corner line is dry below it and wet
// above it.
double wetDryThreshold() {
  switch (FSets.WetDryEdgeMode) {
    case 0: return 0;
    case 1: case kOpenCornersCut: return DryDepth;
    case kOneCellThreshold: return OneCellDepth;
    default: return 0.5 * DryDepth;
  }
}

// The share of the edge from a dry corner (depth hc) to a wet one (ho) at
// which the linearly interpolated depth equals t, at most `cap`. The rules
// call it only with hc < t < ho, so the denominator is never 0.
double edgeFraction(double hc, double ho, double t, double cap) { return std::min((t - hc) / (ho - hc), cap); }

// The weight g that a pulled free corner keeps of its own position (the
// rest goes to the opposite corner): 0.9 times the shallower adjacent depth
// over t, that ratio raised to 0.5 at least, so a corner moves more than
// 10 % and at most 55 % of the diagonal. Needs t > 0.
double pullWeight(double hA, double hB, double t) {
  double r = std::min(hA, hB) / t;
  if (r <= 0.5) r = 0.5;
  return 0.9 * r;
}

// The edge rules: corner `corner` dry and line `toward` wet, the side
// `open` and the diagonal `diagonal` without a cell, the side `along`
// with one.
struct EdgeRule {
  int corner, toward, open, along, diagonal;
};
constexpr EdgeRule kEdgeRules[8] = {
    {1, 4, NbS, NbW, NbSW}, {2, 3, NbS, NbE, NbSE}, {4, 1, NbN, NbW, NbNW}, {3, 2, NbN, NbE, NbNE},
    {1, 2, NbW, NbS, NbSW}, {4, 3, NbW, NbN, NbNW}, {2, 1, NbE, NbS, NbSE}, {3, 4, NbE, NbN, NbNE},
};

// The open corners: both sides at the corner and the diagonal without a
// cell. A and B are the lines next to the corner, O the opposite one; the
// block corner column whose outer corner the F 102 = 4 cut spares lies at
// the block's first or last i and j.
struct CornerRule {
  int corner, sideA, sideB, diagonal, lineA, lineB, opposite;
  bool lastI, lastJ;
};
constexpr CornerRule kCornerRules[4] = {
    {1, NbS, NbW, NbSW, 2, 4, 3, false, false},
    {2, NbS, NbE, NbSE, 1, 3, 4, true, false},
    {3, NbN, NbE, NbNE, 2, 4, 1, true, true},
    {4, NbN, NbW, NbNW, 3, 1, 2, false, true},
};

// --- Columns -------------------------------------------------------------------

Vec1<int>& cornerPoint(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

// What the rules see of column (i, j): its corner lines 1..4 with their
// depths, its bottom cell and the neighbours of the tested cell (the top
// cell with ColumnWalkUp 1, else the bottom cell).
struct ColumnView {
  int i = 0, j = 0;
  int li[5] = {}, lj[5] = {};
  double h[5] = {};
  int u = 0;
  int nb[NoNeighbours] = {};
};

ColumnView viewColumn(int i, int j) {
  ColumnView v;
  v.i = i;
  v.j = j;
  for (int c = 1; c <= 4; ++c) {
    v.li[c] = cornerLineI(i, c);
    v.lj[c] = cornerLineJ(j, c);
    v.h[c] = depthAt(v.li[c], v.lj[c]);
  }
  v.u = columnFirstCell(i, j);
  int q = v.u;
  if (columnWalksUp())
    for (int steps = 0; Ccellt[q] > 0 && steps < NoCells; ++steps) q = Ccellt[q];
  int* n = v.nb;
  n[NbS] = Ccells[q], n[NbE] = Ccelle[q], n[NbN] = Ccelln[q], n[NbW] = Ccellw[q];
  n[NbSW] = Ccells[n[NbW]] != 0 ? Ccells[n[NbW]] : Ccellw[n[NbS]];
  n[NbSE] = Ccells[n[NbE]] != 0 ? Ccells[n[NbE]] : Ccelle[n[NbS]];
  n[NbNE] = Ccelln[n[NbE]] != 0 ? Ccelln[n[NbE]] : Ccelle[n[NbN]];
  n[NbNW] = Ccelln[n[NbW]] != 0 ? Ccelln[n[NbW]] : Ccellw[n[NbN]];
  return v;
}

bool singleCell(const ColumnView& v) { return !(Ccellt[v.u] > 0); }

double gridX(const ColumnView& v, int c) { return GridX[v.li[c]][v.lj[c]]; }
double gridY(const ColumnView& v, int c) { return GridY[v.li[c]][v.lj[c]]; }

// --- Lines shared with the neighbouring processes ---------------------------------

// In block mode a process holds its first column, and the previous process
// its last one, with the same grid lines; likewise at its last column.
struct SharedLines {
  int lowFirst = 1, lowLast = 0, highFirst = 1, highLast = 0, jFirst = 1, jLast = 0;
};
SharedLines sharedLines;

void findSharedLines() {
  sharedLines = SharedLines{};
  if (MpiBlock < 1 || NoBlocks < 1) return;
  const Block& k = Blocks[1];
  sharedLines.jFirst = k.jFirst - 1;
  sharedLines.jLast = k.jLast;
  if (MpiRank > 0) sharedLines.lowFirst = k.iFirst - 1, sharedLines.lowLast = k.iFirst;
  if (MpiRank < NoProcesses - 1) sharedLines.highFirst = k.iLast - 1, sharedLines.highLast = k.iLast;
}

bool lineShared(int li, int lj) {
  const SharedLines& s = sharedLines;
  if (lj < s.jFirst || lj > s.jLast) return false;
  return (li >= s.lowFirst && li <= s.lowLast) || (li >= s.highFirst && li <= s.highLast);
}

// True when corner line `line` (1..4) of column (i, j) is shared with a
// neighbouring process; with F 1 D the left-out move is logged.
bool keptForNeighbour(int i, int j, int line, int lineI, int lineJ, const char* what) {
  if (!lineShared(lineI, lineJ)) return false;
  if (FSets.DebugLetter == 'D')
    logWrite("Wet/dry edge: %s of corner %d of column %d %d left out: its line is shared with a neighbouring process\n",
             what, line, i, j);
  return true;
}

// --- Checked moves ---------------------------------------------------------------

// The cells holding each point: those of point p are
// pointCells[pointStart[p] .. pointStart[p + 1] - 1].
std::vector<int> pointStart, pointCells;

void indexPointCells() {
  pointStart.assign(NoPoints + 2, 0);
  for (int c = 1; c <= NoCells; ++c)
    for (int corner = 1; corner <= 8; ++corner) {
      const int p = cornerPoint(corner)[c];
      if (isPoint(p)) ++pointStart[p + 1];
    }
  for (int p = 1; p <= NoPoints + 1; ++p) pointStart[p] += pointStart[p - 1];
  pointCells.assign(pointStart[NoPoints + 1], 0);
  std::vector<int> next(pointStart.begin(), pointStart.end() - 1);
  for (int c = 1; c <= NoCells; ++c)
    for (int corner = 1; corner <= 8; ++corner) {
      const int p = cornerPoint(corner)[c];
      if (isPoint(p)) pointCells[next[p]++] = c;
    }
}

// A point and the position a move takes it to.
struct Shift {
  int point;
  double x, y, z;
};
using Move = std::vector<Shift>;

// The shift of point p in the move, added at the point's present position
// when the move has none yet.
Shift& shiftOf(Move& move, int p) {
  for (Shift& s : move)
    if (s.point == p) return s;
  move.push_back({p, Px[p], Py[p], Pz[p]});
  return move.back();
}

struct Position {
  double x, y, z;
};

// Where point p lies when `share` of the move is made.
Position positionOf(int p, const Move& move, double share) {
  for (const Shift& s : move)
    if (s.point == p)
      return {Px[p] + share * (s.x - Px[p]), Py[p] + share * (s.y - Py[p]), Pz[p] + share * (s.z - Pz[p])};
  return {Px[p], Py[p], Pz[p]};
}

// Cell c measured as the metric measures it, with `share` of the move made:
// its volume, and whether its vertical edges stand upright (no more lean
// than the metric accepts, top above bottom).
struct CellShape {
  double volume;
  bool upright;
};

CellShape shapeOf(int c, const Move& move, double share) {
  Position p[9];
  for (int corner = 1; corner <= 8; ++corner) p[corner] = positionOf(cornerPoint(corner)[c], move, share);
  auto sum = [&p](int a, int b, int cc, int d, double Position::*axis) {
    return p[a].*axis + p[b].*axis + p[cc].*axis + p[d].*axis;
  };
  double si[3], sj[3], sk[3];
  double Position::*axes[3] = {&Position::x, &Position::y, &Position::z};
  for (int a = 0; a < 3; ++a) {
    si[a] = sum(2, 3, 6, 7, axes[a]) - sum(1, 4, 5, 8, axes[a]);
    sj[a] = sum(3, 4, 7, 8, axes[a]) - sum(1, 2, 5, 6, axes[a]);
    sk[a] = sum(5, 6, 7, 8, axes[a]) - sum(1, 2, 3, 4, axes[a]);
  }
  auto norm = [](const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  const double plan = 0.5 * ((p[1].x - p[3].x) * (p[2].y - p[4].y) - (p[2].x - p[4].x) * (p[1].y - p[3].y));
  const double volume = 0.25 * norm(sk) * plan;
  const double lean = 1e-7 * std::max({1.0, 0.25 * norm(si), 0.25 * norm(sj)});
  const bool upright = std::fabs(0.25 * sk[0]) <= lean && std::fabs(0.25 * sk[1]) <= lean && sk[2] >= 0;
  return {volume, upright};
}

// A cell below this share of its volume before the move counts as having
// none left.
constexpr double kLeastVolumeShare = 1e-6;

// The first cell holding a moved point that `share` of the move would spoil
// (no volume left, or leaning), or 0. A cell already unsound before the
// move does not hold it up.
int spoiledCell(const Move& move, double share) {
  for (const Shift& s : move) {
    for (int n = pointStart[s.point]; n < pointStart[s.point + 1]; ++n) {
      const int c = pointCells[n];
      const CellShape before = shapeOf(c, move, 0.0);
      if (!(before.volume > 0) || !before.upright) continue;
      const CellShape after = shapeOf(c, move, share);
      if (!(after.volume > kLeastVolumeShare * before.volume) || !after.upright) return c;
    }
  }
  return 0;
}

constexpr double kShares[] = {1.0, 0.5, 0.25, 0.125};

// Makes the move, or the largest of the shares above that spoils no cell;
// a move that every share spoils is left out. `what` names the move in the
// log (F 1 D) with the column and the corner.
void makeMove(const Move& move, const char* what, const ColumnView& v, int corner) {
  int spoiled = 0;
  for (double share : kShares) {
    const int c = spoiledCell(move, share);
    if (c == 0) {
      for (const Shift& s : move) {
        const Position p = positionOf(s.point, move, share);
        Px[s.point] = p.x, Py[s.point] = p.y, Pz[s.point] = p.z;
      }
      if (share < 1.0 && FSets.DebugLetter == 'D')
        logWrite("Wet/dry edge: %s of corner %d of column %d %d cut back to %g of its length: cell %d\n", what, corner,
                 v.i, v.j, share, spoiled);
      return;
    }
    if (spoiled == 0) spoiled = c;
  }
  if (FSets.DebugLetter == 'D')
    logWrite("Wet/dry edge: %s of corner %d of column %d %d left out: cell %d would have no volume or lean\n", what,
             corner, v.i, v.j, spoiled);
}

// Points of the cells holding a moved point that stand at the line's plan
// position (x0, y0) without being the column's own: the cells of a deeper
// neighbouring column that have no height at this line keep points of
// their own there. They go with the line to (x, y), or those cells would
// lean.
void addCoincidentPoints(Move& move, double x0, double y0, double x, double y) {
  const double tolerance = 1e-9 * (1.0 + std::fabs(x0) + std::fabs(y0));
  for (std::size_t m = 0; m < move.size(); ++m) {
    const int p = move[m].point;
    for (int n = pointStart[p]; n < pointStart[p + 1]; ++n) {
      const int cell = pointCells[n];
      for (int corner = 1; corner <= 8; ++corner) {
        const int q = cornerPoint(corner)[cell];
        if (std::fabs(Px[q] - x0) > tolerance || std::fabs(Py[q] - y0) > tolerance) continue;
        Shift& s = shiftOf(move, q);  // may grow the move: no reference kept across it
        s.x = x, s.y = y;
      }
    }
  }
}

// The move of corner c's whole vertical line of the column to plan position
// (x, y): the bottom cell's corner point and the corner points above it, up
// the column. With `zCap` the points of the line other than the top one are
// also lowered to *zCap at most. Coincident points of neighbouring cells go
// along. Empty when the line is shared with a neighbouring process.
Move cornerLineMove(const ColumnView& v, int c, double x, double y, const char* what,
                    const double* zCap = nullptr) {
  Move move;
  if (keptForNeighbour(v.i, v.j, c, v.li[c], v.lj[c], what)) return move;
  const int first = cornerPoint(c)[v.u];
  const double x0 = Px[first], y0 = Py[first];
  Shift& bottom = shiftOf(move, first);
  bottom.x = x, bottom.y = y;
  for (int cell = v.u, steps = 0; cell > 0 && steps < NoCells; cell = Ccellt[cell], ++steps) {
    if (zCap != nullptr) {
      Shift& low = shiftOf(move, cornerPoint(c)[cell]);
      low.z = std::min(low.z, *zCap);
    }
    Shift& high = shiftOf(move, cornerPoint(c + 4)[cell]);
    high.x = x, high.y = y;
  }
  addCoincidentPoints(move, x0, y0, x, y);
  return move;
}

// Lowers point `corner` (1..8) of the bottom cell to z at most.
void lowerCorner(const ColumnView& v, int corner, double z, const char* what) {
  const int line = corner <= 4 ? corner : corner - 4;
  if (keptForNeighbour(v.i, v.j, line, v.li[line], v.lj[line], what)) return;
  const int p = cornerPoint(corner)[v.u];
  if (!(z < Pz[p])) return;
  makeMove(Move{{p, Px[p], Py[p], z}}, what, v, corner);
}

// --- Edge points -------------------------------------------------------------------

// Surface lift of mode 2: no grid line of the block's lines i = iFirst - 1 ..
// iLast - 1, j = jFirst .. jLast has less than DryDepth of water. The lines
// shared with a neighbouring process keep their level, which the neighbour,
// lifting another range of its lines, would not match.
void liftDryLines(const Block& k) {
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst - 1; i <= k.iLast - 1; ++i)
      if (!lineShared(i, j)) GridZ[i][j][GSets.NoGridK] = std::max(GridZ[i][j][GSets.NoGridK], GridZ[i][j][1] + DryDepth);
}

// Moves corner c of the column toward line o by the share x of the edge, from
// the grid positions.
void moveTowardLine(const ColumnView& v, int c, int o, double x, bool capLevels) {
  const double px = gridX(v, c) * (1 - x) + gridX(v, o) * x;
  const double py = gridY(v, c) * (1 - x) + gridY(v, o) * x;
  // The moved line's levels stay below the first level above the bed on line o.
  const double cap = Pz[cornerPoint(o + 4)[v.u]];
  makeMove(cornerLineMove(v, c, px, py, "edge move", capLevels ? &cap : nullptr), "edge move", v, c);
}

void applyEdgeRules(const ColumnView& v, double t) {
  const bool capLevels = FSets.TriangleVariant == kCornerToLowestTop;
  for (const EdgeRule& r : kEdgeRules) {
    const double hc = v.h[r.corner], ho = v.h[r.toward];
    if (!(hc < t && ho > t)) continue;
    if (v.nb[r.open] != 0 || v.nb[r.along] <= 0 || v.nb[r.diagonal] != 0) continue;
    moveTowardLine(v, r.corner, r.toward, edgeFraction(hc, ho, t, FSets.MaxCornerFraction), capLevels);
  }
}

void applyCornerRules(const ColumnView& v, double t, const Block& k, int iS, int iE) {
  for (const CornerRule& r : kCornerRules) {
    if (v.nb[r.sideA] != 0 || v.nb[r.sideB] != 0 || v.nb[r.diagonal] != 0) continue;
    const double hc = v.h[r.corner], hA = v.h[r.lineA], hB = v.h[r.lineB];
    const bool dry = hc < t, wetA = hA > t, wetB = hB > t, dryA = hA < t, dryB = hB < t;
    int toward = 0;
    if (dry && wetB && dryA) toward = r.lineB;
    else if (dry && wetA && dryB) toward = r.lineA;
    else if (dry && wetA && wetB) {
      auto squared = [&v, &r](int o) {
        const double dx = gridX(v, r.corner) - gridX(v, o), dy = gridY(v, r.corner) - gridY(v, o);
        return dx * dx + dy * dy;
      };
      toward = squared(r.lineA) < squared(r.lineB) ? r.lineA : r.lineB;
    }
    if (toward != 0) {
      moveTowardLine(v, r.corner, toward, edgeFraction(hc, v.h[toward], t, FSets.MaxCornerFraction), false);
      continue;
    }
    if (FSets.WetDryEdgeMode != kOpenCornersCut) continue;
    const bool blockCorner = v.i == (r.lastI ? iE : iS) && v.j == (r.lastJ ? k.jLast : k.jFirst);
    if (blockCorner) continue;
    const double mx = 0.5 * gridX(v, 2) + 0.5 * gridX(v, 4), my = 0.5 * gridY(v, 2) + 0.5 * gridY(v, 4);
    makeMove(cornerLineMove(v, r.corner, mx, my, "corner cut"), "corner cut", v, r.corner);
  }
}

// --- Corner cells --------------------------------------------------------------------

// The column's free corner: the first corner of the table whose two sides
// and diagonal have no cell; nullptr when it has none or when the two lines
// beside it are not both dry.
const CornerRule* qualifyingFreeCorner(const ColumnView& v, double t) {
  for (const CornerRule& r : kCornerRules) {
    if (v.nb[r.sideA] != 0 || v.nb[r.sideB] != 0 || v.nb[r.diagonal] != 0) continue;
    return v.h[r.lineA] < t && v.h[r.lineB] < t ? &r : nullptr;
  }
  return nullptr;
}

// The roughness height of column (i, j) while its grid is rebuilt: Croughness
// still holds the previous grid's numbering, in which the column's bottom
// cell was GridFirstCell_old[i][j]. A column that had no cells takes the
// roughness of the control file (F 16, or from the Strickler coefficient).
double columnRoughness(int i, int j) {
  const int old = GridFirstCell_old[i][j];
  if (old >= 1 && static_cast<std::size_t>(old) < Croughness.size() && Croughness[old] > 0) return Croughness[old];
  const double ks = Roughness >= 0 ? Roughness : std::pow(26 / WSets.StricklerCoef, 6);
  return ks > 1e-5 ? ks : 1e-5;
}

// Step A: the free corner snaps onto the nearer adjacent corner (its surface
// below its bed, or F 245 asks for it) or is pulled along the diagonal; its
// vertical line follows.
void moveFreeCorner(const ColumnView& v, const CornerRule& r, double t) {
  const int c = r.corner, pc = cornerPoint(c)[v.u];
  const int pa = cornerPoint(r.lineA)[v.u], pb = cornerPoint(r.lineB)[v.u], po = cornerPoint(r.opposite)[v.u];
  double x, y;
  if (v.h[c] < 0 || gridSwitchSet(FSets.FreeCornerToNearerLine)) {
    auto squared = [pc](int p) { return (Px[pc] - Px[p]) * (Px[pc] - Px[p]) + (Py[pc] - Py[p]) * (Py[pc] - Py[p]); };
    const int to = squared(pa) < squared(pb) ? pa : pb;
    x = Px[to], y = Py[to];
  } else {
    const double g = pullWeight(v.h[r.lineA], v.h[r.lineB], t);
    x = g * Px[pc] + (1 - g) * Px[po];
    y = g * Py[pc] + (1 - g) * Py[po];
  }
  if (FSets.TriangleVariant == kOppositeCornerLowered && singleCell(v))
    lowerCorner(v, r.opposite, Pz[cornerPoint(r.opposite + 4)[v.u]] - 3 * t, "opposite corner lowering");
  makeMove(cornerLineMove(v, c, x, y, "free corner move"), "free corner move", v, c);
}

// Step B: a single-cell column with a qualifying free corner is a triangle
// in plan; two variants lower its bed corners.
void markTriangle(const ColumnView& v, const CornerRule& r, double t) {
  Ctrekant[v.u] = r.corner;
  auto top = [&v](int corner) { return Pz[cornerPoint(corner + 4)[v.u]]; };
  if (FSets.TriangleVariant == kAdjacentCornersLowered) {
    lowerCorner(v, r.lineA, top(r.lineA) - t, "triangle bed lowering");
    lowerCorner(v, r.lineB, top(r.lineB) - t, "triangle bed lowering");
    lowerCorner(v, r.opposite, top(r.opposite) - 2 * t, "triangle bed lowering");
  } else if (FSets.TriangleVariant == kCornerToLowestTop) {
    lowerCorner(v, r.corner + 4, std::min({top(1), top(2), top(3), top(4)}), "triangle top lowering");
    lowerCorner(v, r.corner, top(r.corner), "triangle bed lowering");
    lowerCorner(v, r.opposite, top(r.opposite) - columnRoughness(v.i, v.j), "triangle bed lowering");
  }
}

// Step C: in a column whose roughness is more than 20 times its mean depth
// the deepest wet corner's bed point drops by a fifth of the roughness.
void lowerRoughShallowColumn(const ColumnView& v) {
  const double a = 0.25 * (std::max(v.h[1], 0.0) + std::max(v.h[2], 0.0) + std::max(v.h[3], 0.0) +
                           std::max(v.h[4], 0.0)) + 1e-20;
  const double ks = columnRoughness(v.i, v.j);
  if (!(ks / a > 20)) return;
  int deepest = 0;
  for (int c = 1; c <= 4; ++c)
    if (v.h[c] > 0 && (deepest == 0 || v.h[c] > v.h[deepest])) deepest = c;
  if (deepest == 0) return;
  lowerCorner(v, deepest, Pz[cornerPoint(deepest + 4)[v.u]] - 0.2 * ks, "rough column bed lowering");
}

// Step D: neighbouring triangles become pairs and triples with their own
// codes, read by the flux treatment of triangular cells.
void pairTriangles() {
  auto set = [](int a, int va, int b, int vb) {
    Ctrekant[a] = va;
    Ctrekant[b] = vb;
  };
  for (int x = 1; x <= NoCells; ++x) {
    const int E = Ccelle[x], N = Ccelln[x], S = Ccells[x], W = Ccellw[x];
    const int EN = Ccelle[N], WS = Ccellw[S];
    if (Ctrekant[x] == 1) {
      if (Ctrekant[E] == 2) {
        if (Ctrekant[N] == 4) set(x, 13, E, 14), Ctrekant[N] = 24;
        else set(x, 5, E, 6);
      }
      if (Ctrekant[N] == 4) {
        if (Ctrekant[EN] == 3) set(x, 23, N, 22), Ctrekant[EN] = 21;
        else set(x, 12, N, 11);
      }
    }
    if (Ctrekant[x] == 3) {
      if (Ctrekant[S] == 2) {
        if (Ctrekant[W] == 4) set(x, 19, S, 18), Ctrekant[W] = 20;
        else if (Ctrekant[WS] == 1) set(x, 17, S, 16), Ctrekant[WS] = 15;
        else set(x, 8, S, 7);
      }
      if (Ctrekant[W] == 4) set(x, 9, W, 10);
    }
  }
}

bool loggedZeroThreshold = false;

// Calls visit(view) for every column with cells of the three-dimensional
// blocks, i = iS..iE (given per block) inner, j outer.
template <class Range, class Visit>
void forEachWetColumn(Range range, Visit visit) {
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 1) continue;
    int iS = k.iFirst, iE = k.iLast;
    range(iS, iE);
    for (int j = k.jFirst; j <= k.jLast; ++j)
      for (int i = iS; i <= iE; ++i) {
        if (GridNoCells[i][j] <= 0) continue;
        const ColumnView v = viewColumn(i, j);
        if (v.u >= 1) visit(v, k, iS, iE);
      }
  }
}

}  // namespace

void adjustWetDryPoints() {
  findSharedLines();
  if (FSets.WetDryEdgeMode == kSurfaceLifted)
    for (int b = 1; b <= NoBlocks; ++b)
      if (Blocks[b].blockType != 1) liftDryLines(Blocks[b]);
  const double t = wetDryThreshold();
  indexPointCells();
  auto shrink = [](int& iS, int& iE) {
    if (FSets.ShrinkIRangeFlag == kGridSwitchOn) ++iS, --iE;
  };
  forEachWetColumn(shrink, [t](const ColumnView& v, const Block& k, int iS, int iE) {
    applyEdgeRules(v, t);
    applyCornerRules(v, t, k, iS, iE);
  });
}

void adjustWetDryPointsCells() {
  const double t = wetDryThreshold();
  findSharedLines();
  indexPointCells();
  auto fullRange = [](int&, int&) {};
  forEachWetColumn(fullRange, [t](const ColumnView& v, const Block&, int, int) {
    // The pull divides by T: with no threshold the column is left as it is.
    if (!(t > 0)) {
      if (!loggedZeroThreshold)
        logWrite("Wet/dry corner cells: the threshold depth is %g, so the columns keep their corners\n", t);
      loggedZeroThreshold = true;
      return;
    }
    const CornerRule* free = qualifyingFreeCorner(v, t);
    if (free != nullptr && !(FSets.TriangleVariant >= kSingleCellsKept && singleCell(v))) moveFreeCorner(v, *free, t);
    if (free != nullptr && FSets.TriangleVariant >= kTriangleTransientTwice && FSets.TriangleVariant <= kLastTriangleCode &&
        singleCell(v))
      markTriangle(v, *free, t);
    if (FSets.TriangleVariant == kRoughShallowLowered) lowerRoughShallowColumn(v);
  });
  if (FSets.TriangleVariant >= kTriangleTransientTwice && FSets.TriangleVariant <= kLastPairingCode) pairTriangles();
}

}  // namespace quelm
