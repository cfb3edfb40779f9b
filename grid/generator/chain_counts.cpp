// The F 64 = 8 family (8, 11, 13, 38 and 100 up): per block, the point count
// of every grid line from its depth, the counts of the lines shared with the
// neighbouring processes of the chain taken over from them, the cell count
// of every column with the members' wet/dry rules, and the numbering of the
// cells; then the block's cells are built.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "grid/boxes.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Message tags of the exchanged point counts: the first and the second i
// grid line of block 1 of the downstream process.
constexpr int kTagFirstLine = 27;
constexpr int kTagSecondLine = 28;
// Grid lines j = 1..kChainLines fit the exchange; element j - 1 holds line j.
constexpr int kChainLines = 4000;


bool countsPointsByDepth(const Block& k) { return k.blockType != 1 && k.zLevelFlag == 1; }

// Refusals before anything is counted: the dry-line correction reads the
// line before a block's first grid line, and the exchange holds the lines of
// block 1 in fixed buffers from line 1 on.
void refuseBadFamilyBlocks() {
  refuseBlocksBelowLine2();
  if (FSets.MpiSideExchangeFlag < kSideCountsExchanged) return;
  bool exchanges = false;
  for (int b = 1; b <= NoBlocks; ++b) exchanges = exchanges || countsPointsByDepth(Blocks[b]);
  if (!exchanges) return;
  const Block& k = Blocks[1];
  if (k.jFirst < 2 || k.jLast > kChainLines)
    stopRun(-1,
            "Error: block 1 has the grid lines j = %d to %d; the exchange of point counts between\n"
            "processes (F 319) holds the grid lines j = 1 to %d\n",
            k.jFirst - 1, k.jLast, kChainLines);
}

void imposeNestedLevel(const Block& k) {
  if (k.nestLevel < 1 || (FSets.NestedLevelOption != kNestedSurfaceGiven && FSets.NestedLevelOption != kNestedBedGiven)) return;
  const int level = FSets.NestedLevelOption == kNestedSurfaceGiven ? GSets.NoGridK : 1;
  for (int j = k.jFirst - 1; j <= k.jLast; ++j)
    for (int i = k.iFirst - 1; i <= k.iLast; ++i) GridZ[i][j][level] = FSets.NestedLevel;
}

}  // namespace

int powerPointCount(double relativeDepth, double exponent) {
  double r = (GSets.NoGridK - 2) * std::pow(relativeDepth, exponent);
  if (!(r < GSets.NoGridK - 2)) r = GSets.NoGridK - 2;
  if (!(r > 0)) r = 0;
  return static_cast<int>(r) + 2;
}

int layerPointCount(double relativeDepth, double exponent) {
  double r = (GSets.NoGridK - 1) * std::pow(relativeDepth, exponent);
  if (!(r < GSets.NoGridK - 1)) r = GSets.NoGridK - 1;
  if (!(r > 0)) r = 0;
  return static_cast<int>(r) + 1;
}

int depthPointCount(double d, double relativeDepth) {
  if (d < DryDepth) return 1;
  if (d < OneCellDepth) return 2;
  return powerPointCount(relativeDepth, FSets.CellCountExponent);
}

int generationPointCount(double h, double dry, double oneCell, double exponent, PowerRule rule) {
  if (h < dry) return 1;
  if (h < oneCell) return 2;
  if (!(GenerationMaxDepth > 0)) return 1;
  return rule(h / GenerationMaxDepth, exponent);
}

void markSteepBedLines(const Block& k, double steepest, bool withFirstLines) {
  auto mark = [steepest](int i, int j, int i0, int j0) {
    const double dx = GridX[i][j] - GridX[i0][j0], dy = GridY[i][j] - GridY[i0][j0];
    const double s = (GridZ[i][j][1] - GridZ[i0][j0][1]) / std::sqrt(dx * dx + dy * dy + 1e-20);
    if (s > steepest)
      GridColumnMark[i][j] = 1;
    else if (s < -steepest)
      GridColumnMark[i0][j0] = 1;
  };
  const int first = withFirstLines ? 1 : 0;
  for (int j = k.jFirst - first; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) mark(i, j, i - 1, j);
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst - first; i <= k.iLast; ++i) mark(i, j, i, j - 1);
}

namespace {

// The point count of every grid line of block k from its depth.
void countLinePoints(const Block& k) {
  const double scale = (k.nestLevel >= 1 ? 1.0 : FSets.DepthScaleFactor) / (MaxDepth + 1e-10);
  for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
    for (int i = k.iFirst - 1; i <= k.iLast; ++i) {
      GridNoPoints[i][j] =
          linePointCount(i, j, depthAt(i, j), [scale](double d) { return depthPointCount(d, d * scale); });
    }
  }
}

