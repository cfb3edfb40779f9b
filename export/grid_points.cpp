#include "export/grid_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"

namespace quelm {

namespace {

void setGridLine(int p, int i, int j) {
  if (!isPoint(p)) return;
  Pgridi[p] = i;
  Pgridj[p] = j;
}

// A position rounded to CoincidentPoints on each axis; false for a
// coordinate that is not finite or too large to round, so that such a point
// stays a point of its own.
using PositionKey = std::array<std::int64_t, 3>;

bool positionKey(int p, PositionKey& key) {
  const double xyz[3] = {Px[p], Py[p], Pz[p]};
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(xyz[a]) || std::fabs(xyz[a]) > 1e12) return false;
    key[a] = std::llround(xyz[a] / CoincidentPoints);
  }
  return true;
}

// Per grid point 0..NoPoints, the lowest-numbered point at its position.
std::vector<int> coincidentGroups() {
  std::vector<int> group(NoPoints + 1);
  std::vector<std::pair<PositionKey, int>> keyed;
  keyed.reserve(NoPoints);
  for (int p = 0; p <= NoPoints; ++p) {
    group[p] = p;
    PositionKey key;
    if (p >= 1 && positionKey(p, key)) keyed.emplace_back(key, p);
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t n = 1; n < keyed.size(); ++n)
    if (keyed[n].first == keyed[n - 1].first) group[keyed[n].second] = group[keyed[n - 1].second];
  return group;
}

}  // namespace

int cellCorner(int c, int n) {
  switch (n) {
    case 1: return Cpoint1[c];
    case 2: return Cpoint2[c];
    case 3: return Cpoint3[c];
    case 4: return Cpoint4[c];
    case 5: return Cpoint5[c];
    case 6: return Cpoint6[c];
    case 7: return Cpoint7[c];
    case 8: return Cpoint8[c];
    default: return 0;
  }
}

int lastGridBlock() {
  const int blocks = std::min(NoBlocks, MaxBlocks - 1);
  for (int b = 1; b <= blocks; ++b)
    if (Blocks[b].skipFlag != 0 || Blocks[b].blockType == 1) return b - 1;  // 1: the layer
  return blocks;
}

int lastGridCell() {
  const int b = lastGridBlock();
  if (b >= std::min(NoBlocks, MaxBlocks - 1)) return NoCells;
  return std::clamp(Blocks[b + 1].firstCell - 1, 0, NoCells);
}

void fillPointGridIndexes() {
  for (int i = 2; i <= GSets.NoGridI; ++i)
    for (int j = 2; j <= GSets.NoGridJ; ++j)
      forEachColumnCell(i, j, [&](int c) {
        setGridLine(Cpoint1[c], i - 1, j - 1);
        setGridLine(Cpoint5[c], i - 1, j - 1);
        setGridLine(Cpoint2[c], i, j - 1);
        setGridLine(Cpoint6[c], i, j - 1);
        setGridLine(Cpoint3[c], i, j);
        setGridLine(Cpoint7[c], i, j);
        setGridLine(Cpoint4[c], i - 1, j);
        setGridLine(Cpoint8[c], i - 1, j);
      });
}

ViewerPoints::ViewerPoints(int firstPoint, int lastPoint)
    : first_(std::max(firstPoint, 1)), last_(std::min(lastPoint, NoPoints)), group_(coincidentGroups()) {
  // The shown points: the first point of each group met in the range.
  const int span = std::max(last_ - first_ + 1, 0);
  index_.assign(span, 0);
  shown_.assign(1, 0);
  std::vector<int> shownOfGroup(NoPoints + 1, 0);
  for (int p = first_; p <= last_; ++p) {
    int& n = shownOfGroup[group_[p]];
    if (n == 0) {
      shown_.push_back(p);
      n = count();
    }
    index_[p - first_] = n;
  }

  // The cells of each group, each cell once: cells are visited in
  // ascending order, so a cell met again for the same group is the last
  // one stored for it.
  cellStart_.assign(NoPoints + 2, 0);
  std::vector<int> last(NoPoints + 1, 0);
  auto eachGroupOfCell = [&](auto take) {
    for (int c = 1; c <= lastGridCell(); ++c)
      for (int k = 1; k <= 8; ++k) {
        const int p = cellCorner(c, k);
        if (!isPoint(p)) continue;
        const int g = group_[p];
        if (last[g] == c) continue;
        last[g] = c;
        take(g, c);
      }
  };
  eachGroupOfCell([&](int g, int) { ++cellStart_[g + 1]; });
  for (int g = 1; g <= NoPoints + 1; ++g) cellStart_[g] += cellStart_[g - 1];
  cells_.resize(cellStart_[NoPoints + 1]);
  std::fill(last.begin(), last.end(), 0);
  std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
  eachGroupOfCell([&](int g, int c) { cells_[next[g]++] = c; });
}

}  // namespace quelm
