// The G 13 boxes (piers, buildings) in the columns of this process's part
// of the grid. The control file gives them in the whole grid's columns; in a
// chain of blocks each process numbers its columns from its own first, the
// whole grid's column of its column i being i + BoxColumnShift.
#pragma once

#include <vector>

#include "model/params.h"
#include "model/state.h"

namespace quelm {

// Box n (1 .. NoG13) with its i range in this part's columns; a box outside
// the part covers none of its columns.
inline G13Rec boxInThisPart(int n) {
  G13Rec box = GSets.G13Box[n];
  box.i1 -= BoxColumnShift;
  box.i2 -= BoxColumnShift;
  return box;
}

// The nested window of F 130 in the columns of this process's part: the
// control file gives it in the whole grid's columns, as the boxes. None
// (i1 = 0) without F 130, or when the window lies in another process's part.
struct NestedWindow {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  bool given() const { return i1 >= 1; }
};
inline NestedWindow nestedWindowInThisPart() {
  if (FSets.NestI1 < 1 || NestWindowElsewhere) return {};
  return {FSets.NestI1 - BoxColumnShift, FSets.NestI2 - BoxColumnShift, FSets.NestJ1, FSets.NestJ2};
}

// The boxes (indexes into `boxes`) that together leave no path of free
// columns, joined through their faces, from the first line i of the block
// iFirst..iLast x jFirst..jLast that has a free column to the last such
// line: those that border the free columns on both sides of the cut. Empty
// when the water has a path. Boxes covering whole lines at the block's ends
// only shorten it.
std::vector<int> boxesCuttingBlock(int iFirst, int iLast, int jFirst, int jLast, const std::vector<G13Rec>& boxes);

// Columns i1..i2 by j1..j2; empty when i1 > i2.
struct ColumnRange {
  int i1, i2, j1, j2;
  bool empty() const { return i1 > i2 || j1 > j2; }
  bool contains(int i, int j) const { return i1 <= i && i <= i2 && j1 <= j && j <= j2; }
};

// The columns of the nested window's fine block that lie in coarse column
// (i, j) (three by three), empty when the column lies outside the window
// and its ring or there is no window.
ColumnRange windowColumnsUnder(int i, int j);

// Whether column (i, j) of this part lies in a G 13 box: a column of the
// part's own numbering inside a box, or a column of a nested window's fine
// block under the part of a box that the window covers (each window column
// is three fine columns each way). Every grid family builds no cells there.
bool columnInBox(int i, int j);

}  // namespace quelm
