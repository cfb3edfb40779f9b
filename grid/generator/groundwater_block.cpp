// The extra block under block 1 (F 236 > 1, F 262 > 0): a groundwater block
// from the non-erodible level up to block 1's bed, kept as block 2 in the
// structured index space beyond block 1's last j line. Two builders: the
// two-layer one (F 289 second value 0), with a lower layer below the
// interface level and an upper layer up to the bed, and the one-layer one
// (any other value). The order of the cells is set out in generator.h.
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "common/stop.h"
#include "grid/boxes.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

enum class Layers { Two, One };

// Block A, the extra block B = A + 1 beside it and the shift from a line of
// A to the line of B that mirrors it.
struct Frame {
  int a, iA1, iA2, jA1, jA2, jB1, jB2, shift, K, half;
};

Frame frameOf(int a) {
  const Block& k = Blocks[a];
  Frame f{};
  f.a = a;
  f.iA1 = k.iFirst;
  f.iA2 = k.iLast;
  f.jA1 = k.jFirst;
  f.jA2 = k.jLast;
  f.jB1 = k.jLast + 3;
  f.jB2 = f.jB1 + (k.jLast - k.jFirst);
  f.shift = k.jLast - k.jFirst + 3;
  f.K = GSets.NoGridK;
  f.half = GSets.NoGridK / 2;
  return f;
}

bool hasInterfacePlane() { return Grid2D.allocated() && Grid2D.size0() > grid2d::interfaceLevel; }

double& interfaceAt(int i, int j) { return Grid2D[grid2d::interfaceLevel][i][j]; }

// The interface level a line of B takes from the yield levels of the bed
// cells of the four columns around it; `top` (block A's bed) where no
// column counts, since no yield level is known there.
double yieldInterface(int i, int jj, double top, Layers layers) {
  if (!Byieldlevel.allocated() || !pointbed.allocated()) return top;
  double sum = 0;
  int count = 0;
  for (const auto& [ci, cj] :
       {std::pair{i, jj}, std::pair{i + 1, jj}, std::pair{i, jj + 1}, std::pair{i + 1, jj + 1}}) {
    const int b = pointbed[ci][cj];
    if (b <= 0 || static_cast<std::size_t>(b) >= Byieldlevel.size()) continue;
    if (layers == Layers::One && !(static_cast<std::size_t>(b) < Bcellt.size() && Bcellt[b] >= 1)) continue;
    sum += Byieldlevel[b];
    ++count;
  }
  return count == 0 ? top : sum / (count + 1e-20);
}

// Points of a line of B from the depth d of its layer, by the depth power
// of the grid generator, at most 2 + cap. A layer without thickness has no
// cells, whatever the dry depth.
int layerPoints(double d, int cap) {
  if (d < DryDepth || d <= 0) return 1;
  if (d < OneCellDepth) return 2;
  const double scaled = cap * std::pow(d * FSets.DepthScaleFactor / (MaxDepth + 1e-10), FSets.CellCountExponent);
  return 2 + static_cast<int>(std::min(scaled, static_cast<double>(cap)));
}

// The grid lines of B: plan position, bottom and top from the mirror line
// of A, the interface (kept in both lines where its plane exists) and the
// point counts of the layers. The interface never leaves the range from
// the lower of bottom and top up to the top, so no cell is turned over.
void copyLines(const Frame& f, Layers layers) {
  const bool plane = hasInterfacePlane();
  for (int jj = f.jA2 + 2; jj <= f.jB2; ++jj) {
    const int jm = jj - f.shift;
    for (int i = f.iA1 - 1; i <= f.iA2; ++i) {
      GridX[i][jj] = GridX[i][jm];
      GridY[i][jj] = GridY[i][jm];
      const double bottom = Grid2D[grid2d::nonErodibleLevel][i][jm];
      const double top = GridZ[i][jm][1];
      GridZ[i][jj][1] = bottom;
      GridZ[i][jj][f.K] = top;

      double face = top;
      if (plane && (layers == Layers::One || GroundwaterInterfaceKnown))
        face = std::min(top, yieldInterface(i, jj, top, layers));
      face = std::max(face, std::min(bottom, top));
      if (plane) interfaceAt(i, jj) = interfaceAt(i, jm) = face;

      for (int k = 1; k <= f.K; ++k) GridCell[i][jj][k] = 0;
      if (layers == Layers::Two) {
        GridNoPoints[i][jj] = layerPoints(top - face, f.K - f.half - 1);
        GridNoPoints2[i][jj] = 2;
      } else {
        GridNoPoints[i][jj] = layerPoints(top - bottom, f.K - 2);
      }
    }
  }
  if (layers == Layers::Two) GroundwaterInterfaceKnown = true;
}

