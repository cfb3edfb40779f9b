// The interpolation of cell values at a point in plan that the profile and
// section files use (internal to io/, declared here for its tests).
#pragma once

namespace quelm {

inline constexpr int NoStencilCells = 4;

// The columns that give a point its value, named by their top cells: c0 the
// top cell whose centre lies nearest in plan (of equally near ones the
// lower number), c1 its neighbour in j and c2 its neighbour in i on the
// point's side, c3 their common diagonal neighbour; 0 where there is none.
// The weights are bilinear in the quadrilateral of their centres and sum to
// 1; a side without a neighbour (a wall, a dry or missing column) takes the
// value of the nearer row, so nothing is extrapolated.
struct ProfileStencil {
  int cell[NoStencilCells] = {0};
  double weight[NoStencilCells] = {0};
  bool offGrid = false;  // the point lies beyond a face of c0 that has no neighbour
};

// The stencil of point (x, y) around the nearest top cell within 10000 m;
// all cells 0 when there is none.
ProfileStencil profileStencil(double x, double y);

// The stencil of point (x, y) around top cell c0 (all cells 0 when c0 < 1).
ProfileStencil profileStencilAround(int c0, double x, double y);

// The top cell whose centre lies nearest to (x, y) in plan within 10000 m;
// of equally near cells the lower number; 0 when none.
int nearestTopCell(double x, double y);

}  // namespace quelm
