// The cells on the first and the last i line of block 1, which this process
// shares with its upstream and downstream neighbours, and the check that
// both sides of each interface list the same number of cells.
#include <mpi.h>

#include <algorithm>
#include <cstddef>
#include <vector>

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

// The greatest depth that the grid generator of each process of the chain
// counts the layers against (MaxDepth: 0 where no grid was generated),
// indexed by rank. Collective.
std::vector<double> chainDepths() {
  std::vector<double> depths(static_cast<std::size_t>(NoProcesses), 0.0);
  double own = MaxDepth;
  MPI_Allgather(&own, 1, MPI_DOUBLE, depths.data(), 1, MPI_DOUBLE, MPI_COMM_WORLD);
  return depths;
}

double depthOf(const std::vector<double>& depths, int block) {
  return block >= 1 && static_cast<std::size_t>(block) <= depths.size() ? depths[block - 1] : 0.0;
}

// In a chain without F 209 each process counts the layers of a column
// against the greatest depth of its own block. The chain's answer does not
// depend on it where the blocks are equally deep or their layers do not
// follow the depth; where the depths differ, the columns two blocks share
// may get different layers. Said once per run, where the depths differ.
void noteDepthsOfTheBlocks(const std::vector<double>& depths) {
  static bool noted = false;
  if (noted || FixedMaxDepth > 0 || depths.empty()) return;
  const auto [least, greatest] = std::minmax_element(depths.begin(), depths.end());
  if (!(*greatest - *least > 1e-6 * *greatest)) return;
  noted = true;
  logWrite("Note: without F 209 the grid generator of this process counts the layers of a column against the "
           "greatest depth of its own block, %g m, and the blocks of the chain differ in greatest depth (%g to %g m). "
           "Where the layers follow the depth, give every process F 209 %g, the greatest depth of the whole grid, so "
           "that the columns two blocks share get the same layers\n",
           MaxDepth, *least, *greatest, *greatest);
}

// The two sides of a join list different numbers of cells: the exchanges
// pair them one by one, so the chain cannot compute. Stops the run with the
// cause and, where F 209 is missing, the remedy; both sides say the same.
void refuseUnequalJoin(int upstreamBlock, int upstreamCells, int downstreamBlock, int downstreamCells,
                       const std::vector<double>& depths) {
  // Without a generated grid (no depth counted) or with F 209 the depths are
  // not the cause.
  const double greatest = depths.empty() ? 0.0 : *std::max_element(depths.begin(), depths.end());
  if (FixedMaxDepth > 0 || !(greatest > 0))
    stopRun(-1,
            "Error: the column that blocks %d and %d of the chain share holds %d cells in block %d and %d in block "
            "%d: both blocks must build it with the same layers, since the exchanges between them pair its cells one "
            "by one\n",
            upstreamBlock, downstreamBlock, upstreamCells, upstreamBlock, downstreamCells, downstreamBlock);
  stopRun(-1,
          "Error: the column that blocks %d and %d of the chain share holds %d cells in block %d and %d in block %d: "
          "without F 209 the grid generator of each process counts the layers of a column against the greatest "
          "depth of its own block, %g m in block %d and %g m in block %d. Give every process F 209 %g, the greatest "
          "depth of the whole grid, so that both blocks build the shared column with the same layers\n",
          upstreamBlock, downstreamBlock, upstreamCells, upstreamBlock, downstreamCells, downstreamBlock,
          depthOf(depths, upstreamBlock), upstreamBlock, depthOf(depths, downstreamBlock), downstreamBlock, greatest);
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

  std::vector<double> depths;
  if (MpiBlock >= 1 && NoProcesses > 1) {
    depths = chainDepths();
    noteDepthsOfTheBlocks(depths);
  }

  if (DebugLetter == 'D')
    logWrite("In metric: MPI cell numbers: upstream: %d %d, downstream %d %d\n", fromUpstream, NoUpstreamCells,
             fromDownstream, NoDownstreamCells);
  if (hasUpstream && fromUpstream != NoUpstreamCells) {
    logWrite("Error in metric: upstream boundary cells: %d %d\n", fromUpstream, NoUpstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iFirst);
    refuseUnequalJoin(MpiRank, fromUpstream, MpiRank + 1, NoUpstreamCells, depths);
  }
  if (hasDownstream && fromDownstream != NoDownstreamCells) {
    logWrite("Error in metric: downstream boundary cells: %d %d\n", fromDownstream, NoDownstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iLast);
    refuseUnequalJoin(MpiRank + 1, NoDownstreamCells, MpiRank + 2, fromDownstream, depths);
  }
}

}  // namespace quelm
