// Cells of one block of the F 64 = 8 family: the corner levels of every cell
// straight from the bed and water levels of its four corner lines, the side
// links between columns of different cell counts, and the cell builder. The
// other grids with per-corner layers (F 64 = 6, 7, 10, 12 and their second
// values) build their cells here too, by their own rules.
//
// The fifth F 159 value chooses a variant of the corner levels: 2 keeps at
// least OneCellDepth of water under every wet line, 3 does so at the marked
// upper ends of steep bed slopes, 4 lowers the bed corners of a sloping
// column onto the plane through its lowest bed corner and links the columns'
// first unlowered cells. The second F 159 value cuts the links across faces
// between two shallow (9) or two falling-dry (10) lines.
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/log.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kLowered = 4;  // F 159 fifth value of the lowered bed corners
constexpr int kPlain = -1;   // no member variants: plain corners, no dry-face cuts

int cornerVariant() {
  if (FSets.CornerLevelRule <= kSmallSurfacesClosed) return FSets.CornerLevelRule;
  // Values from 6 up name no corner rule; the plain rule is used, and the
  // log says so once.
  static bool noted = false;
  if (!noted) {
    logWrite("F 159 fifth value %d selects no corner rule: the standard corner levels are used\n", FSets.CornerLevelRule);
    noted = true;
  }
  return 0;
}

int opposite(int side) {
  constexpr int o[7] = {0, SideN, SideW, SideS, SideE, SideT, SideB};
  return o[side];
}

// Corner lines L1..L4 of column (i, j), indexed 1..4.
struct CornerLines {
  int i[5], j[5];
  CornerLines(int ci, int cj) {
    for (int c = 1; c <= 4; ++c) {
      i[c] = cornerLineI(ci, c);
      j[c] = cornerLineJ(cj, c);
    }
  }
};

double bedAt(int i, int j) { return GridZ[i][j][1]; }
double waterAt(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }

// The base level that the corner fractions run down to: the bed, or with
// variants 2 and 3 at least OneCellDepth below the water level.
double baseLevel(int variant, int i, int j) {
  const double zb = bedAt(i, j), zs = waterAt(i, j);
  const bool deepened = (variant == 2 && GridNoPoints[i][j] >= 2) || (variant == 3 && GridColumnMark[i][j] >= 1);
  return deepened ? std::min(zb, zs - OneCellDepth) : zb;
}

// Lowering counts of the bed corners of column (i, j): the number of line
// intervals by which each bed corner lies above the plane through the
// lowest bed corner that contains both bed diagonals' directions. False
// (all 0) for a column whose bed normal is steeper than 20 degrees from the
// vertical the other way, or whose corners coincide in plan.
bool bedPlaneCounts(int i, int j, int counts[5]) {
  const CornerLines L(i, j);
  for (int c = 0; c <= 4; ++c) counts[c] = 0;
  double x[5], y[5], z[5];
  for (int c = 1; c <= 4; ++c) {
    x[c] = GridX[L.i[c]][L.j[c]];
    y[c] = GridY[L.i[c]][L.j[c]];
    z[c] = bedAt(L.i[c], L.j[c]);
  }
  const double d1x = x[3] - x[1], d1y = y[3] - y[1], d1z = z[3] - z[1];
  const double d2x = x[2] - x[4], d2y = y[2] - y[4], d2z = z[2] - z[4];
  double vx = d1y * d2z - d1z * d2y, vy = d1z * d2x - d1x * d2z, vz = d1x * d2y - d1y * d2x;
  const double norm = std::sqrt(vx * vx + vy * vy + vz * vz) + 1e-20;
  vx /= norm;
  vy /= norm;
  vz /= norm;
  if (!(vz < 0.93969)) return false;
  if (vz == 0) return true;  // no plane over the column: no counts

  int low = z[3] < z[4] ? 3 : 4;
  if (z[2] < z[low]) low = 2;
  if (z[1] < z[low]) low = 1;
  const double plane = vx * x[low] + vy * y[low] + vz * z[low];
  for (int c = 1; c <= 4; ++c) {
    double h = z[c] - (plane - vx * x[c] - vy * y[c]) / vz;
    if (!(h > 0)) h = 0;
    const int p = GridNoPoints[L.i[c]][L.j[c]];
    if (p < 2) continue;
    const double interval = (waterAt(L.i[c], L.j[c]) - z[c]) / (p - 1);
    if (!(interval > 0)) continue;
    const double n = h / interval;
    counts[c] = n < INT_MAX / 2 ? static_cast<int>(n) : INT_MAX / 2;
  }
  return true;
}

// Lowering marks of every column of the block that has cells, before any
// cell is built, so that a column's links see the marks of all four
// neighbours.
void markLoweredColumns(const Block& k) {
  for (int j = k.jFirst; j <= k.jLast; ++j) {
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      if (GridNoCells[i][j] < 1) continue;
      int n[5];
      if (bedPlaneCounts(i, j, n)) GridColumnMark[i][j] = std::max({0, n[1], n[2], n[3], n[4]});
    }
  }
}

// Corner levels of the cell at `position` (1 the bottom cell) in slot k.
void setCornerLevels(int variant, int i, int j, int k, int position, const int lowering[5]) {
  const CornerLines L(i, j);
  for (int corner = 1; corner <= 8; ++corner) {
    const int c = corner <= 4 ? corner : corner - 4;
    const int li = L.i[c], lj = L.j[c];
    const bool top = corner >= 5;
    const int p = GridNoPoints[li][lj];
    const double f = cornerFraction(GSets.NoGridK - k + (top ? 0 : 1), p, top || position >= 2);
    double z = levelAtFraction(f, waterAt(li, lj), baseLevel(variant, li, lj));
    if (variant == kLowered) {
      const int n = lowering[c];
      if (n >= 1 && n >= position) {
        const double step = p >= 2 ? std::max(waterAt(li, lj) - bedAt(li, lj), 0.0) / p : 0.0;
        z -= (top ? n - position : n - position + 1) * step;
      }
    }
    NewCell.cornerZ[corner] = z;
  }
}

