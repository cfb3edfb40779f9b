// The default bed-change step (F 255 = 0): each column's Bedmove is spread
// over the four bed grid points at its corners, weighted by the areas of the
// columns that share each point, so a point moves by the area-weighted mean
// of the changes around it. A corner moves no further than its limit (the
// non-erodible level below, optionally the water surface above); what it
// cannot take goes back to the column and on to the other corners. The moves
// are copied to the points that other blocks share, the bed corrections
// follow, and every F 99 steps the interface bed levels are exchanged and
// the grid is regenerated. The ordered step (F 255 = 1) moves its columns
// with the same column body, and all the steps end with the same closing
// sequence.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "bed/bed.h"
#include "bed/bedchange_steps.h"
#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// A column whose change is this small (m) or smaller is not moved.
constexpr double NoChange = 1e-12;
// The limit (m) of a corner that nothing limits.
constexpr double NoLimit = 1000;
// A rest (m) above this is described in the log with the debug letter S.
constexpr double ReportedRest = 1e-6;
// Tags of the interface bed levels sent to the previous and the next process.
constexpr int UpstreamBedTag = 60;
constexpr int DownstreamBedTag = 61;
// Tags of the wet flags and areas of the columns beyond an interface.
constexpr int UpstreamWetTag = 62;
constexpr int DownstreamWetTag = 63;

// The column being moved. Corner k of column (i, j) is grid point
// (cornerI[k] + i, cornerJ[k] + j): 1 north-east, 2 south-east, 3 south-west,
// 4 north-west; arrays are indexed by the corner number.
constexpr int CornerI[5] = {0, 0, 0, -1, -1};
constexpr int CornerJ[5] = {0, 0, -1, -1, 0};

// How a column is moved: the spread of the default step (with the weight
// shape of F 205 = 7, the corner factors of 8 to 10 and the points shared
// with other blocks) or the one-column move of the ordered step (without
// them, but with the Froude limit of the water levels).
enum class ColumnRule { Spread, Single };

// The column ranges of the block being moved.
struct BlockRange {
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
};

struct Column {
  int i = 0, j = 0;
  BlockRange block;
  int bed = 0;  // bed cell
  int c = 0;    // reference cell
  double dz = 0, area = 0;
  bool erosion = false;
  // Bottom cells of the neighbouring columns, 0 for none.
  int cE = 0, cS = 0, cW = 0, cN = 0, cSE = 0, cSW = 0, cNW = 0, cNE = 0;
  double weight[5] = {}, factor[5] = {1, 1, 1, 1, 1}, limit[5] = {}, move[5] = {};
  double rest = 0;
  int passes = 0;
  // The corners share the change by shaped weights (F 205 = 1 to 7).
  bool shaped = false;
};

int pointI(const Column& col, int k) { return col.i + CornerI[k]; }
int pointJ(const Column& col, int k) { return col.j + CornerJ[k]; }
double& bedLevel(int i, int j) { return GridZ[i][j][1]; }

// Adds a move to the bed level of a grid point and to its accumulated
// movement.
void movePoint(int i, int j, double m) {
  GridZ[i][j][1] += m;
  Grid2D[grid2d::bedMovement][i][j] += m;
}

// A neighbour link of cell x, 0 for no cell.
int link(const Vec1<int>& side, int x) { return x > 0 ? side[x] : 0; }

// Follows a vertical link to the end of the column; a broken link cannot
// loop.
int walk(const Vec1<int>& side, int c) {
  for (int steps = 0; c > 0 && side[c] > 0 && steps < NoCells; ++steps) c = side[c];
  return c;
}

double bedCellArea(int x) { return x > 0 ? Barea[Cbed[x]] : 0; }

bool insideBlock(const BlockRange& b, int i, int j) {
  return i >= b.iFirst && i <= b.iLast && j >= b.jFirst && j <= b.jLast;
}

// The wet flag and area of column (i, j) beyond a chain's interface, or
// null (below).
const double* columnBeyond(int i, int j);

// Area of the column (ii, jj) beside the moved one: m_armap inside the
// block (or beyond a chain's interface, as one process would have it),
// else the bed cell of the linked neighbour x in another block.
double neighbourArea(const Column& col, int ii, int jj, int x) {
  if (insideBlock(col.block, ii, jj)) return m_armap[ii][jj];
  if (const double* beyond = columnBeyond(ii, jj)) return beyond[1];
  return bedCellArea(x);
}

// In a chain of processes the column beyond a process's first (last)
// column is the previous (next) process's. Its wet flag and plan area, by j
// from block 1's jFirst (two values a column); empty in one process or
// where no process lies beyond.
std::vector<double> BeyondFirst, BeyondLast;

