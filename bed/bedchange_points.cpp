// The point-based bed-change step (F 255 = 3): every bed grid point moves by
// the plain mean of the changes of the wet columns around it, never below
// its non-erodible level. There are no weights, no corner limits other than
// that floor and no passes; the change the floor cuts off (or the lift of a
// point found below it) is not booked, so this step does not keep the bed
// mass where the floor acts.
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

// The columns around point (i, j) of block b. On the first and last i line
// the two columns outside the block are replaced by the two one further
// inside, so the edge follows the trend of the block; on the first and last
// j line by the neighbours across the edge, none in a lone block. At a
// corner of the block the j rule reads what the i rule left.
PointColumns columnsAround(const Block& b, int i, int j) {
  PointColumns p{columnFirstCell(i, j), columnFirstCell(i + 1, j), columnFirstCell(i + 1, j + 1),
                 columnFirstCell(i, j + 1)};
  if (i == b.iFirst - 1) p.sw = link(Ccelle, p.se), p.nw = link(Ccelle, p.ne);
  if (i == b.iLast) p.se = link(Ccellw, p.sw), p.ne = link(Ccellw, p.nw);
  if (j == b.jFirst - 1) p.sw = link(Ccells, p.nw), p.se = link(Ccells, p.ne);
  if (j == b.jLast) p.nw = link(Ccelln, p.sw), p.ne = link(Ccelln, p.se);
  return p;
}

// Mean Bedmove of the columns that exist; false when there is none.
bool meanChange(const PointColumns& p, double& mean) {
  double sum = 0;
  int n = 0;
  for (int x : {p.sw, p.se, p.ne, p.nw}) {
    const int r = x > 0 ? Cbed[x] : 0;
    if (r <= 0) continue;
    sum += Bedmove[r];
    ++n;
  }
  if (n == 0) return false;
  mean = sum / n;
  return true;
}

// Moves the bed point (i, j) by `change`, not below its non-erodible level.
void movePointAboveFloor(int i, int j, double change) {
  double& z = GridZ[i][j][1];
  const double moved = std::fmax(z + change, Grid2D[grid2d::nonErodibleLevel][i][j]);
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
        double mean = 0;
        if (meanChange(columnsAround(b, i, j), mean)) movePointAboveFloor(i, j, mean);
      }
  }
  finishBedChange(BedChangeStep::Points);
}

}  // namespace quelm
