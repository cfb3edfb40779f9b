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

// True when any of the six surfaces of c is a wall face.
inline bool isWallCell(int c) {
  for (const Vec1<int>* side : {&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft, &Csurfb}) {
    const int f = (*side)[c];
    if (f > 0 && Fflagflow[f] == -1) return true;
  }
  return false;
}

inline bool isWallFace(int f) { return f > 0 && Fflagflow[f] == -1; }

// Whether a side wall at `halfWidth` from a cell's centre sets its k and
// epsilon: only where it is no farther than the bed below the centre. A
// column wider than the water is deep takes its turbulence from the bed,
// as the middle of the channel does; the side wall only brakes it.
inline bool sideWallSetsTurbulence(double halfWidth, double heightAboveBed) { return halfWidth <= heightAboveBed; }

// True when a wall sets the k and epsilon of cell c through the wall laws
// in place of its production and sink: a bed or top wall face, or a side
// wall face that sideWallSetsTurbulence. A cell beside a side wall farther
// than the bed solves k and epsilon as the cells away from the walls do,
// with the production of its own velocity gradients. With epsilon fixed
// from the side wall's distance there, or even from the height above the
// bed, a wall column's eddy viscosity stood up to several times the
// middle's, its sand mixed up from the bed: it carried more sand per metre
// than the middle and dug its bed out.
inline bool wallSetsTurbulence(int c) {
  if (isWallFace(Csurfb[c]) || isWallFace(Csurft[c])) return true;
  const bool eastWest = isWallFace(Csurfe[c]) || isWallFace(Csurfw[c]);
  const bool southNorth = isWallFace(Csurfs[c]) || isWallFace(Csurfn[c]);
  if (!eastWest && !southNorth) return false;
  const double height = centreHeightAboveBed(c);
  return (eastWest && sideWallSetsTurbulence(Cidist[c], height)) ||
         (southNorth && sideWallSetsTurbulence(Cjdist[c], height));
}

}  // namespace quelm::turbulence