// Every process of a chain sends the wet flags and areas of its second
// column to the previous process and of its last but one to the next: the
// first and last columns are the ones two processes share, so these are the
// columns beyond the neighbour's block.
void exchangeColumnsBeyond() {
  BeyondFirst.clear();
  BeyondLast.clear();
  if (NoProcesses <= 1 || NoBlocks < 1 || mpiFinished()) return;
  const Block& b = Blocks[1];
  const int n = 2 * (b.jLast - b.jFirst + 1);
  if (n < 2) return;
  std::vector<double> send(n), received(n + 1);
  const auto columnsOf = [&](int i) {
    for (int k = 0; 2 * k < n; ++k) {
      send[2 * k] = columnFirstCell(i, b.jFirst + k) > 0 ? 1 : 0;
      send[2 * k + 1] = m_armap[i][b.jFirst + k];
    }
  };
  const auto keep = [&](std::vector<double>& into, int got, int from) {
    if (from == MPI_PROC_NULL) return;
    if (got != n)
      stopRun(-1, "Error in bed change: process %d sent %d values of the column beyond an interface, %d expected\n",
              from + 1, got, n);
    into.assign(received.begin(), received.begin() + n);
  };
  columnsOf(b.iFirst + 1);
  int got = chainExchange(send.data(), n, upstreamRank(), received.data(), n + 1, downstreamRank(), UpstreamWetTag,
                          MPI_DOUBLE);
  keep(BeyondLast, got, downstreamRank());
  columnsOf(b.iLast - 1);
  got = chainExchange(send.data(), n, downstreamRank(), received.data(), n + 1, upstreamRank(), DownstreamWetTag,
                      MPI_DOUBLE);
  keep(BeyondFirst, got, upstreamRank());
}

// The values of column (i, j) beyond a chain's interface, or null.
const double* columnBeyond(int i, int j) {
  if (NoBlocks < 1) return nullptr;
  const Block& b = Blocks[1];
  const int k = j - b.jFirst;
  const std::vector<double>* side = i == b.iLast + 1 ? &BeyondLast : i == b.iFirst - 1 ? &BeyondFirst : nullptr;
  if (side == nullptr || k < 0 || 2 * k + 1 >= static_cast<int>(side->size())) return nullptr;
  return side->data() + 2 * k;
}

// Whether column (i, j) holds water; beyond a chain's interface, the
// neighbouring process's column.
bool wetColumn(int i, int j) {
  if (const double* beyond = columnBeyond(i, j)) return beyond[0] != 0;
  return columnFirstCell(i, j) > 0;
}

void findNeighbours(Column& col) {
  const int c = col.c;
  col.cE = Ccelle[c];
  col.cS = Ccells[c];
  col.cW = Ccellw[c];
  col.cN = Ccelln[c];
  const auto either = [](int a, int b) { return a > 0 ? a : b; };
  col.cSE = either(link(Ccelle, col.cS), link(Ccells, col.cE));
  col.cSW = either(link(Ccellw, col.cS), link(Ccells, col.cW));
  col.cNW = either(link(Ccellw, col.cN), link(Ccelln, col.cW));
  col.cNE = either(link(Ccelle, col.cN), link(Ccelln, col.cE));
  for (int* x : {&col.cE, &col.cS, &col.cW, &col.cN, &col.cSE, &col.cSW, &col.cNW, &col.cNE}) *x = walk(Ccellb, *x);
}

// Each corner weighs the areas of the (up to) four columns that share it.
void setWeights(Column& col) {
  const int i = col.i, j = col.j;
  double* w = col.weight;
  for (int k = 1; k <= 4; ++k) w[k] = col.area;
  const double west = neighbourArea(col, i - 1, j, col.cW), east = neighbourArea(col, i + 1, j, col.cE);
  const double south = neighbourArea(col, i, j - 1, col.cS), north = neighbourArea(col, i, j + 1, col.cN);
  w[3] += west, w[4] += west;
  w[1] += east, w[2] += east;
  w[2] += south, w[3] += south;
  w[1] += north, w[4] += north;
  w[3] += neighbourArea(col, i - 1, j - 1, col.cSW);
  w[1] += neighbourArea(col, i + 1, j + 1, col.cNE);
  w[2] += neighbourArea(col, i + 1, j - 1, col.cSE);
  w[4] += neighbourArea(col, i - 1, j + 1, col.cNW);
}

// Scales the shaped weights back to their sum before the shaping. Weights
// that all came out 0 stay 0: no corner can then take a share.
void scaleWeightsTo(Column& col, double sum) {
  const double now = col.weight[1] + col.weight[2] + col.weight[3] + col.weight[4];
  if (now <= 0) return;
  for (int k = 1; k <= 4; ++k) col.weight[k] *= sum / now;
}

// Cosine between a direction and the way from the reference cell's centre
// to each corner.
void cornerCosines(const Column& col, double dx, double dy, double cosine[5]) {
  const int c = col.c;
  const int points[5] = {0, Cpoint3[c], Cpoint2[c], Cpoint1[c], Cpoint4[c]};
  for (int k = 1; k <= 4; ++k)
    cosine[k] = computeCosAngle2D(dx, dy, Px[points[k]] - Cxcenter[c], Py[points[k]] - Cycenter[c]);
}

