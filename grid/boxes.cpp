// Whether the G 13 boxes leave the water a path along a block.
#include "grid/boxes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quelm {

namespace {

// The columns of the block as a map, 1 where a box covers the column.
struct ColumnMap {
  int iFirst, iLast, jFirst, jLast;
  std::vector<char> cells;
  int width() const { return jLast - jFirst + 1; }
  char& at(int i, int j) { return cells[static_cast<size_t>(i - iFirst) * width() + (j - jFirst)]; }
  bool inside(int i, int j) const { return i >= iFirst && i <= iLast && j >= jFirst && j <= jLast; }
};

bool lineHasFreeColumn(ColumnMap& map, int i) {
  for (int j = map.jFirst; j <= map.jLast; ++j)
    if (map.at(i, j) == 0) return true;
  return false;
}

// Marks with `mark` every free column joined through column faces to the
// free columns of line `start`.
void fillFrom(ColumnMap& map, int start, char mark) {
  std::vector<std::pair<int, int>> todo;
  for (int j = map.jFirst; j <= map.jLast; ++j)
    if (map.at(start, j) == 0) {
      map.at(start, j) = mark;
      todo.emplace_back(start, j);
    }
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    for (const auto& s : steps) {
      const int ni = i + s[0], nj = j + s[1];
      if (!map.inside(ni, nj) || map.at(ni, nj) != 0) continue;
      map.at(ni, nj) = mark;
      todo.emplace_back(ni, nj);
    }
  }
}

// Whether box `box` (clipped to the map) has a column beside one marked `mark`.
bool boxBorders(ColumnMap& map, const G13Rec& box, char mark) {
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = std::max(box.i1, map.iFirst); i <= std::min(box.i2, map.iLast); ++i)
    for (int j = std::max(box.j1, map.jFirst); j <= std::min(box.j2, map.jLast); ++j)
      for (const auto& s : steps)
        if (map.inside(i + s[0], j + s[1]) && map.at(i + s[0], j + s[1]) == mark) return true;
  return false;
}

}  // namespace

std::vector<int> boxesCuttingBlock(int iFirst, int iLast, int jFirst, int jLast, const std::vector<G13Rec>& boxes) {
  if (iLast < iFirst || jLast < jFirst) return {};
  ColumnMap map{iFirst, iLast, jFirst, jLast,
                std::vector<char>(static_cast<size_t>(iLast - iFirst + 1) * (jLast - jFirst + 1), 0)};
  for (const G13Rec& box : boxes)
    for (int i = std::max(box.i1, iFirst); i <= std::min(box.i2, iLast); ++i)
      for (int j = std::max(box.j1, jFirst); j <= std::min(box.j2, jLast); ++j) map.at(i, j) = 1;
  // Boxes at the block's ends only shorten it: the path runs from the first
  // line with a free column to the last.
  int first = iFirst, last = iLast;
  while (first <= iLast && !lineHasFreeColumn(map, first)) ++first;
  while (last >= first && !lineHasFreeColumn(map, last)) --last;
  if (first >= last) return {};
  constexpr char kUpstream = 2, kDownstream = 3;
  fillFrom(map, first, kUpstream);
  for (int j = jFirst; j <= jLast; ++j)
    if (map.at(last, j) == kUpstream) return {};
  fillFrom(map, last, kDownstream);
  std::vector<int> cutting;
  for (size_t n = 0; n < boxes.size(); ++n)
    if (boxBorders(map, boxes[n], kUpstream) && boxBorders(map, boxes[n], kDownstream))
      cutting.push_back(static_cast<int>(n));
  if (cutting.empty())
    for (size_t n = 0; n < boxes.size(); ++n)
      if (boxBorders(map, boxes[n], kUpstream)) cutting.push_back(static_cast<int>(n));
  return cutting;
}

namespace {

// The nested window's block (the F 130 block), null without one.
const Block* windowBlock() {
  if (!nestedWindowInThisPart().given()) return nullptr;
  for (int b = 2; b <= std::min(NoBlocks, MaxBlocks - 1); ++b)
    if (Blocks[b].nestLevel >= 1 && Blocks[b].blockType == 0) return &Blocks[b];
  return nullptr;
}

bool inBlock(const Block& k, int i, int j) { return i >= k.iFirst && i <= k.iLast && j >= k.jFirst && j <= k.jLast; }

// The fine columns of window block `k` under coarse columns i1..i2 by
// j1..j2: coarse column i is fine columns k.iFirst + 3 + 3 (i - NestI1) to
// k.iFirst + 5 + 3 (i - NestI1), the window's ring column NestI1 - 1 the
// block's first three.
ColumnRange fineColumns(const Block& k, int i1, int i2, int j1, int j2) {
  const NestedWindow w = nestedWindowInThisPart();
  return {k.iFirst + 3 + 3 * (i1 - w.i1), k.iFirst + 5 + 3 * (i2 - w.i1), k.jFirst + 3 + 3 * (j1 - w.j1),
          k.jFirst + 5 + 3 * (j2 - w.j1)};
}

}  // namespace

ColumnRange windowColumnsUnder(int i, int j) {
  const Block* k = windowBlock();
  const NestedWindow w = nestedWindowInThisPart();
  if (k == nullptr || i < w.i1 - 1 || i > w.i2 + 1 || j < w.j1 - 1 || j > w.j2 + 1)
    return {1, 0, 1, 0};
  return fineColumns(*k, i, i, j, j);
}

bool columnInBox(int i, int j) {
  const Block* k = windowBlock();
  const bool inWindow = k != nullptr && inBlock(*k, i, j);
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec box = boxInThisPart(n);
    const ColumnRange r = inWindow ? fineColumns(*k, box.i1, box.i2, box.j1, box.j2)
                                   : ColumnRange{box.i1, box.i2, box.j1, box.j2};
    if (r.contains(i, j)) return true;
  }
  return false;
}

}  // namespace quelm
