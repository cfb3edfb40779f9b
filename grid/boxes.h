// The G 13 boxes (piers, buildings) in the columns of this process's part
// of the grid. The control file gives them in the whole grid's columns; in a
// chain of blocks each process numbers its columns from its own first, the
// whole grid's column of its column i being i + BoxColumnShift.
#pragma once

#include "model/params.h"
#include "model/state.h"

namespace quelm {

// Box n (1 .. NoG13) with its i range in this part's columns; a box outside
// the part covers none of its columns.
inline G13Rec boxInThisPart(int n) {
  G13Rec box = G13Box[n];
  box.i1 -= BoxColumnShift;
  box.i2 -= BoxColumnShift;
  return box;
}

}  // namespace quelm