// The bed levels of every grid point as the spread step began (NoGridJ + 2
// to a row), read by the shaping of F 205 = 1 to 4; empty outside that step.
// Read from the start, a column's shape does not depend on which columns
// moved before it, so a chain of processes, whose first column sees its
// neighbour's points unmoved, shapes as one process does.
std::vector<double> ShapeLevels;

std::size_t shapeLevelIndex(int i, int j) { return static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j; }
std::size_t shapeLevelCount() { return static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2); }

void recordShapeLevels() {
  ShapeLevels.assign(shapeLevelCount(), 0.0);
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) ShapeLevels[shapeLevelIndex(i, j)] = bedLevel(i, j);
}

// The bed level a shaped weight reads: the step's start where recorded,
// else the present one (the one-column move of the ordered step).
double shapeLevel(int i, int j) {
  return ShapeLevels.size() == shapeLevelCount() ? ShapeLevels[shapeLevelIndex(i, j)] : bedLevel(i, j);
}

// Corners closer in level than a grain of the finest size are level: the
// bed cannot be told apart below it. 0 without sizes.
double levelTolerance() {
  double finest = 0;
  for (int q = 1; q <= GSets.NoSizes && q < MaxSizeSlots; ++q) {
    const double d = SSets.SedDiameter[q];
    if (d > 0 && (finest <= 0 || d < finest)) finest = d;
  }
  return finest;
}

// F 205 = 1 to 4 weigh the corners by their levels (read as the step began).
bool shapesByCornerLevels(int option) { return option >= 1 && option <= 4; }

// ErosionFactorOption (F 205) 1 to 7: where within the column the change
// goes. A larger weight takes a smaller move. The one-column move of the
// ordered step knows 1 to 6 only. True when the weights were shaped.
bool shapeWeights(Column& col, double erosionFactor, ColumnRule rule) {
  const int option = FSets.ErosionFactorOption;
  double* w = col.weight;
  const double sum = w[1] + w[2] + w[3] + w[4];
  if (shapesByCornerLevels(option)) {
    // Erosion takes most from the highest corner, deposition puts most on
    // the lowest; with no erosion factor (4) the highest (lowest) corner
    // takes nearly all unless the column is level within a grain.
    double z[5], zmax = -1e300, zmin = 1e300;
    for (int k = 1; k <= 4; ++k) {
      z[k] = shapeLevel(pointI(col, k), pointJ(col, k));
      zmax = std::fmax(zmax, z[k]);
      zmin = std::fmin(zmin, z[k]);
    }
    const double tolerance = levelTolerance();
    for (int k = 1; k <= 4; ++k) w[k] *= cornerLevelFactor(z[k], zmin, zmax, col.erosion, erosionFactor, tolerance);
    scaleWeightsTo(col, sum);
    return true;
  }
  if (option == 5 || (option == 6 && col.erosion)) {
    // Corners downstream of the cell centre move less.
    double cosine[5];
    cornerCosines(col, U[col.c], V[col.c], cosine);
    for (int k = 1; k <= 4; ++k)
      if (cosine[k] > 0) w[k] *= cosine[k] + 1;
    scaleWeightsTo(col, sum);
    return true;
  }
  if (option == 7 && col.erosion && rule == ColumnRule::Spread) {
    // The corners on a side towards a wet column hand half their weight to
    // the corners across the column.
    const auto hand = [w](int a, int b, int toA, int toB) {
      w[a] *= 0.5, w[b] *= 0.5;
      w[toA] += w[a], w[toB] += w[b];
    };
    const int i = col.i, j = col.j;
    if (wetColumn(i + 1, j)) hand(1, 2, 4, 3);
    if (wetColumn(i - 1, j)) hand(4, 3, 1, 2);
    if (wetColumn(i, j + 1)) hand(1, 4, 2, 3);
    if (wetColumn(i, j - 1)) hand(2, 3, 1, 4);
    return true;
  }
  return false;
}

// Turns shaped weights into the corners' shares of the column's change, and
// gives the corners back their plan areas. A point moved by m changes the
// bed by m x its area / 4 whatever its weight says, so a shaped weight
// cannot divide the move: the column would lose or gain more than its
// change. The shares keep the moves in the proportions the shaped weights
// give and place the change in full.
void shareByShapedWeights(Column& col, const double area[5]) {
  cornerSharesOfShapedWeights(area, col.weight, col.factor);
  for (int k = 1; k <= 4; ++k) col.weight[k] = area[k];
  col.shaped = true;
}

bool anySideDry(const Column& col) {
  const int i = col.i, j = col.j;
  return !wetColumn(i, j + 1) || !wetColumn(i, j - 1) || !wetColumn(i + 1, j) || !wetColumn(i - 1, j);
}

