// The cells on the first and the last i line of block 1, which this process
// shares with its upstream and downstream neighbours, and the check that
// both sides of each interface list the same number of cells.
#include <mpi.h>

#include <cstddef>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kTagUpstreamCount = 50;
constexpr int kTagDownstreamCount = 51;

// Appends the cells of column line i of block 1 to `list`, as far as it has
// room, and returns the number of cells on the line.
int collectLine(int i, int* list) {
  const Block& b = Blocks[1];
  int count = 0;
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    forEachColumnCell(i, j, [&](int c) {
      if (count < MaxInterfaceCells) list[count] = c;
      ++count;
    });
  }
  return count;
}

// A line longer than the list can only be exchanged in part, which would
// pair the wrong cells: refused where a neighbour uses the list. Without a
// neighbour on that side the list is not used and keeps what fits.
int fitLine(int count, bool neighbour, const char* side) {
  if (count <= MaxInterfaceCells) return count;
  if (neighbour)
    stopRun(-1, "Error in metric: %d cells on the %s interface line of block 1, at most %d are allowed\n", count, side,
            MaxInterfaceCells);
  return MaxInterfaceCells;
}

// GridZ[i][j][k], 0 outside the structured arrays.
double level(int i, int j, int k) {
  if (i < 0 || j < 0 || k < 0 || static_cast<std::size_t>(i) >= GridZ.size0() ||
      static_cast<std::size_t>(j) >= GridZ.size1() || static_cast<std::size_t>(k) >= GridZ.size2())
    return 0;
  return GridZ[i][j][k];
}

// The levels beside interface line i and the cell count of each of its columns.
void reportLine(int i) {
  const Block& b = Blocks[1];
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    logWrite("zvals: %d %lf %lf %lf %lf\n", j, level(i - 1, j, NoGridK), level(i, j, NoGridK), level(i - 1, j, 1),
             level(i, j, 1));
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    int cells = 0;
    forEachColumnCell(i, j, [&cells](int) { ++cells; });
    logWrite("Cells: j=%d, cellno=%d\n", j, cells);
  }
}

// Sends this process's count and returns the neighbour's: 0 when there is
// none, or when it sent something other than one count. `own` is one of the
// process-wide counts, so it outlives the send.
int exchangeCount(const int& own, int dest, int source, int tag) {
  int received = 0;
  if (chainExchange(&own, 1, dest, &received, 1, source, tag, MPI_INT) != 1) received = 0;
  return received;
}

}  // namespace

void buildInterfaceLists() {
  NoUpstreamCells = NoDownstreamCells = 0;
  const bool hasUpstream = MpiRank > 0;
  const bool hasDownstream = MpiRank < NoProcesses - 1;
  if (NoBlocks >= 1) {
    NoUpstreamCells = fitLine(collectLine(Blocks[1].iFirst, UpstreamCells), hasUpstream, "upstream");
    NoDownstreamCells = fitLine(collectLine(Blocks[1].iLast, DownstreamCells), hasDownstream, "downstream");
  }

  MPI_Barrier(MPI_COMM_WORLD);
  const int fromDownstream = exchangeCount(NoUpstreamCells, upstreamRank(), downstreamRank(), kTagUpstreamCount);
  const int fromUpstream = exchangeCount(NoDownstreamCells, downstreamRank(), upstreamRank(), kTagDownstreamCount);

  if (hasUpstream && fromUpstream != NoUpstreamCells) {
    logWrite("Error in metric: upstream boundary cells: %d %d\n", fromUpstream, NoUpstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iFirst);
  }
  if (hasDownstream && fromDownstream != NoDownstreamCells) {
    logWrite("Error in metric: downstream boundary cells: %d %d\n", fromDownstream, NoDownstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iLast);
  }
  if (DebugLetter == 'D')
    logWrite("In metric: MPI cell numbers: upstream: %d %d, downstream %d %d\n", fromUpstream, NoUpstreamCells,
             fromDownstream, NoDownstreamCells);
}

}  // namespace quelm
