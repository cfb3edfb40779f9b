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

}  // namespace quelm