// ErosionFactorOption 8 to 10: factors on the share of each corner, scaled
// so that the four shares still add up to the column's change.
void setFactors(Column& col) {
  const int option = FSets.ErosionFactorOption;
  double* f = col.factor;
  if (option == 8 && col.erosion) {
    // Erosion goes to the corners beside a dry column.
    const auto dryTowards = [f](int a, int b, int oppositeA, int oppositeB) {
      f[a] = f[b] = 2;
      f[oppositeA] = f[oppositeB] = 0;
    };
    const int i = col.i, j = col.j;
    if (!wetColumn(i + 1, j)) dryTowards(1, 2, 3, 4);
    if (!wetColumn(i - 1, j)) dryTowards(3, 4, 1, 2);
    if (!wetColumn(i, j + 1)) dryTowards(1, 4, 2, 3);
    if (!wetColumn(i, j - 1)) dryTowards(2, 3, 1, 4);
  } else if (option == 9 || (option == 10 && anySideDry(col))) {
    // Along the fall of the bed face: deposition by its slope against the
    // bed cell's angle of repose, erosion against it.
    const int face = Csurfb[col.c];
    const double nx = FvecX[face], ny = FvecY[face];
    const double s = col.erosion ? -1.0 : std::fmin(nx / reposeValuesAt(col.bed).cotDown, 1.0);
    double cosine[5];
    cornerCosines(col, nx, ny, cosine);
    for (int k = 1; k <= 4; ++k) f[k] = s * cosine[k] + 1;
  } else {
    return;
  }
  const double scale = 4 / (f[1] + f[2] + f[3] + f[4] + 1e-20);
  for (int k = 1; k <= 4; ++k) f[k] *= scale;
}

// How far each corner may move (m, as a magnitude).
void setLimits(Column& col) {
  for (int k = 1; k <= 4; ++k) {
    const int i = pointI(col, k), j = pointJ(col, k);
    double limit = NoLimit;
    if (FSets.CornerLimitOption == kCornerLimitNone) {
      limit = NoLimit;
    } else if (!col.erosion) {
      if (FSets.CornerLimitOption == kCornerLimitDepositionToo) limit = std::fmax(GridZ[i][j][GSets.NoGridK] - bedLevel(i, j), 0.0);
    } else {
      limit = std::fmax(bedLevel(i, j) - Grid2D[grid2d::nonErodibleLevel][i][j], 0.0);
    }
    col.limit[k] = limit;
  }
}

// The share of the column's change that each corner takes in a pass: its
// factor. A corner of zero weight cannot take a share (its move would be
// infinite): it is left out and the others take its part. False when no
// corner can take anything.
bool cornerShares(const Column& col, double share[5]) {
  double sum = 0;
  bool leftOut = false;
  for (int k = 1; k <= 4; ++k) {
    share[k] = col.weight[k] > 0 ? col.factor[k] : 0;
    leftOut = leftOut || col.weight[k] <= 0;
    sum += share[k];
  }
  if (sum <= 0) return false;
  if (leftOut)
    for (int k = 1; k <= 4; ++k) share[k] *= 4 / sum;
  return true;
}

// Spreads |dz| over the corners in passes; a corner beyond its limit gives
// the excess back to the column (a corner moves a quarter of its weight's
// area), and the next pass spreads it over the corners with room. The
// corners give back in an order that alternates with the cell number.
void spreadInPasses(Column& col, const double share[5], double enough) {
  static constexpr int EvenOrder[4] = {1, 2, 3, 4};
  static constexpr int OddOrder[4] = {2, 1, 4, 3};
  const int* order = col.c % 2 == 0 ? EvenOrder : OddOrder;
  for (int pass = 1; pass <= FSets.BedCornerIterMax; ++pass) {
    for (int k = 1; k <= 4; ++k)
      if (share[k] != 0) col.move[k] += col.rest * col.area * share[k] / col.weight[k];
    col.rest = 0;
    for (int n = 0; n < 4; ++n) {
      const int k = order[n];
      if (col.move[k] > col.limit[k]) {
        col.rest += (col.move[k] - col.limit[k]) * col.weight[k] * 0.25 / col.area;
        col.move[k] = col.limit[k];
      }
    }
    col.passes = pass;
    if (col.rest < enough) break;
  }
}

// Spreads the change. Where shaped weights gave most of it to some corners
// and those reached their limits, the rest goes to the corners with room by
// their areas: a share near 0 would otherwise leave it unplaced after the
// passes (with F 205 = 4 the highest corner of a steep column takes nearly
// all).
void distribute(Column& col) {
  const double enough = col.c % 2 == 0 ? 1e-9 : 1e-10;
  double share[5];
  col.rest = std::fabs(col.dz);
  if (cornerShares(col, share)) spreadInPasses(col, share, enough);
  if (col.rest < enough || !col.shaped) return;
  const double plain[5] = {0, 1, 1, 1, 1};
  spreadInPasses(col, plain, enough);
}

double sedimentMass(double volume) { return volume * FSets.SolidFraction * 1000 * FSets.SedDensity; }

// Plan area around grid point (i, j) of the block: its columns that share
// the point. A move dz of the point changes the bed by dz x this area / 4.
double blockPointArea(const BlockRange& b, int i, int j) {
  double area = 0;
  for (int ii = i; ii <= i + 1; ++ii)
    for (int jj = j; jj <= j + 1; ++jj)
      if (insideBlock(b, ii, jj)) area += m_armap[ii][jj];
  return area;
}