// The two grid lines of side SideS..SideW of column (i, j).
void sideLines(int i, int j, int side, int& i1, int& j1, int& i2, int& j2) {
  const CornerLines L(i, j);
  const int pairs[5][2] = {{0, 0}, {2, 1}, {3, 2}, {3, 4}, {1, 4}};
  i1 = L.i[pairs[side][0]];
  j1 = L.j[pairs[side][0]];
  i2 = L.i[pairs[side][1]];
  j2 = L.j[pairs[side][1]];
}

bool cutAcrossDryFace(int i, int j, int side) {
  if (FSets.DryLineVariant != kDryCutBelowDryDepth && FSets.DryLineVariant != kDryCutBelowBed) return false;
  int i1, j1, i2, j2;
  sideLines(i, j, side, i1, j1, i2, j2);
  const double limit = FSets.DryLineVariant == kDryCutBelowDryDepth ? DryDepth : 0.0;
  return waterAt(i1, j1) - bedAt(i1, j1) < limit && waterAt(i2, j2) - bedAt(i2, j2) < limit;
}

// The slot of the cell that the cell in slot k of column (i, j) names across
// `side`, 0 for none: the pairing rule; with lowered corners the first
// unlowered cells of the two columns face each other and the lowered cells
// face none; no link across a dry face. The steep-bed rules pair the cells
// beside a marked line slot by slot; the shallow-face rules leave a wall
// between two one-cell columns on a shallow face.
int namedSlot(const Block& blk, LayerRules rules, int variant, int i, int j, int k, int side) {
  if (rules == LayerRules::SteepBed) return steepBedPairedSlot(blk, i, j, k, side);
  int slot = pairedSlot(blk, i, j, k, side);
  if (rules == LayerRules::ShallowWalls && slot != 0 && shallowFaceWall(i, j, side)) return 0;
  if (variant == kLowered && !onBlockEdge(blk, i, j, side)) {
    int a, b;
    acrossSide(i, j, side, a, b);
    const int nb = GridNoCells[a][b];
    if (nb >= 1) {
      const int m = k - (GSets.NoGridK - GridNoCells[i][j]);
      const int mine = GridColumnMark[i][j], theirs = GridColumnMark[a][b];
      if (m == mine + 1 || (m <= mine && m <= theirs))
        slot = theirs + 1 <= nb ? GSets.NoGridK - nb + theirs + 1 : 0;
      else if (m <= mine)
        slot = 0;
    }
  }
  if (slot != 0 && variant != kPlain && cutAcrossDryFace(i, j, side)) slot = 0;
  return slot;
}

// The cell that faces the cell in slot k of column (i, j) across `side`: a
// link is made only where both cells name each other, so that a surface is
// shared by the two cells it separates and by no third.
int facingCell(const Block& blk, LayerRules rules, int variant, int i, int j, int k, int side) {
  const int slot = namedSlot(blk, rules, variant, i, j, k, side);
  if (slot == 0) return 0;
  int a, b;
  acrossSide(i, j, side, a, b);
  if (namedSlot(blk, rules, variant, a, b, slot, opposite(side)) != k) return 0;
  return GridCell[a][b][slot];
}

}  // namespace

bool buildFamilyBlock(int b, LayerRules rules) {
  const Block& blk = Blocks[b];
  const int variant = rules == LayerRules::Family ? cornerVariant() : kPlain;
  if (variant == kLowered) markLoweredColumns(blk);

  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int n = GridNoCells[i][j];
      if (n < 1) continue;
      int lowering[5] = {0, 0, 0, 0, 0};
      if (variant == kLowered) bedPlaneCounts(i, j, lowering);
      for (int corner = 1; corner <= 8; ++corner) {
        NewCell.cornerX[corner] = GridX[cornerLineI(i, corner)][cornerLineJ(j, corner)];
        NewCell.cornerY[corner] = GridY[cornerLineI(i, corner)][cornerLineJ(j, corner)];
      }
      for (int k = GSets.NoGridK - n + 1, position = 1; k <= GSets.NoGridK; ++k, ++position) {
        const int cell = GridCell[i][j][k];
        if (!roomForCell(cell)) return false;
        if (rules == LayerRules::SteepBed)
          setSteepBedCornerLevels(i, j, k, position);
        else
          setCornerLevels(variant, i, j, k, position, lowering);

        NewCellRecord& c = NewCell;
        for (int side = SideS; side <= SideW; ++side)
          c.neighbour[side] = facingCell(blk, rules, variant, i, j, k, side);
        c.neighbour[SideB] = GridCell[i][j][k - 1];
        c.neighbour[SideT] = GridCell[i][j][k + 1];

        // The cells west, south and below are built before this one.
        std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
        if (i > blk.iFirst && c.neighbour[SideW] != 0) c.knownSurface[SideW] = Csurfe[c.neighbour[SideW]];
        if (j > blk.jFirst && c.neighbour[SideS] != 0) c.knownSurface[SideS] = Csurfn[c.neighbour[SideS]];
        if (position >= 2) c.knownSurface[SideB] = Csurft[c.neighbour[SideB]];
        // The corners moved at the bottom cell keep their place for the
        // whole column: the plan corners are set once per column.
        if (rules == LayerRules::Waterline && position == 1) moveWaterlineCorners(i, j);
        makeCell(cell);
      }
    }
  }
  endBlockRanges(b);
  return true;
}

}  // namespace quelm
