// Re-indexing of the water columns after a grid change: the bed cells
// (numbered once), the cells and depth of every column and the map from
// cells to columns; then the transfer of cell values and the discharge-group
// faces, and the old-grid copies for the next change.
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "common/log.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

int lastBlock() { return std::min(NoBlocks, MaxBlocks - 1); }

// A block whose columns are water columns with bed cells.
bool hasBedCells(const Block& b) { return b.blockType == 0 && b.skipFlag == 0; }

// The column and bed-cell tables are sized from the structured grid: a block
// reaching outside it is a broken block table, never a reason to write past
// their ends.
void checkColumnsInsideGrid(int k) {
  const Block& b = Blocks[k];
  if (b.iLast < b.iFirst || b.jLast < b.jFirst) return;
  if (b.iFirst >= 1 && b.iLast <= GSets.NoGridI && b.jFirst >= 1 && b.jLast <= GSets.NoGridJ) return;
  stopRun(-1, "Error in updateGridIndexes: columns i %d..%d, j %d..%d of block %d lie outside the grid\n", b.iFirst,
          b.iLast, b.jFirst, b.jLast, k);
}

long columnCount(const Block& b) {
  return static_cast<long>(std::max(0, b.iLast - b.iFirst + 1)) * std::max(0, b.jLast - b.jFirst + 1);
}

// A batch run has nobody to end a pause: it is logged and passed.
void passPause(int value, const char* where) {
  if (PauseFlag != value) return;
  std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d, %s", value, where);
  updateStatus();
  logWrite("%s: passed, a batch run does not pause\n", StatusText);
}

void numberBedCells() {
  long total = 0;
  for (int k = 1; k <= lastBlock(); ++k) {
    if (!hasBedCells(Blocks[k])) continue;
    checkColumnsInsideGrid(k);
    total += columnCount(Blocks[k]);
  }
  if (total >= static_cast<long>(Bcellt.size()))
    stopRun(-1, "Error in updateGridIndexes: %ld bed cells, room for %ld\n", total,
            static_cast<long>(Bcellt.size()) - 1);
  NoBedCells = static_cast<int>(total);

  for (std::size_t i = 0; i < pointbed.rows(); ++i)
    for (std::size_t j = 0; j < pointbed.cols(); ++j) pointbed[i][j] = 0;

  int b = 0;
  for (int k = 1; k <= lastBlock(); ++k) {
    Block& blk = Blocks[k];
    blk.firstBedCell = b + 1;
    if (hasBedCells(blk)) {
      for (int i = blk.iFirst; i <= blk.iLast; ++i) {
        for (int j = blk.jFirst; j <= blk.jLast; ++j) {
          ++b;
          pointbed[i][j] = b;
          Barea[b] = m_armap[i][j];
          Bkooi[b] = i;
          Bkooj[b] = j;
          Bnocells[b] = Bcellt[b] = 0;
          Bdepth[b] = 0;
        }
      }
    }
    blk.lastBedCell = b;
  }
  for (int n = 0; n <= NoBedCells; ++n) {
    Boutflow[n] = 0;
    Bslide[n] = 0;
  }
}

void saveColumnData() {
  for (int b = 0; b <= NoBedCells; ++b) {
    Bcellt_old[b] = Bcellt[b];
    Bnocells_old[b] = Bnocells[b];
    Bdepth_old[b] = Bdepth[b];
  }
}

void mapColumns() {
  for (int c = 0; c <= NoCells; ++c) Cbed[c] = 0;
  for (int k = 1; k <= lastBlock(); ++k) {
    const Block& blk = Blocks[k];
    if (!hasBedCells(blk)) continue;
    checkColumnsInsideGrid(k);
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      for (int j = blk.jFirst; j <= blk.jLast; ++j) {
        const int b = pointbed[i][j];
        if (b < 1 || b > NoBedCells) continue;
        Bcellt[b] = columnFirstCell(i, j);
        Bnocells[b] = 0;
        Bdepth[b] = 0;
        forEachColumnCell(i, j, [b](int c) {
          Cbed[c] = b;
          ++Bnocells[b];
          Bdepth[b] += Ckdist[c];
        });
        Bdepth[b] *= 2;
      }
    }
  }
  Cbed[0] = 0;
}

// The depth-averaged layer holds one cell per column with cells, numbered
// from the layer block's first cell over the blocks before it in table
// order but the groundwater block, j outer and i inner, as the layer builder numbers them. Each layer
// cell takes the bed cell of the bottom cell of its column.
void mapLayerCells() {
  if (!depthAveragedLayerAppended() || NoBlocks < 2 || Blocks[1].blockType != 0) return;
  int layer = 0;
  for (int k = lastBlock(); k >= 2 && layer == 0; --k)
    if (Blocks[k].blockType == 1) layer = k;
  if (layer == 0) return;
  int cell = std::max(1, Blocks[layer].firstCell);
  const int last = std::min(Blocks[layer].lastCell, NoCells);
  for (int k = 1; k < layer; ++k) {
    const Block& blk = Blocks[k];
    if (blk.lowerLayerFlag == 1) continue;  // the groundwater block has no layer cells
    for (int j = blk.jFirst; j <= blk.jLast; ++j) {
      for (int i = blk.iFirst; i <= blk.iLast; ++i) {
        const int bottom = columnFirstCell(i, j);
        if (bottom == 0) continue;
        if (cell > last) return;
        Cbed[cell++] = Cbed[bottom];
      }
    }
  }
}

