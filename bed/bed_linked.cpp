// Bed update of grids whose columns may have different cell counts (F 137 >
// 0), where a cell can face several cells on one side. The bottom cell's
// balance of each size takes the cells of its neighbour lists as well. With
// several sizes the change acts on the active layer L (layer 1 of a
// two-layer bed, BTopLayer otherwise): erosion is refilled from the layers
// below it, nearest first, and takes from the active layer only what they
// cannot give; a deposit fills the active layer up to the active-layer
// thickness and the rest goes into the layer below. One size on a two-layer
// bed takes the layer rule of the fixed-bed update.
#include <algorithm>
#include <cstddef>

#include "bed/bed.h"
#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// A net change (m) within this band leaves the layers as they are, and a
// deposit rest within it does not enter the layer below.
constexpr double DeadBand = 1e-9;

// One side's neighbour list: the count, the first facing cell in element 0
// (the others follow it in cell numbering) and one coefficient per cell.
struct NeighbourList {
  const Vec1<int>* count;
  const Table2<int>* cells;
  const Table2<double>* coefficients;
};

// Inflow of size q into cell c from the cells of its neighbour lists (kg/s),
// east, west, north and south. A count beyond the list's room, or a facing
// cell outside the grid, adds nothing.
double listInflow(int q, int c) {
  static const NeighbourList lists[4] = {{&CcelleNo, &CcelleList, &CaeList},
                                         {&CcellwNo, &CcellwList, &CawList},
                                         {&CcellnNo, &CcellnList, &CanList},
                                         {&CcellsNo, &CcellsList, &CasList}};
  const Row<double> cq = conc[q];
  double in = 0;
  for (const NeighbourList& list : lists) {
    if (!list.count->allocated() || !list.cells->allocated() || !list.coefficients->allocated()) continue;
    const long n = std::min<long>((*list.count)[c], static_cast<long>(list.coefficients->cols()));
    if (n <= 0) continue;
    const int first = (*list.cells)[c][0];
    for (int j = 0; j < n; ++j) {
      const int k = first + j;
      if (isCell(k)) in += (*list.coefficients)[c][j] * cq[k];
    }
  }
  return in;
}

// What one bed cell's layer update did, for the fraction reports.
struct LinkedStep {
  double volume[MaxSizes + 1] = {};  // the active layer's volume of each size after the change, never negative
  double total = 0;                  // their sum
};

// The reports' thickness taken from below the active layer and sum of the
// renewed fractions, from the latest erosion or deposition of the call.
struct LatestBranch {
  double thick2 = 0;
  double sumG = 1;
};

// Net erosion d < 0 of the active layer L of bed cell r.
void erodeLinked(int r, int L, double d, const LinkedStep& step, LatestBranch& latest) {
  double refill[MaxSizes + 1] = {};
  double need = -d, taken = 0;
  for (int i = L - 1; i >= 0 && need > 0; --i) {
    const double x = std::min(BSedDistrib[i][0][r], need);
    if (x <= 0) continue;
    for (int q = 1; q <= GSets.NoSizes; ++q) refill[q] += BSedDistrib[i][q][r] * x;
    BSedDistrib[i][0][r] -= x;
    need -= x;
    taken += x;
  }
  // What the layers below cannot give comes off the active layer.
  double& h = BSedDistrib[L][0][r];
  h -= need;
  double sum = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    double& f = BSedDistrib[L][q][r];
    f = std::min(1.0, (step.volume[q] + refill[q]) / (h + 1e-30));
    sum += f;
  }
  latest = {taken, sum};
}

// Net deposition d > 0 on the active layer L of bed cell r. With no layer
// below L the active layer keeps the rest itself.
void depositLinked(int r, int L, double A, double d, const LinkedStep& step, LatestBranch& latest) {
  double& h = BSedDistrib[L][0][r];
  double rest = d;
  if (h < A) {
    const double grown = std::min(h + d, A);
    rest = d - (grown - h);
    h = grown;
  }
  latest.sumG = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q) BSedDistrib[L][q][r] = step.volume[q] / (step.total + 1e-30);
  if (rest <= DeadBand) return;
  if (L == 0) {
    h += rest;
    latest.sumG = 1;
    return;
  }
  const int b = L - 1;
  const double hb = BSedDistrib[b][0][r];
  double sum = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    double& f = BSedDistrib[b][q][r];
    f = (BSedDistrib[L][q][r] * rest + f * hb) / (hb + rest);
    sum += f;
  }
  if (sum > 0)
    for (int q = 1; q <= GSets.NoSizes; ++q) BSedDistrib[b][q][r] /= sum;
  latest.sumG = sum > 0 ? 1 / sum : 0;
  BSedDistrib[b][0][r] += rest;
}