// How many points point (i, j) lies out from the corners of the moved
// column: 0 for a corner, 1 for a corner of a neighbouring column, and so
// on.
int ringOf(const Column& col, int i, int j) {
  const int di = i < col.i - 1 ? col.i - 1 - i : (i > col.i ? i - col.i : 0);
  const int dj = j < col.j - 1 ? col.j - 1 - j : (j > col.j ? j - col.j : 0);
  return std::max(di, dj);
}

// A grid point a ring may lower: inside the block's points and, where the
// grid has several blocks, off the block's outer lines, whose copies in
// another block would not follow.
bool ringPoint(const BlockRange& b, int i, int j) {
  if (i < b.iFirst - 1 || i > b.iLast || j < b.jFirst - 1 || j > b.jLast) return false;
  if (NoBlocks <= 1) return true;
  return i > b.iFirst - 1 && i < b.iLast && j > b.jFirst - 1 && j < b.jLast;
}

// The rings of points around a column that an unplaced erosion may reach.
constexpr int RestRings = 3;

// Lowers the points of ring `ring` around the column by what they hold
// above their non-erodible level, in proportion to it, towards the
// column's rest, and takes what they gave off the rest.
void takeRestFromRing(Column& col, int ring) {
  struct Held {
    int i, j;
    double room;
  };
  Held held[4 * (2 * RestRings + 2)];
  int n = 0;
  double capacity = 0;
  for (int i = col.i - 1 - ring; i <= col.i + ring; ++i)
    for (int j = col.j - 1 - ring; j <= col.j + ring; ++j) {
      if (ringOf(col, i, j) != ring || !ringPoint(col.block, i, j)) continue;
      const double room = bedLevel(i, j) - Grid2D[grid2d::nonErodibleLevel][i][j];
      const double area = blockPointArea(col.block, i, j);
      if (!(room > 0) || !(area > 0)) continue;
      held[n++] = {i, j, room};
      capacity += room * area * 0.25;
    }
  if (!(capacity > 0)) return;
  const double wanted = col.rest * col.area;
  const double share = std::fmin(wanted / capacity, 1.0);
  for (int k = 0; k < n; ++k) movePoint(held[k].i, held[k].j, -held[k].room * share);
  col.rest = std::fmax(wanted - share * capacity, 0.0) / col.area;
}

// An eroding column whose four corners all stand at their non-erodible
// level has given the water sand that its corners cannot give: the grid
// shares each corner among four columns while the bed layers are the
// column's own, and a correction (a slide, the smoothing, the outflow
// edge) moves the grid's bed without the layers, so the sand the layers
// still count stands at points around the corners. The rest is taken
// there, ring by ring outwards, from each point in proportion to what it
// holds above its non-erodible level, so that the grid loses what the water
// took; only what those points cannot give stays unplaced and booked.
void takeRestAround(Column& col) {
  if (!col.erosion || FSets.CornerLimitOption == kCornerLimitNone) return;
  for (int ring = 1; ring <= RestRings && col.rest * col.area > 1e-12; ++ring) takeRestFromRing(col, ring);
}

void bookRest(const Column& col) {
  const double unplaced = sedimentMass(col.rest * col.area);
  BedMoveDefMove += col.dz / std::fabs(col.dz + 1e-20) * unplaced;
  BedMoveDefAbs += unplaced;
}

