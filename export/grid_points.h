// Grid points of the three-dimensional viewer files: the structured grid
// line each point stands on, the links of coincident points across block
// joints, and the cells whose values a point averages. Shared by the VTK
// and Tecplot cell writers. Internal to export/.
#pragma once

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"

namespace quelm {

// Refills Pgridi and Pgridj from the corners of the cells of every column
// (i, j), i = 2..NoGridI, j = 2..NoGridJ: corners 1 and 5 stand on grid line
// (i-1, j-1), 2 and 6 on (i, j-1), 3 and 7 on (i, j), 4 and 8 on (i-1, j).
// A point that no column reaches keeps its earlier value.
void fillPointGridIndexes();

// Sets Plink[p] = p for the points first..last, then links the corners of
// the first surface of every joined pair (ConnSurfPair) to the coincident
// corners of the second; a later pair overwrites an earlier one.
void linkJoinedPoints(int firstPoint, int lastPoint);

// The side a neighbour link leads to.
enum class Side { South, East, North, West };

// The four columns around grid point (I, J) and the corner pair that a point
// on that grid line is for the cells of each, in the order the writers
// visit them. Where the grid holds no first cell for a column, the cells
// across a block joint are reached from the first cell of the column
// diagonally opposite, through the neighbour links `first` then `second`,
// or else `second` then `first`.
struct PointColumn {
  int di, dj;                 // column (I + di, J + dj)
  int lowCorner, highCorner;  // corner numbers 1..8
  int fromDi, fromDj;         // the opposite column (I + fromDi, J + fromDj)
  Side first, second;
};
inline constexpr PointColumn PointColumns[4] = {
    {1, 1, 1, 5, 0, 0, Side::North, Side::East},
    {0, 0, 3, 7, 1, 1, Side::South, Side::West},
    {0, 1, 2, 6, 1, 0, Side::North, Side::West},
    {1, 0, 4, 8, 0, 1, Side::South, Side::East},
};

// Corner n (1..8) of cell c.
int cellCorner(int c, int n);

// How the cells of a point are found: in the columns of the structured grid
// only, or also across block joints through the neighbour links when the
// grid holds no cell for a column and the grid has several blocks.
enum class CellSearch { GridColumns, AcrossJoints };

// The first cell of the column `col` around grid point (I, J) for `search`;
// 0 when there is none.
int pointColumnFirstCell(int I, int J, const PointColumn& col, CellSearch search);

// Calls visit(c) for every cell whose values point p takes: in each of the
// four columns around the point's grid line, in the visit order of
// PointColumns, the cells from the column's first cell up to NoGridK cells
// above it whose corner pair holds Plink[p]. An interior point gets eight
// cells, a point on the bed or the surface four, a corner of the domain at
// the bed one.
template <class Visit>
void forEachCellAtPoint(int p, Visit visit, CellSearch search = CellSearch::GridColumns) {
  const int q = Plink[p];
  for (const PointColumn& col : PointColumns) {
    const int c0 = pointColumnFirstCell(Pgridi[p], Pgridj[p], col, search);
    if (c0 == 0) continue;
    for (int c = c0; c <= c0 + NoGridK && c <= NoCells; ++c)
      if (cellCorner(c, col.lowCorner) == q || cellCorner(c, col.highCorner) == q) visit(c);
  }
}

}  // namespace quelm
