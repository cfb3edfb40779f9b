// Grid points of the three-dimensional viewer files: the structured grid
// line each point stands on, and the points as the file shows them.
// Coincident grid points (the two sides of a block joint, the outline of a
// nested block, the corners of a collapsed cell) are one point of the file,
// and a point shows the mean of every cell that touches it, whichever block
// the cell belongs to. Shared by the VTK and Tecplot cell writers. Internal
// to export/.
#pragma once

#include <vector>

#include "model/arrays.h"
#include "model/params.h"

namespace quelm {

// Refills Pgridi and Pgridj from the corners of the cells of every column
// (i, j), i = 2..NoGridI, j = 2..NoGridJ: corners 1 and 5 stand on grid line
// (i-1, j-1), 2 and 6 on (i, j-1), 3 and 7 on (i, j), 4 and 8 on (i-1, j).
// A point that no column reaches keeps its earlier value.
void fillPointGridIndexes();

// Corner n (1..8) of cell c.
int cellCorner(int c, int n);

// The last block and the last cell of the grid itself. The coarse levels of
// the multi-level solution (F 152) and the depth-averaged layer (F 68, F 311)
// are appended after them as blocks of their own over the same columns; a
// view of the grid shows none of their cells, which would show the water
// twice and mix coarse or column values into the points' means. The result
// file leaves the layer's cells out the same way.
int lastGridBlock();
int lastGridCell();

// Grid points closer than this on every axis are one point: those that a
// "%lf" line prints alike.
inline constexpr double CoincidentPoints = 1e-6;

// The points of a file that shows the grid points first..last: each group
// of coincident points once, as its lowest-numbered point in the range, in
// ascending order of that number.
class ViewerPoints {
 public:
  ViewerPoints(int firstPoint, int lastPoint);

  // The number of points the file shows.
  int count() const { return static_cast<int>(shown_.size()) - 1; }
  // The grid point shown as point n (1..count()).
  int point(int n) const { return shown_[n]; }
  // The number (1..count()) under which grid point p is shown; 0 for a
  // point outside the range.
  int index(int p) const { return p >= first_ && p <= last_ ? index_[p - first_] : 0; }

  // Calls visit(c) once for every cell that has point n, or a point
  // coincident with it, as a corner: in ascending cell number, from every
  // block.
  template <class Visit>
  void forEachCell(int n, Visit visit) const {
    const int g = group_[shown_[n]];
    for (int k = cellStart_[g]; k < cellStart_[g + 1]; ++k) visit(cells_[k]);
  }

 private:
  int first_, last_;
  std::vector<int> group_;      // per grid point 0..NoPoints: its lowest coincident point
  std::vector<int> shown_;      // per shown point 1..count(): the grid point
  std::vector<int> index_;      // per grid point of the range: its shown number
  std::vector<int> cellStart_;  // per group: the start of its cells in cells_
  std::vector<int> cells_;
};

}  // namespace quelm
