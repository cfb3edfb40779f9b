// Walks along the water columns for the turbulence steps. The cells of a
// column are numbered upwards and linked by Ccellb and Ccellt.
#pragma once

#include "grid/column_walk.h"
#include "model/arrays.h"

namespace quelm::turbulence {

inline bool inRange(int c, int first, int last) { return c >= first && c <= last; }

// Calls body(start) once for every piece of a column inside first..last:
// `start` is a cell of the range whose cell below is absent or outside the
// range, and the piece runs upwards from it through Ccellt as long as the
// cells lie in the range. Every cell of the range belongs to one piece.
template <class Body>
void forEachColumnPiece(int first, int last, Body body) {
  for (int c = first; c <= last; ++c)
    if (!inRange(Ccellb[c], first, last)) body(c);
}

// Calls visit(x) for the cells of the piece that starts at `start`.
template <class Visit>
void walkPiece(int start, int first, int last, Visit visit) {
  for (int x = start, n = 0; inRange(x, first, last) && n <= last - first; x = Ccellt[x], ++n) visit(x);
}

inline bool isWallFace(int f) { return f > 0 && Fflagflow[f] == -1; }

// True when any of the six surfaces of c is a wall face: the flag that
// markWallCells keeps, since this runs for every cell of every equation.
inline bool isWallCell(int c) { return Cwallcell[c] != 0; }

}  // namespace quelm::turbulence