// The geometry the next change will replace.
void keepOldGeometry() {
  if (FSets.RegridInterpMethod == kRegridByCentres && Czcenter_old.allocated())
    for (int c = 1; c <= NoCells; ++c) Czcenter_old[c] = Czcenter[c];
  if (FSets.RegridInterpMethod == kRegridByHalfHeights && Ckdist_old.allocated())
    for (int c = 1; c <= NoCells; ++c) Ckdist_old[c] = Ckdist[c];
  if (Cvol_old.allocated())
    for (int c = 1; c <= NoCells; ++c) Cvol_old[c] = Cvol[c];
}

// Whether a column's cells now have other numbers, or another count, than
// before the change.
bool columnsRenumbered() {
  for (int b = 1; b <= NoBedCells; ++b)
    if (Bcellt[b] != Bcellt_old[b] || Bnocells[b] != Bnocells_old[b]) return true;
  return false;
}

// The values of the previous grid for its carry-over when the run keeps no
// copies of them (a steady run): they still stand at the old cell numbers,
// since only the geometry has been rebuilt, and are copied into the old-value
// arrays for the carry-over and dropped after it. Without them every cell
// after a column that lost or gained a cell kept the values of another cell.
class PreviousValues {
  using Copy = std::pair<Vec1<double>*, const Vec1<double>*>;  // old-value array, value it copies

  static std::array<Copy, 7> copies() {
    return {{{&U_old, &U},
             {&V_old, &V},
             {&W_old, &W},
             {&Pres_old, &Pres},
             {&Ck_old, &Ck},
             {&Ceps_old, &Ceps},
             {&CinvAp_old, &CinvAp}}};
  }

 public:
  PreviousValues() {
    if (!U.allocated() || !conc.allocated()) return;
    long last = 0;  // the highest old cell number in a column
    for (int b = 1; b <= NoBedCells; ++b) last = std::max<long>(last, Bcellt_old[b] + Bnocells_old[b] - 1L);
    last = std::min<long>(last, static_cast<long>(U.size()) - 1);
    const std::array<Copy, 7> pairs = copies();
    made_ = conc_old.allocate(conc.rows(), conc.cols());
    for (const auto& [copy, value] : pairs) made_ = made_ && copy->allocate(value->size());
    if (!made_) {
      drop();
      stopRun(-1, "Error in updateGridIndexes: no memory for the copies of the cell values of the previous grid\n");
    }
    for (const auto& [copy, value] : pairs)
      for (long c = 0; c <= last; ++c) (*copy)[c] = (*value)[c];
    const long lastConc = std::min<long>(last, static_cast<long>(conc.cols()) - 1);
    for (std::size_t g = 0; g < conc.rows(); ++g)
      for (long c = 0; c <= lastConc; ++c) conc_old[g][c] = conc[g][c];
  }
  ~PreviousValues() {
    if (made_) drop();
  }
  PreviousValues(const PreviousValues&) = delete;
  PreviousValues& operator=(const PreviousValues&) = delete;

 private:
  static void drop() {
    for (const auto& [copy, value] : copies()) copy->reset();
    conc_old.reset();
  }
  bool made_ = false;
};

// The cell values move onto the new cells. A run without old-value copies
// needs them only when the columns were renumbered: otherwise every cell
// kept its number and its values.
void carryValuesOver() {
  if (U_old.allocated()) {
    // The values two steps back (second order in time) are not carried:
    // where cells took other numbers they no longer belong to their cells,
    // and the next step takes the first-order time term.
    if (columnsRenumbered()) TimeLevelsHeld = std::min(TimeLevelsHeld, 1);
    // A run that keeps the copies carries its values over at every change,
    // on every process of a chain alike.
    InterpolateGrid(CarryOverReach::WholeChain);
  } else if (columnsRenumbered()) {
    PreviousValues previous;
    InterpolateGrid();
  }
}

}  // namespace

void updateGridIndexes() {
  passPause(5, "before interpolation");
  const bool firstCall = NoBedCells == 0;
  const bool regenerated = !firstCall && GridChangeFlag == 1;
  if (firstCall) numberBedCells();
  if (GridChangeFlag == 1) saveColumnData();
  mapColumns();
  if (firstCall && Bnest.allocated() && NoNestBoundSurf > 1) mapNestedBlockPoints();
  mapLayerCells();
  if (Bsurfchange.allocated())
    for (int b = 0; b <= NoBedCells; ++b) Bsurfchange[b] = 0;

  OmpTimes[kTimeIndexesCells] = omp_get_wtime();
  // Before the second iteration the old-value arrays may describe no grid
  // yet; the sediment loop's first step has kept the values of its grid.
  if (GridChangeFlag == 1 && (Iter > 1 || StepValuesKept)) carryValuesOver();
  StepValuesKept = false;
  OmpTimes[kTimeIndexesCarried] = omp_get_wtime();
  // A group given a discharge that loses every face in a change of the grid
  // would leave the flow without its inflow or outflow.
  const std::vector<int> lost = interpolateDischargeGroups();
  if (regenerated) stopOnGroupsWithoutFaces(lost);

  passPause(6, "after interpolation");
  keepOldGeometry();
}

}  // namespace quelm