// The ten kinds of lines describing a column whose change did not fit.
void describeRest(const Column& col) {
  const int c = col.c, r = col.bed;
  const auto layer = [r](int l, int slot) { return BSedDistrib.allocated() ? BSedDistrib[l][slot][r] : 0.0; };
  const auto flux = [](int face) { return face > 0 ? Fflux[face] : 0.0; };
  double available = 0, eroded = 0, limits = 0, moves = 0;
  for (int k = 1; k <= 4; ++k) {
    available += col.limit[k] * col.weight[k] * 0.25;
    eroded += col.move[k] * col.weight[k] * 0.25;
    limits += col.limit[k];
    moves += col.move[k];
  }
  logWrite("Warning in bed change, i,j,ii,l,rest,dz,area = %d %d %d %d %lg %lg %lg\n", col.i, col.j,
           c % 2 == 0 ? 5 : 3, col.passes, col.rest, col.dz, col.area);
  logWrite("Iter: %d, Thickness top: %lg bottom: %lg\n", Iter, layer(1, 0), layer(0, 0));
  logWrite("Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", available, eroded,
           col.dz * col.area, col.area * 0.25 * limits, layer(1, 0) * col.area);
  logWrite("Fluxes through cell (tenws): %e %e %e %e %e\n", flux(Csurft[c]), flux(Csurfe[c]), flux(Csurfn[c]),
           flux(Csurfw[c]), flux(Csurfs[c]));
  logWrite("Neighbour cell indexes (tenws): %d %d %d %d %d\n", Ccellt[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]);
  logWrite("Distances: i: %lf j: %lf k: %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
  logWrite("Barea: %lf, m_armap: %lf, Careaz: %lf\n", Barea[r], m_armap[col.i][col.j], Careaz[c]);
  logWrite(
      "Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: %lg, dz: "
      "%lg\n",
      0.25 * limits, 0.25 * moves, available / col.area, layer(1, 0), layer(0, 0), col.dz);
  for (int k = 1; k <= 4; ++k)
    logWrite("Corner %d, move, factor, minmove = %lg %lg %lg\n", k, col.move[k], col.weight[k], col.limit[k]);
  for (int q = 1; q <= GSets.NoSizes; ++q)
    logWrite("Cell P: Size %d, Conc: %lg, Fraction: %lg\n", q, conc.rows() > static_cast<std::size_t>(q) ? conc[q][c] : 0.0,
             layer(1, q));
}

// Adds a move to point (a + di, b + dj), (a, b) the column of bottom cell
// x in another block: that block's copy of a corner of the moved column. A
// column without a bed cell (a block not numbered) has no such copy.
void moveNeighbourPoint(int x, int di, int dj, double m) {
  const int r = Cbed[x];
  if (r > 0) movePoint(Bkooi[r] + di, Bkooj[r] + dj, m);
}

// The points that a neighbouring column in another block shares with this
// column's corners receive the same moves.
void copyToOtherBlocks(const Column& col) {
  const BlockRange& b = col.block;
  const double* m = col.move;
  const int i = col.i, j = col.j;
  const bool iFirst = i == b.iFirst, iLast = i == b.iLast, jFirst = j == b.jFirst, jLast = j == b.jLast;
  if (iLast && col.cE > 0) moveNeighbourPoint(col.cE, -1, 0, m[1]), moveNeighbourPoint(col.cE, -1, -1, m[2]);
  if (jFirst && col.cS > 0) moveNeighbourPoint(col.cS, -1, 0, m[3]), moveNeighbourPoint(col.cS, 0, 0, m[2]);
  if (iFirst && col.cW > 0) moveNeighbourPoint(col.cW, 0, 0, m[4]), moveNeighbourPoint(col.cW, 0, -1, m[3]);
  if (jLast && col.cN > 0) moveNeighbourPoint(col.cN, 0, -1, m[1]), moveNeighbourPoint(col.cN, -1, -1, m[4]);
  // A diagonal column in another block shares one point.
  if (jFirst && !iFirst && col.cS == 0 && col.cSW > 0) moveNeighbourPoint(col.cSW, 0, 0, m[3]);
  if (jFirst && !iLast && col.cS == 0 && col.cSE > 0) moveNeighbourPoint(col.cSE, -1, 0, m[2]);
  if (jLast && !iFirst && col.cN == 0 && col.cNW > 0) moveNeighbourPoint(col.cNW, 0, -1, m[4]);
  if (jLast && !iLast && col.cN == 0 && col.cNE > 0) moveNeighbourPoint(col.cNE, -1, -1, m[1]);
  if (iFirst && !jFirst && col.cW == 0 && col.cSW > 0) moveNeighbourPoint(col.cSW, 0, 0, m[3]);
  if (iFirst && !jLast && col.cW == 0 && col.cNW > 0) moveNeighbourPoint(col.cNW, 0, -1, m[4]);
  if (iLast && !jFirst && col.cE == 0 && col.cSE > 0) moveNeighbourPoint(col.cSE, -1, 0, m[2]);
  if (iLast && !jLast && col.cE == 0 && col.cNE > 0) moveNeighbourPoint(col.cNE, -1, -1, m[1]);
}

// The depth (m) missing below the Froude depth of a flow (u, v): the depth
// at which the flow's Froude number is limitFroude, less the column's depth
// h; 0 when h is not below it or the column is dry (h <= 0).
double froudeDepthShortfall(double u, double v, double limitFroude, double depth) {
  const double froudeDepth = (u * u + v * v) / (limitFroude * limitFroude * kGravity);
  return froudeDepth > depth && depth > 0 ? froudeDepth - depth : 0;
}

// After a one-column move with LimitFroude (F 132) > 0.5: the water levels
// of the four corners rise so that the column is at least as deep as the
// Froude depth of its top cell's flow. Else, with the surface update all but
// off (F 105 > 10000), a rise of a corner level since the last surface
// update is cut to 97 %. The depth is the water level over the bottom of
// the column's bottom cell, whatever cell the column is referred to.
void limitSurfaceByFroude(const Column& col) {
  if (FSets.LimitFroude <= 0.5) return;
  const int top = columnWalksUp() ? walk(Ccellt, col.c) : col.c;
  const int bottom = walk(Ccellb, col.c);
  double water = 0, bed = 0;
  for (int k = 1; k <= 4; ++k) water += 0.25 * GridZ[pointI(col, k)][pointJ(col, k)][GSets.NoGridK];
  for (int p : {Cpoint1[bottom], Cpoint2[bottom], Cpoint3[bottom], Cpoint4[bottom]}) bed += 0.25 * Pz[p];
  const double depth = water - bed;
  const double rise = froudeDepthShortfall(U[top], V[top], FSets.LimitFroude, depth);
  for (int k = 1; k <= 4; ++k) {
    double* z = &GridZ[pointI(col, k)][pointJ(col, k)][0];
    if (rise > 0) {
      z[GSets.NoGridK] += rise;
    } else if (FSets.SurfaceMethodInterval > kSurfaceIntervalCutsChange && depth > 0) {
      const double sinceUpdate = z[GSets.NoGridK] - z[GSets.NoGridK + 1];
      if (sinceUpdate > 0) z[GSets.NoGridK] = z[GSets.NoGridK + 1] + 0.97 * sinceUpdate;
    }
  }
}

void moveColumn(Column& col, double erosionFactor, ColumnRule rule) {
  findNeighbours(col);
  setWeights(col);
  double area[5];
  std::copy(col.weight, col.weight + 5, area);
  if (shapeWeights(col, erosionFactor, rule)) shareByShapedWeights(col, area);
  if (rule == ColumnRule::Spread) setFactors(col);
  setLimits(col);
  distribute(col);
  takeRestAround(col);
  bookRest(col);
  if (std::fabs(col.rest) > ReportedRest && FSets.DebugLetter == 'S') describeRest(col);
  if (col.erosion)
    for (int k = 1; k <= 4; ++k) col.move[k] = -col.move[k];
  for (int k = 1; k <= 4; ++k) movePoint(pointI(col, k), pointJ(col, k), col.move[k]);
  if (rule == ColumnRule::Spread)
    copyToOtherBlocks(col);
  else
    limitSurfaceByFroude(col);
}

// ErosionFactorOption 1, 2 and 3 add 1.0, 0.5 and 0.1 to the shaped
// weights; every other value nothing.
double erosionFactorOf(int option) {
  switch (option) {
    case 1: return 1.0;
    case 2: return 0.5;
    case 3: return 0.1;
    default: return 0;
  }
}

void moveColumns() {
  const int option = FSets.ErosionFactorOption;
  const double erosionFactor = erosionFactorOf(option);
  if (shapesByCornerLevels(option)) recordShapeLevels();
  // The columns beyond an interface shape F 205 = 7 (their areas, the sides
  // towards them wet), 8 and 10 (the sides towards them dry).
  if (option == 7 || option == 8 || option == 10) exchangeColumnsBeyond();
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!movesBed(b)) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        const int first = columnFirstCell(i, j);
        if (first <= 0) continue;
        Column col;
        col.i = i, col.j = j;
        col.block = {b.iFirst, b.iLast, b.jFirst, b.jLast};
        col.bed = Cbed[first];
        if (col.bed <= 0 || Bcellt[col.bed] <= 0) continue;
        col.dz = Bedmove[col.bed];
        if (std::fabs(col.dz) <= NoChange) continue;
        col.erosion = col.dz < 0;
        col.area = m_armap[i][j];
        col.c = columnWalksUp() ? walk(Ccellt, first) : first;
        moveColumn(col, erosionFactor, ColumnRule::Spread);
      }
  }
  ShapeLevels.clear();
  BeyondFirst.clear();
  BeyondLast.clear();
}