// A G 13 box keeps the ground under the columns it blocks free of cells.
bool underBlockedColumn(const Frame& f, int i, int jj) {
  if (GridBlocked.allocated() && GridBlocked[i][jj] == 1) return true;
  const int jm = jj - f.shift;
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec box = boxInThisPart(n);
    if (box.i1 <= i && i <= box.i2 && box.j1 <= jm && jm <= box.j2) return true;
  }
  return false;
}

// True when the ground has some thickness at a corner line of column
// (i, jj): the lower cell would otherwise have no volume.
bool groundUnder(int i, int jj) {
  for (int corner = 1; corner <= 4; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(jj, corner);
    if (GridZ[li][lj][GSets.NoGridK] > GridZ[li][lj][1]) return true;
  }
  return false;
}

void countColumns(const Frame& f, Layers layers) {
  for (int jj = f.jB1; jj <= f.jB2; ++jj) {
    for (int i = f.iA1; i <= f.iA2; ++i) {
      const bool blocked = underBlockedColumn(f, i, jj);
      GridNoCells[i][jj] = blocked ? 0 : largestCornerPoints(i, jj) - 1;
      GridNoCells2[i][jj] = blocked || layers == Layers::One || !groundUnder(i, jj) ? 0 : 1;
    }
  }
}

// Lowest level of the lower layer, and of the upper layer, of column (i, jj).
int lowerLayerStart(const Frame& f, int i, int jj) { return f.half - GridNoCells2[i][jj] + 1; }
int upperLayerStart(const Frame& f, int i, int jj) { return f.K - GridNoCells[i][jj] + 1; }

// Numbers the columns row by row (rows descending with F 165), each column
// its lower layer and then its upper layer from the bottom up. Nothing is
// numbered when the cells would not fit.
bool numberColumns(const Frame& f) {
  long total = 0;
  for (int jj = f.jB1; jj <= f.jB2; ++jj)
    for (int i = f.iA1; i <= f.iA2; ++i) total += GridNoCells2[i][jj] + GridNoCells[i][jj];
  if (NoCells + total > FSets.MaxCeller - 1L) return false;

  const bool downwards = FSets.CellsNumberedDownwards != kGridSwitchOff;
  for (int row = 0; row <= f.jB2 - f.jB1; ++row) {
    const int jj = downwards ? f.jB2 - row : f.jB1 + row;
    for (int i = f.iA1; i <= f.iA2; ++i) {
      const int lower = GridNoCells2[i][jj], upper = GridNoCells[i][jj];
      GridZ[i][jj][0] = lower + upper > 0 ? NoCells + 1 : 0;
      for (int k = lowerLayerStart(f, i, jj); k <= f.half && lower > 0; ++k) GridCell[i][jj][k] = ++NoCells;
      for (int k = upperLayerStart(f, i, jj); k <= f.K && upper > 0; ++k) GridCell[i][jj][k] = ++NoCells;
    }
  }
  return true;
}

// A fraction e of a corner's way down from one level to another: within
// 1e-10 of 0 it is 0, above 0.99999 it is 1.
double snapFraction(double e) {
  if (e < 1e-10) return 0;
  if (e > 0.99999) return 1;
  return e;
}

// The corner levels of the lower-layer cell at level k: the layer's
// points spread between the bottom (the lower of non-erodible level and
// top) and the interface.
void lowerCorners(const Frame& f, int i, int jj, int k) {
  for (int corner = 1; corner <= 8; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(jj, corner);
    const double c = GridNoPoints2[li][lj] - 1 + 1e-10;
    const double u = snapFraction((corner <= 4 ? f.half - k + 1 : f.half - k) / c);
    const double base = std::min(GridZ[li][lj][1], GridZ[li][lj][f.K]);
    const double face = hasInterfacePlane() ? interfaceAt(li, lj) : GridZ[li][lj][f.K];
    NewCell.cornerZ[corner] = face * (1 - u) + base * u;
  }
}

