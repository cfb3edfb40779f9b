// The ordered bed-change step (F 255 = 1): the columns of a block move one
// by one in three sweeps, the depositing columns first, then the columns
// losing nearly all the sediment of their two bed layers, then the other
// eroding ones. Each column reads its corner limits as the columns before it
// have left them, so a deposit at a shared corner is there for an eroding
// neighbour to take, and a column that strips its bed goes before the
// milder erosion around it.
#include <omp.h>

#include <cmath>

#include "bed/bed.h"
#include "bed/bedchange_steps.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

// A column whose change is this small (m) or smaller is not moved.
constexpr double NoChange = 1e-12;
// An erosion taking more than this share of the two bed layers is strong.
constexpr double StrongErosionShare = 0.9;

enum class Sweep { None, Deposition, StrongErosion, Erosion };

// The sweep of a column of change dz (m) over bed layers holding `layers` m
// of sediment.
Sweep sweepOf(double dz, double layers) {
  if (dz > NoChange) return Sweep::Deposition;
  if (dz >= -NoChange) return Sweep::None;
  return -dz / (layers + 1e-20) > StrongErosionShare ? Sweep::StrongErosion : Sweep::Erosion;
}

// Thickness (m) of the active and the inactive bed layer of bed cell r; 0
// without a layered bed.
double twoLayerThickness(int r) {
  if (!BSedDistrib.allocated() || BSedDistrib.size0() < 2) return 0;
  return BSedDistrib[1][0][r] + BSedDistrib[0][0][r];
}

void sweepBlock(const Block& b, Sweep sweep) {
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      const int first = columnFirstCell(i, j);
      if (first <= 0) continue;
      const int r = Cbed[first];
      if (r <= 0) continue;
      if (sweepOf(Bedmove[r], twoLayerThickness(r)) == sweep)
        bedchangeColumn(i, j, r, b.iFirst, b.iLast, b.jFirst, b.jLast);
    }
}

}  // namespace

void bedchangeOrdered() {
  OmpTimes[kTimeBedChangeColumns] = omp_get_wtime();
  startBedChange();
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!movesBed(b)) continue;
    for (Sweep sweep : {Sweep::Deposition, Sweep::StrongErosion, Sweep::Erosion}) sweepBlock(b, sweep);
  }
  finishBedChange(BedChangeStep::Ordered);
}

}  // namespace quelm
