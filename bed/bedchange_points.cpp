// The point-based bed-change step (F 255 = 3): every bed grid point moves by
// the mean of the changes of the wet columns around it, weighted by their
// areas, never below its non-erodible level. There are no corner limits
// other than that floor and no passes. Each column then gives a quarter of
// its change to each of its corners, so the grid's bed keeps the volume of
// the step's change; the change the floor cuts off (or the lift of a point
// found below it) is booked with the bed-movement defects.
#include <cmath>

#include "bed/bed.h"
#include "bed/bedchange_steps.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// First cells of the four columns around a grid point (i, j): south-west
// (i, j), south-east (i + 1, j), north-east (i + 1, j + 1), north-west
// (i, j + 1); 0 for none.
struct PointColumns {
  int sw = 0, se = 0, ne = 0, nw = 0;
};

int link(const Vec1<int>& side, int x) { return x > 0 ? side[x] : 0; }

// The columns around point (i, j) of block b. On the block's outer lines
// the two columns outside the block are the neighbours across the edge,
// none in a lone block (a column further inside would move the edge by a
// change that is not its own). At a corner of the block the j rule reads
// what the i rule left.
PointColumns columnsAround(const Block& b, int i, int j) {
  PointColumns p{columnFirstCell(i, j), columnFirstCell(i + 1, j), columnFirstCell(i + 1, j + 1),
                 columnFirstCell(i, j + 1)};
  if (i == b.iFirst - 1) p.sw = link(Ccellw, p.se), p.nw = link(Ccellw, p.ne);
  if (i == b.iLast) p.se = link(Ccelle, p.sw), p.ne = link(Ccelle, p.nw);
  if (j == b.jFirst - 1) p.sw = link(Ccells, p.nw), p.se = link(Ccells, p.ne);
  if (j == b.jLast) p.nw = link(Ccelln, p.sw), p.ne = link(Ccelln, p.se);
  return p;
}

// Mean Bedmove of the columns that exist, weighted by their areas, and the
// area they cover around the point; false when there is none.
bool meanChange(const PointColumns& p, double& mean, double& area) {
  double sum = 0;
  area = 0;
  for (int x : {p.sw, p.se, p.ne, p.nw}) {
    const int r = x > 0 ? Cbed[x] : 0;
    if (r <= 0) continue;
    sum += Bedmove[r] * Barea[r];
    area += Barea[r];
  }
  if (!(area > 0)) return false;
  mean = sum / area;
  return true;
}

// Moves the bed point (i, j) with `area` around it by `change`, not below
// its non-erodible level; what the floor cuts off is booked.
void movePointAboveFloor(int i, int j, double change, double area) {
  double& z = GridZ[i][j][1];
  const double moved = std::fmax(z + change, Grid2D[grid2d::nonErodibleLevel][i][j]);
  const double unplaced = (z + change - moved) * area * 0.25 * FSets.SolidFraction * 1000 * FSets.SedDensity;
  BedMoveDefMove += unplaced;
  BedMoveDefAbs += std::fabs(unplaced);
  Grid2D[grid2d::bedMovement][i][j] += moved - z;
  z = moved;
}

}  // namespace

void bedchangePoints() {
  startBedChange();
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!movesBed(b)) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        double mean = 0, area = 0;
        if (meanChange(columnsAround(b, i, j), mean, area)) movePointAboveFloor(i, j, mean, area);
      }
  }
  finishBedChange(BedChangeStep::Points);
}

}  // namespace quelm
