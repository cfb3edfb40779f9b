// The plan area over which a water column stores the water it gains (see
// flow/discretisation/column_storage.h).
#include "flow/discretisation/column_storage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "flow/discretisation/surface_storage.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/control_values.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Whether column (i, j) lies in a block of water columns.
bool inWaterBlock(int i, int j) {
  for (int bn = 1; bn <= NoBlocks && bn < MaxBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.skipFlag == 0 && b.blockType == 0 && i >= b.iFirst && i <= b.iLast && j >= b.jFirst && j <= b.jLast)
      return true;
  }
  return false;
}

// Plan area (m2) of the quadrilateral of column (i, j) from its corners.
double quadArea(int i, int j) {
  const double x[4] = {GridX[i - 1][j - 1], GridX[i][j - 1], GridX[i][j], GridX[i - 1][j]};
  const double y[4] = {GridY[i - 1][j - 1], GridY[i][j - 1], GridY[i][j], GridY[i - 1][j]};
  double twice = 0;
  for (int k = 0; k < 4; ++k) twice += x[k] * y[(k + 1) % 4] - x[(k + 1) % 4] * y[k];
  return 0.5 * std::fabs(twice);
}

double depthAt(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

bool cornerAtBed(int i, int j) { return depthAt(i, j) <= kDryCornerDepth; }

// The corner grid of the storage: corners i = 0..ni, j = 0..nj, columns
// i = 1..ni, j = 1..nj, as the surface's edge limit numbers them.
struct Extent {
  int ni = GSets.NoGridI + 1, nj = GSets.NoGridJ + 1;
  // Whether the structured grid holds every corner of the extent.
  bool held() const {
    return GridZ.size0() > static_cast<std::size_t>(ni) && GridZ.size1() > static_cast<std::size_t>(nj) &&
           GridZ.size2() > static_cast<std::size_t>(GSets.NoGridK);
  }
  std::size_t index(int i, int j) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(nj + 1) + j; }
  bool column(int i, int j) const { return i >= 1 && i <= ni && j >= 1 && j <= nj; }
};

// Calls visit(ci, cj) for the columns around corner (i, j).
template <class Visit>
void forEachColumnAround(const Extent& e, int i, int j, Visit visit) {
  for (int ci = i; ci <= i + 1; ++ci)
    for (int cj = j; cj <= j + 1; ++cj)
      if (e.column(ci, cj)) visit(ci, cj);
}

// Calls visit(i, j) for the four corners of column (ci, cj).
template <class Visit>
void forEachCornerOf(int ci, int cj, Visit visit) {
  for (int i = ci - 1; i <= ci; ++i)
    for (int j = cj - 1; j <= cj; ++j) visit(i, j);
}

StorageCorner storageCorner(const Extent& e, int i, int j) {
  double wet = 0, dry = 0;
  std::vector<WetCorner> wetBeside;
  forEachColumnAround(e, i, j, [&](int ci, int cj) {
    const int b = columnFirstCell(ci, cj);
    const double area = b ? columnPlanArea(b) : dryColumnArea(ci, cj);
    (b ? wet : dry) += area;
    if (!(area > 0)) return;
    forEachCornerOf(ci, cj, [&](int m, int n) {
      if (!cornerAtBed(m, n)) wetBeside.push_back({GridZ[m][n][GSets.NoGridK], GridZ[m][n][1]});
    });
  });
  StorageCorner c;
  const double bed = GridZ[i][j][1];
  c.takesWater = cornerTakesWater(GridZ[i][j][GSets.NoGridK], bed, waterBesideCorner(bed, wetBeside));
  c.wetShare = dry > 0 ? wet / (wet + dry) : 1.0;
  return c;
}

std::array<StorageCorner, 4> cornersOf(const Extent& e, const std::vector<StorageCorner>& corners, int ci, int cj) {
  return {corners[e.index(ci - 1, cj - 1)], corners[e.index(ci, cj - 1)], corners[e.index(ci, cj)],
          corners[e.index(ci - 1, cj)]};
}

}  // namespace

bool cornerTakesWater(double level, double bed, double waterBeside) {
  return level - bed > kDryCornerDepth || waterBeside > bed;
}

double waterBesideCorner(double bed, const std::vector<WetCorner>& wetBeside) {
  double lower = -HUGE_VAL, any = -HUGE_VAL;
  for (const WetCorner& w : wetBeside) {
    any = std::max(any, w.level);
    if (w.bed < bed) lower = std::max(lower, w.level);
  }
  return lower > -HUGE_VAL ? lower : any;
}

double columnStorageShare(const std::array<StorageCorner, 4>& corners) {
  double share = 0;
  for (const StorageCorner& c : corners)
    if (c.takesWater && c.wetShare > 0) share += 0.25 / c.wetShare;
  return share;
}

double dryColumnArea(int i, int j) {
  if (i < 1 || j < 1 || i > GSets.NoGridI || j > GSets.NoGridJ || columnFirstCell(i, j) != 0 || !inWaterBlock(i, j)) return 0;
  if (!cornerAtBed(i - 1, j - 1) && !cornerAtBed(i, j - 1) && !cornerAtBed(i, j) && !cornerAtBed(i - 1, j)) return 0;
  return quadArea(i, j);
}

bool nestedWindowInGrid() {
  for (int b = 2; b <= std::min(NoBlocks, MaxBlocks - 1); ++b)
    if (Blocks[b].nestLevel > 0 && Blocks[b].blockType == 0) return true;
  return false;
}

std::vector<StorageCorner> storageCorners() {
  const Extent e;
  std::vector<StorageCorner> corners(e.index(e.ni, e.nj) + 1);
  if (!e.held()) return corners;
  for (int i = 0; i <= e.ni; ++i)
    for (int j = 0; j <= e.nj; ++j) corners[e.index(i, j)] = storageCorner(e, i, j);
  // A column with cells keeps its water somewhere: where none of its
  // corners would take it (all at their beds with no water above them), all
  // four do.
  for (int ci = 1; ci <= e.ni; ++ci)
    for (int cj = 1; cj <= e.nj; ++cj) {
      if (!columnFirstCell(ci, cj)) continue;
      bool any = false;
      forEachCornerOf(ci, cj, [&](int i, int j) { any = any || corners[e.index(i, j)].takesWater; });
      if (!any) forEachCornerOf(ci, cj, [&](int i, int j) { corners[e.index(i, j)].takesWater = true; });
    }
  return corners;
}

std::vector<double> columnStorageSharesByCell() {
  std::vector<double> share(static_cast<std::size_t>(std::max(NoCells, 0)) + 1, 1.0);
  const Extent e;
  if (nestedWindowInGrid() || !e.held()) return share;
  const std::vector<StorageCorner> corners = storageCorners();
  for (int ci = 1; ci <= e.ni; ++ci)
    for (int cj = 1; cj <= e.nj; ++cj)
      if (const int b = columnFirstCell(ci, cj)) share[static_cast<std::size_t>(b)] = columnStorageShare(cornersOf(e, corners, ci, cj));
  return share;
}

}  // namespace quelm