// The corner levels of the upper-layer cell at level k, the `u`-th from the
// layer's lowest: its points spread between the top and the layer's base
// (the interface, or with one layer the bottom). A corner line with fewer
// points than the column has cells keeps the extra cells at its own
// second-lowest level.
void upperCorners(const Frame& f, int i, int jj, int k, int u, Layers layers) {
  for (int corner = 1; corner <= 8; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(jj, corner);
    const double c = GridNoPoints[li][lj] - 1 + 1e-10;
    const double top = GridZ[li][lj][f.K];
    double base = GridZ[li][lj][1];
    if (layers == Layers::Two) base = hasInterfacePlane() ? interfaceAt(li, lj) : top;
    double e;
    if (corner <= 4) {
      e = (f.K - k + 1) / c;
      if (u > 1) e = std::min(e, 1 - 1 / c);
      e = snapFraction(e);
    } else {
      e = snapFraction(std::min((f.K - k) / c, 1 - 1 / c));
    }
    if (top < base) e = 0;
    NewCell.cornerZ[corner] = top * (1 - e) + base * e;
  }
}

void acrossOf(int i, int jj, int side, int& ai, int& aj) {
  ai = i + (side == SideE) - (side == SideW);
  aj = jj + (side == SideN) - (side == SideS);
}

bool onEdge(const Frame& f, int i, int jj, int side) {
  return (side == SideS && jj == f.jB1) || (side == SideE && i == f.iA2) || (side == SideN && jj == f.jB2) ||
         (side == SideW && i == f.iA1);
}

// The side neighbour of the upper-layer cell at level k, the `u`-th from
// its layer's lowest: the lowest cells of two columns face each other; in
// the taller column the cells just above its lowest, as many as it has
// more cells, face none; above them the cells at equal levels face each
// other.
int upperNeighbour(const Frame& f, int i, int jj, int k, int u, int side) {
  int ai, aj;
  acrossOf(i, jj, side, ai, aj);
  const int n = GridNoCells[i][jj], other = GridNoCells[ai][aj];
  if (onEdge(f, i, jj, side) || other == 0) return 0;
  const int d = n - other;
  if (d == 0) return GridCell[ai][aj][k];
  if (u == 1) return GridCell[ai][aj][f.K] - other + 1;
  if (d < 1 || u > d + 1) return GridCell[ai][aj][k];
  return 0;
}

// The surfaces that the west and south neighbours inside B, and the cell
// below, have made.
void setKnownSurfaces(const Frame& f, int i, int jj, int below) {
  NewCellRecord& c = NewCell;
  std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
  if (i > f.iA1 && c.neighbour[SideW] != 0) c.knownSurface[SideW] = Csurfe[c.neighbour[SideW]];
  if (jj > f.jB1 && c.neighbour[SideS] != 0) c.knownSurface[SideS] = Csurfn[c.neighbour[SideS]];
  if (below >= 1) c.knownSurface[SideB] = Csurft[below];
}

void setPlanCorners(int i, int jj) {
  for (int corner = 1; corner <= 8; ++corner) {
    NewCell.cornerX[corner] = GridX[cornerLineI(i, corner)][cornerLineJ(jj, corner)];
    NewCell.cornerY[corner] = GridY[cornerLineI(i, corner)][cornerLineJ(jj, corner)];
  }
}

bool buildLowerLayer(const Frame& f, int i, int jj) {
  const int first = lowerLayerStart(f, i, jj);
  for (int k = first; k <= f.half && GridNoCells2[i][jj] > 0; ++k) {
    const int cell = GridCell[i][jj][k];
    if (!roomForCell(cell)) return false;
    setPlanCorners(i, jj);
    lowerCorners(f, i, jj, k);
    for (int side : {SideS, SideE, SideN, SideW}) {
      int ai, aj;
      acrossOf(i, jj, side, ai, aj);
      NewCell.neighbour[side] = onEdge(f, i, jj, side) ? 0 : GridCell[ai][aj][k];
    }
    NewCell.neighbour[SideB] = GridCell[i][jj][k - 1];
    NewCell.neighbour[SideT] = GridCell[i][jj][k + 1];
    setKnownSurfaces(f, i, jj, k > first ? NewCell.neighbour[SideB] : 0);
    makeCell(cell);
  }
  return true;
}