// A point of a block of nesting level 0 or 1 that names a partner point in
// a nested block takes that point's bed level and movement.
void copyNestedBedLevels() {
  if (!GridNest.allocated() || NoNestBoundSurf <= 1) return;
  for (int bn = NoBlocks; bn >= 1; --bn) {
    const Block& b = Blocks[bn];
    if (b.nestLevel > 1) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        const int pi = GridNest[i][j][0], pj = GridNest[i][j][1];
        if (pi <= 0) continue;
        GridZ[i][j][1] = GridZ[pi][pj][1];
        Grid2D[grid2d::bedMovement][i][j] = Grid2D[grid2d::bedMovement][pi][pj];
      }
  }
}

// The ordered and point steps copy by bed cell: the north-east corner of
// the column of the enclosing block's bed cell Bnest[r] takes the bed level
// and movement of the north-east corner of the nested column r. A partner
// outside the numbered bed cells is no partner.
void copyNestedBedCells() {
  if (!Bnest.allocated() || NoNestBoundSurf <= 1) return;
  for (int r = 1; r <= NoBedCells; ++r) {
    const int parent = Bnest[r];
    if (parent <= 0 || parent > NoBedCells) continue;
    const int i = Bkooi[r], j = Bkooj[r], pi = Bkooi[parent], pj = Bkooj[parent];
    GridZ[pi][pj][1] = GridZ[i][j][1];
    Grid2D[grid2d::bedMovement][pi][pj] = Grid2D[grid2d::bedMovement][i][j];
  }
}

// Suspended sediment of the computed cells (m3).
double suspendedVolume() {
  if (conc.rows() <= static_cast<std::size_t>(GSets.NoSizes)) return 0;
  double sum = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q)
    for (int c = FirstCell; c <= LastCell; ++c) sum += Cvol[c] * conc[q][c];
  return sum;
}

