// Columns named in messages as the user counts them. The structured arrays
// number a column by its upper grid lines, so the first column of a block
// that starts at grid line 1 has the indexes (2, 2); a log that says
// "column i=11" of a grid 10 columns long sends its reader to a column that
// does not exist.
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

bool holds(const Block& b, int i, int j) { return i >= b.iFirst && i <= b.iLast && j >= b.jFirst && j <= b.jLast; }

// The block whose columns hold (i, j): a three-dimensional block first,
// since a depth-averaged layer or a coarse level lies over the columns of
// one; 0 when none does.
int blockOfColumn(int i, int j) {
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b)
    if (Blocks[b].blockType == 0 && holds(Blocks[b], i, j)) return b;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b)
    if (holds(Blocks[b], i, j)) return b;
  return 0;
}

// The three-dimensional block whose surface corners (grid points
// iFirst - 1..iLast, jFirst - 1..jLast) hold (i, j); 0 when none does.
int blockOfCorner(int i, int j) {
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 0 && i >= k.iFirst - 1 && i <= k.iLast && j >= k.jFirst - 1 && j <= k.jLast) return b;
  }
  return 0;
}

int threeDimensionalBlocks() {
  int n = 0;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) n += Blocks[b].blockType == 0;
  return n;
}

}  // namespace

std::string columnText(int i, int j, const char* noun) {
  char text[160];
  const int b = blockOfColumn(i, j);
  if (b == 0) {
    std::snprintf(text, sizeof text, "%s at grid indexes i=%d, j=%d", noun, i, j);
    return text;
  }
  const Block& k = Blocks[b];
  const int along = k.iLast - k.iFirst + 1, across = k.jLast - k.jFirst + 1;
  if (threeDimensionalBlocks() > 1 || k.blockType != 0)
    std::snprintf(text, sizeof text, "%s i=%d, j=%d of block %d (%d x %d columns)", noun, i - k.iFirst + 1,
                  j - k.jFirst + 1, b, along, across);
  else
    std::snprintf(text, sizeof text, "%s i=%d, j=%d of %d x %d", noun, i - k.iFirst + 1, j - k.jFirst + 1, along,
                  across);
  return text;
}

std::string cellColumnText(int c, const char* noun) {
  if (!Bkooi.allocated() || !Bkooj.allocated() || !Cbed.allocated() || !isCell(c) ||
      static_cast<std::size_t>(c) >= Cbed.size())
    return std::string("an unknown ") + noun;
  const int bed = Cbed[c];
  if (bed < 1 || static_cast<std::size_t>(bed) >= Bkooi.size() || static_cast<std::size_t>(bed) >= Bkooj.size())
    return std::string("an unknown ") + noun;
  return columnText(Bkooi[bed], Bkooj[bed], noun);
}

std::string cornerText(int i, int j) {
  char text[200];
  const int b = blockOfCorner(i, j);
  if (b == 0) {
    std::snprintf(text, sizeof text, "grid point at grid indexes i=%d, j=%d", i, j);
    return text;
  }
  const Block& k = Blocks[b];
  const int along = k.iLast - k.iFirst + 2, across = k.jLast - k.jFirst + 2;
  int n = 0;
  if (threeDimensionalBlocks() > 1)
    n = std::snprintf(text, sizeof text, "grid point i=%d, j=%d of block %d (%d x %d grid points)", i - k.iFirst + 1,
                      j - k.jFirst + 1, b, along, across);
  else
    n = std::snprintf(text, sizeof text, "grid point i=%d, j=%d of %d x %d", i - k.iFirst + 1, j - k.jFirst + 1,
                      along, across);
  const bool placed = GridX.allocated() && GridY.allocated() && i >= 0 && j >= 0 &&
                      static_cast<std::size_t>(i) < GridX.rows() && static_cast<std::size_t>(j) < GridX.cols();
  if (placed && n > 0 && static_cast<std::size_t>(n) < sizeof text)
    std::snprintf(text + n, sizeof text - n, " (x = %.1f m, y = %.1f m)", GridX[i][j], GridY[i][j]);
  return text;
}

}  // namespace quelm