// The upper layer. With two layers the lowest upper cell lies on the lower
// cell and shares its top surface, but the link runs one way only: the
// lower cell names the upper one above it, while the upper cell has no
// cell below and the shared surface keeps only the lower cell.
bool buildUpperLayer(const Frame& f, int i, int jj, Layers layers) {
  const int k0 = upperLayerStart(f, i, jj);
  const int lowerCell = static_cast<int>(GridZ[i][jj][0]);
  for (int k = k0; k <= f.K && GridNoCells[i][jj] > 0; ++k) {
    const int cell = GridCell[i][jj][k], u = k - k0 + 1;
    if (!roomForCell(cell)) return false;
    setPlanCorners(i, jj);
    upperCorners(f, i, jj, k, u, layers);
    for (int side : {SideS, SideE, SideN, SideW}) NewCell.neighbour[side] = upperNeighbour(f, i, jj, k, u, side);
    int below = GridCell[i][jj][k - 1];
    if (layers == Layers::Two && k == k0 && below == 0 && k > 2 && GridNoCells2[i][jj] > 0) {
      below = cell - 1;
      Ccellt[below] = cell;
    }
    NewCell.neighbour[SideB] = below;
    NewCell.neighbour[SideT] = GridCell[i][jj][k + 1];
    setKnownSurfaces(f, i, jj, k > 1 ? below : 0);
    makeCell(cell);
    if (layers == Layers::Two && lowerCell >= 1 && Ccellb[cell] == lowerCell) {
      Ccellb[cell] = 0;
      Fcell2[Csurfb[cell]] = 0;
    }
  }
  return true;
}

bool buildCells(const Frame& f, Layers layers) {
  for (int jj = f.jB1; jj <= f.jB2; ++jj) {
    for (int i = f.iA1; i <= f.iA2; ++i) {
      if (layers == Layers::Two && !buildLowerLayer(f, i, jj)) return false;
      if (!buildUpperLayer(f, i, jj, layers)) return false;
    }
  }
  return true;
}

// Block record of B. The two-layer builder starts from A's last cell,
// surface and point, dropping whatever was built after A; the one-layer
// builder appends.
void openBlock(const Frame& f, Layers layers) {
  const int b = f.a + 1;
  Block& k = Blocks[b];
  if (k.lowerLayerFlag != 1) {
    k = Block{};
    NoBedCells = 0;
  }
  NoBlocks = std::max(NoBlocks, b);
  if (layers == Layers::Two) {
    NoCells = Blocks[f.a].lastCell;
    NoSurface = Blocks[f.a].lastSurface;
    NoPoints = Blocks[f.a].lastPoint;
  }
  k.iFirst = f.iA1;
  k.iLast = f.iA2;
  k.jFirst = f.jB1;
  k.jLast = f.jB2;
  k.lowerLayerFlag = 1;
  startBlockRanges(b);
}

bool generate(int a, Layers layers) {
  const Frame f = frameOf(a);
  openBlock(f, layers);
  copyLines(f, layers);
  countColumns(f, layers);
  const bool built = numberColumns(f) && buildCells(f, layers);
  endBlockRanges(a + 1);
  return built;
}

bool isExtraBlockPlace(const Block& b, const Block& a) {
  return b.iFirst == a.iFirst && b.iLast == a.iLast && b.jFirst == a.jLast + 3 &&
         b.jLast == b.jFirst + (a.jLast - a.jFirst);
}

}  // namespace

bool extraBlockWanted() { return yieldLowerLayer() || groundwaterOn(); }

bool generateGroundwaterBlock(int a) {
  const bool built = generate(a, Layers::Two);
  setComputationRange();
  return built;
}

bool generateGroundwaterBlockAlt(int a) { return generate(a, Layers::One); }

void setAsideExtraBlock() {
  if (!extraBlockWanted() || NoBlocks < 1) return;
  const Frame f = frameOf(1);
  if (f.jB2 > GSets.NoGridJ)
    stopRun(-1,
            "Error: the groundwater block under block 1 (F 236 > 1 or F 262 > 0) needs the columns j = %d to %d;\n"
            "the grid has columns up to j = %d (G 1)\n",
            f.jB1, f.jB2, GSets.NoGridJ);
  if (FSets.NestI1 >= 1)
    stopRun(-1,
            "Error: the nested block (F 130) cannot be combined with the groundwater block under block 1\n"
            "(F 236 > 1 or F 262 > 0): both would be block 2\n");
  for (int b = 2; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    const bool extra = b == 2 && (k.lowerLayerFlag == 1 || isExtraBlockPlace(k, Blocks[1]));
    const bool layer = b == NoBlocks && k.blockType == 1;
    if (!extra && !layer)
      stopRun(-1,
              "Error: block %d is a grid block of its own; the groundwater block under block 1 (F 236 > 1 or\n"
              "F 262 > 0) is kept as block 2 and would drop block 2 and every block after it\n",
              b);
  }
  // A block 2 read from a grid file at the place of the groundwater block
  // is that block.
  if (NoBlocks >= 2) Blocks[2].lowerLayerFlag = 1;
  NoBlocks = 1;
}

}  // namespace quelm