bool gridUpdateStep() { return multipleOf(BedStepsBefore + Iter - 1, FSets.GridUpdateInterval); }

void stamp(int slot) { OmpTimes[slot] = omp_get_wtime(); }

// Smoothing of the moved bed levels: F 144 = 1 and 3 in every step, 6 (a
// move of the corners by the near-bed flow) not in the point step.
bool smoothsMovedLevels(BedChangeStep step) {
  return FSets.BedSmoothOption == kBedSmoothBedForms || FSets.BedSmoothOption == kBedSmoothBedFormShare ||
         (FSets.BedSmoothOption == kBedSmoothDownSlope && step != BedChangeStep::Points);
}

}  // namespace

bool movesBed(const Block& b) { return b.blockType == 0 && b.skipFlag == 0 && b.activeFlag == 1; }

double cornerLevelFactor(double z, double zmin, double zmax, bool erosion, double erosionFactor, double tolerance) {
  const double above = erosion ? zmax - z : z - zmin;
  return (above + tolerance) / (zmax - zmin + tolerance + 1e-20) + erosionFactor;
}

void cornerSharesOfShapedWeights(const double area[5], const double shaped[5], double share[5]) {
  // A corner's share grows as its shaped weight falls: corners of no weight
  // take the whole change, in equal parts, as the shares of small weights
  // tend to.
  int unweighted = 0;
  for (int k = 1; k <= 4; ++k) unweighted += area[k] > 0 && !(shaped[k] > 0);
  if (unweighted > 0) {
    for (int k = 1; k <= 4; ++k) share[k] = area[k] > 0 && !(shaped[k] > 0) ? 4.0 / unweighted : 0;
    return;
  }
  double sum = 0;
  for (int k = 1; k <= 4; ++k) {
    share[k] = shaped[k] > 0 ? area[k] / shaped[k] : 0;
    sum += share[k];
  }
  for (int k = 1; k <= 4; ++k) share[k] = sum > 0 ? share[k] * 4 / sum : 0;
}

void startBedChange() {
  Barea[0] = 0;
  recordBedLevelsAtStepStart();
  if (FSets.BedSmoothOption == kBedSmoothSpreadChange) smoothBedLevels();
}

void finishBedChange(BedChangeStep step) {
  recordBedLevelsAfterMoves();
  if (smoothsMovedLevels(step)) smoothBedLevels();
  if (step == BedChangeStep::Spread && seepageFailureAsked()) applySeepageBedFailure();
  if (step == BedChangeStep::Spread)
    copyNestedBedLevels();
  else
    copyNestedBedCells();
  if (FSets.EdgeBedOption != kEdgeBedOff) adjustOutflowBedLevel();
  if (sandSlideAfterBedChange()) slideSteepBedSlopes();
  writeRegridResults(RegridOrigin::BedChange, RegridMoment::Before);
  const double before = suspendedVolume();
  if (step != BedChangeStep::Points) {
    stamp(kTimeBedChangeFinished);
    stamp(kTimeBedChangeChecked);
  }
  if (gridUpdateStep()) {
    // Every step exchanges the interface lines: each process moves its own
    // copy of the column it shares with its neighbour, so the copies would
    // otherwise part and the new cells of the two sides would not meet.
    exchangeInterfaceLevels(1, UpstreamBedTag, DownstreamBedTag, "bed change");
    regenerateGridAfter(RegridOrigin::BedChange);
  }
  SuspVolumeDefect += (before - suspendedVolume()) * 1000 * FSets.SedDensity;
}

void bedchangeColumn(int i, int j, int bedCell, int iFirst, int iLast, int jFirst, int jLast) {
  Column col;
  col.i = i, col.j = j;
  col.block = {iFirst, iLast, jFirst, jLast};
  col.bed = bedCell;
  col.dz = Bedmove[bedCell];
  col.erosion = col.dz < 0;
  col.area = m_armap[i][j];
  // A bed cell without its bottom cell is referred to the column's first
  // cell.
  const int first = Bcellt[bedCell] > 0 ? Bcellt[bedCell] : columnFirstCell(i, j);
  if (first <= 0) return;
  col.c = columnWalksUp() ? walk(Ccellt, first) : first;
  moveColumn(col, erosionFactorOf(FSets.ErosionFactorOption), ColumnRule::Single);
}

void moveBedPointsOnly() {
  Barea[0] = 0;
  moveColumns();
  // No grid update follows to exchange the interface lines: without this,
  // each process would keep its own move of the line it shares with its
  // neighbour, and the two copies of the shared column would part.
  exchangeInterfaceLevels(1, UpstreamBedTag, DownstreamBedTag, "bed change");
}

void bedchange() {
  if (FSets.DebugLetter == 'P') stamp(kTimeBedChangeBegin);
  startBedChange();
  moveColumns();
  if (FSets.DebugLetter == 'P') stamp(kTimeBedChangeColumns);
  finishBedChange(BedChangeStep::Spread);
}

}  // namespace quelm