// The sizes whose active-layer fraction lies outside 0..1, each with the
// layer below it (the active layer itself when there is none).
void reportFractions(int r, int c, int L, double d, const LinkedStep& step, const LatestBranch& latest) {
  const int below = std::max(L - 1, 0);
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    const double f = BSedDistrib[L][q][r];
    if (f <= 1 && f >= 0) continue;
    logWrite(
        "Error in TSC1: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n"
        "BSedDistrib[%d,%d] = %lf %lf %lf %lf\n"
        "dummy = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n",
        Iter, r, c, q, Bkooi[r], Bkooj[r], q, r, f, BSedDistrib[L][0][r], BSedDistrib[below][q][r],
        BSedDistrib[below][0][r], d, latest.thick2, latest.sumG, q, step.volume[q]);
  }
}

// The per-size scratch holds MaxSizes sizes and every table the update
// touches must hold NoSizes sizes and the bed layers; a model that breaks
// this is a program error, stopped before anything is written.
void checkLinkedTables() {
  const bool ok = sizeTablesHold(TwoLayerRule::FluxBalance) &&
                  BSedDistrib.size0() > static_cast<std::size_t>(FSets.NoBedLayers) &&
                  (FSets.NoBedLayers == 2 || GSets.NoSizes < 2 || BTopLayer.allocated());
  if (!ok)
    stopRun(RefusedStatus,
            "Error in the bed update on linked columns (F 137): the tables do not hold %d sediment sizes in %d bed "
            "layers\n",
            GSets.NoSizes, FSets.NoBedLayers);
}

// One size on a two-layer bed: the layers follow the change as the fixed-bed
// update makes them follow it, so that the bed-layer mass of the sediment
// books moves with the bed level; what the layers cannot give is booked as
// the erosion defect. With more layers they stay as they are.
void updateOneSizeLinked(int r, double A, double change) {
  if (FSets.NoBedLayers != 2) return;
  TwoLayerBed bed;
  bed.active = BSedDistrib[1][0][r];
  bed.inactive = BSedDistrib[0][0][r];
  const double unplaced = updateOneSizeLayers(A, change, bed);
  BSedDistrib[1][0][r] = bed.active;
  BSedDistrib[0][0][r] = bed.inactive;
  ErosionDefect += unplaced * 1000 * FSets.SedDensity * FSets.SolidFraction * Barea[r];
}

}  // namespace

void updateBedTSCLinked(double A) {
  checkLinkedTables();
  double change[MaxSizes + 1] = {};
  LatestBranch latest;
  for (int r = FirstBedCell; r <= LastBedCell; ++r) {
    Bedmove[r] = 0;
    const int c = Bcellt[r];
    if (c <= 0 || GSets.NoSizes < 1) continue;
    for (int q = 1; q <= GSets.NoSizes; ++q)
      change[q] = bedChangeFromFlux(bottomCellBalance(q, r, c) + listInflow(q, c), TimeStep, FSets.SolidFraction, Barea[r]);
    if (GSets.NoSizes == 1) {
      Bedmove[r] = change[1];
      BedchangeSize[1] += FSets.SolidFraction * Barea[r] * change[1] * 1000;
      BedchangeVolume += Barea[r] * change[1];
      updateOneSizeLinked(r, A, change[1]);
      continue;
    }
    const int L = FSets.NoBedLayers == 2 ? 1 : topBedLayer(r);
    const double h = BSedDistrib[L][0][r];
    LinkedStep step;
    for (int q = 1; q <= GSets.NoSizes; ++q) {
      Bedmove[r] += change[q];
      BedchangeSize[q] += FSets.SolidFraction * Barea[r] * change[q] * 1000;
      BedchangeVolume += Barea[r] * change[q];
      const double v = h * BSedDistrib[L][q][r] + change[q];
      step.volume[q] = v > 0 ? v : 0;
      step.total += step.volume[q];
    }
    const double d = step.total - h;
    if (d < -DeadBand)
      erodeLinked(r, L, d, step, latest);
    else if (d > DeadBand)
      depositLinked(r, L, A, d, step, latest);
    if (BSedDistrib[L][0][r] < 0) stopRun(-44, "Error, negative bed layer at i,j=%d %d\n", Bkooi[r], Bkooj[r]);
    reportFractions(r, c, L, d, step, latest);
  }
}

}  // namespace quelm