// One message of the exchange: this process's line to the upstream
// process, the downstream process's line into `received`. A count or value
// that cannot be a line of this process's block 1 ends the process.
void exchangeLine(std::vector<int>& send, std::vector<int>& received, int tag) {
  const Block& k = Blocks[1];
  const int source = downstreamRank();
  const int got = chainExchange(send.data(), k.jLast, upstreamRank(), received.data(), k.jLast, source, tag, MPI_INT);
  if (source == MPI_PROC_NULL) return;
  if (got < 0)
    stopRun(-1,
            "Error: the downstream process sent more than the %d grid lines of block 1 of this process\n"
            "(message %d); the processes must share the j range of block 1\n",
            k.jLast, tag);
  if (got != k.jLast)
    stopRun(-1,
            "Error: the downstream process sent %d grid lines where block 1 of this process has %d\n"
            "(message %d); the processes must share the j range of block 1\n",
            got, k.jLast, tag);
  for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
    const int p = received[j - 1];
    if (p < 1 || p > GSets.NoGridK)
      stopRun(-1, "Error: the downstream process sent %d points for grid line j = %d (message %d); a line has 1 to %d\n",
              p, j, tag, GSets.NoGridK);
  }
}

void logSide(const char* head, int i1, int i2) {
  const Block& k = Blocks[1];
  logWrite("%s", head);
  for (int j = k.jFirst - 1; j <= k.jLast; ++j) logWrite("j=%d: %d %d\n", j, GridNoPoints[i1][j], GridNoPoints[i2][j]);
}

// The first two i grid lines of block 1 go to the upstream process; the
// last two take the counts of the first two of the downstream process, so
// the column that two processes share has the same corner counts on both.
void exchangeChainCounts() {
  const Block& k = Blocks[1];
  std::vector<int> send27(kChainLines, 0), send28(kChainLines, 0), recv27(kChainLines, 0), recv28(kChainLines, 0);
  if (MpiRank >= 1) {
    for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
      send27[j - 1] = GridNoPoints[k.iFirst - 1][j];
      send28[j - 1] = GridNoPoints[k.iFirst][j];
    }
  }
  exchangeLine(send27, recv27, kTagFirstLine);
  exchangeLine(send28, recv28, kTagSecondLine);
  if (MpiRank < NoProcesses - 1) {
    for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
      GridNoPoints[k.iLast - 1][j] = recv27[j - 1];
      GridNoPoints[k.iLast][j] = recv28[j - 1];
    }
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (FSets.MpiSideExchangeFlag == kSideCountsLogged) {
    logSide("Upstream side: \n", k.iFirst - 1, k.iFirst);
    logSide("Downstream side: \n", k.iLast - 1, k.iLast);
  }
}

// Cells per column: the largest corner count less one, or none where the
// member's wet/dry rule drops the column.
void countColumnCells(const Block& k) {
  const int f64 = FSets.GridAlgorithm;
  for (int j = k.jFirst; j <= k.jLast; ++j) {
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      const int p1 = GridNoPoints[i - 1][j - 1], p2 = GridNoPoints[i][j - 1], p3 = GridNoPoints[i][j],
                p4 = GridNoPoints[i - 1][j];
      const double depths = depthAt(i - 1, j - 1) + depthAt(i, j - 1) + depthAt(i, j) + depthAt(i - 1, j);
      int n = std::max({p1, p2, p3, p4}) - 1;
      if (f64 == 13 && GridFirstCell_old[i][j] == 0 && depths / 4 < FSets.MinColumnDepth) n = 0;
      if (p1 + p2 + p3 + p4 <= 1) n = 0;
      if (GridBlocked[i][j] == 1) n = 0;
      if ((f64 == 111 || f64 == 113) && depths < 0) n = 0;
      if (f64 == 112 && depths < 2 * FSets.MinColumnDepth) n = 0;
      GridNoCells[i][j] = std::max(n, 0);
    }
  }
}

// The G 13 boxes take the cells of the columns they cover. Only the
// block's own columns are cleared: a block built earlier keeps the column
// map of the cells it has made.
void clearBoxedColumns(const Block& k) {
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec box = boxInThisPart(n);
    for (int j = std::max(box.j1, k.jFirst); j <= std::min(box.j2, k.jLast); ++j)
      for (int i = std::max(box.i1, k.iFirst); i <= std::min(box.i2, k.iLast); ++i) GridNoCells[i][j] = 0;
  }
}

// Numbers every cell of the block before the first is built; with F 165
// the rows of columns are numbered from j = jLast down. False when the cell
// capacity is reached.
bool numberBlock(const Block& k) {
  const bool downwards = FSets.CellsNumberedDownwards != kGridSwitchOff;
  for (int n = 0; n <= k.jLast - k.jFirst; ++n) {
    const int j = downwards ? k.jLast - n : k.jFirst + n;
    for (int i = k.iFirst; i <= k.iLast; ++i)
      if (!numberColumn(i, j, true)) return false;
  }
  return true;
}

}  // namespace

int buildChainMatchedGrid() {
  refuseBadFamilyBlocks();
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 1) continue;
    startBlockRanges(b);
    imposeNestedLevel(k);
    if (k.zLevelFlag == 1) {
      countLinePoints(k);
      correctDryLines(k.iFirst, k.iLast, k.jFirst, k.jLast);
      if (FSets.MpiSideExchangeFlag >= kSideCountsExchanged) exchangeChainCounts();
      countColumnCells(k);
      removeIsolatedColumns(k.iFirst, k.iLast, k.jFirst, k.jLast, k.nestLevel >= 1);
      clearBoxedColumns(k);
    }
    if (!numberBlock(k)) return reportArraysFull();
    if (FSets.CornerLevelRule == kSteepSlopesMarked) markSteepBedLines(k, 0.37, false);
    if (!buildFamilyBlock(b)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
