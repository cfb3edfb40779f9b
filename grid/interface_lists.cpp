// The cells on the first and the last i line of block 1, which this process
// shares with its upstream and downstream neighbours, and the check that
// both sides of each interface list the same number of cells.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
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
    logWrite("zvals: %d %lf %lf %lf %lf\n", j, level(i - 1, j, GSets.NoGridK), level(i, j, GSets.NoGridK), level(i - 1, j, 1),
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

// The two sides of a join list different numbers of cells: the exchanges
// pair them one by one, so the chain cannot compute. Stops the run with the
// cause; both sides say the same.
void refuseUnequalJoin(int upstreamBlock, int upstreamCells, int downstreamBlock, int downstreamCells) {
  stopRun(-1,
          "Error: the column that blocks %d and %d of the chain share holds %d cells in block %d and %d in block "
          "%d: both blocks must build it with the same layers, since the exchanges between them pair its cells one "
          "by one\n",
          upstreamBlock, downstreamBlock, upstreamCells, upstreamBlock, downstreamCells, downstreamBlock);
}

// Where this process's columns stand in the whole grid: every process's
// first and last column of block 1, gathered. Collective.
void placeInChain() {
  const int mine[2] = {NoBlocks >= 1 ? Blocks[1].iFirst : 0, NoBlocks >= 1 ? Blocks[1].iLast : 0};
  std::vector<int> all(2 * static_cast<std::size_t>(NoProcesses));
  MPI_Allgather(mine, 2, MPI_INT, all.data(), 2, MPI_INT, MPI_COMM_WORLD);
  int offset = 0;
  for (int r = 0; r < NoProcesses; ++r) {
    if (r == MpiRank) ChainColumnOffset = offset;
    offset += all[2 * r + 1] - all[2 * r];
  }
  ChainLastColumn = offset + all[2 * (NoProcesses - 1)];

  // The groups' face areas over the chain: each block holds its own faces.
  double own[MaxDischargeGroups] = {0};
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    const long listed = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
    for (long m = 0; m < listed; ++m) {
      const int f = group.surfaceList[m];
      if (isSurface(f)) own[g] += Fareas[f];
    }
  }
  MPI_Allreduce(own, ChainGroupArea, MaxDischargeGroups, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);

  // The water surface: the top faces of the columns, the column each
  // process shares with the one before it left to that one.
  double surface = 0;
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0 && isSurface(Csurft[c])) surface += Fareas[Csurft[c]];
  if (MpiRank > 0)
    for (int n = 0; n < std::min(NoUpstreamCells, MaxInterfaceCells); ++n) {
      const int c = UpstreamCells[n];
      if (isCell(c) && Ccellt[c] == 0 && isSurface(Csurft[c])) surface -= Fareas[Csurft[c]];
    }
  MPI_Allreduce(&surface, &ChainWaterSurfaceArea, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);

  // The whole grid's first cell is the first process's cell 1.
  ChainFirstCellWallDistance = NoCells >= 1 ? Ckdist[1] : 0.0;
  MPI_Bcast(&ChainFirstCellWallDistance, 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
}

static_assert(sizeof ChainGroupArea / sizeof ChainGroupArea[0] == MaxDischargeGroups);

constexpr int kTagCornerLevels = 52;
constexpr int kTagNeighbourIdist = 53;

// What the cells at the joins need of the cells beyond them: the half-width
// along i of the neighbour's cells one line inside its interface line,
// entry by entry (the values of the flow come with each equation's
// exchange), and each cell's entry in the interface lists.
void describeJoins() {
  static double sendUp[MaxInterfaceCells], sendDown[MaxInterfaceCells];
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = up != MPI_PROC_NULL ? std::clamp(NoUpstreamCells, 0, MaxInterfaceCells) : 0;
  const int nDown = down != MPI_PROC_NULL ? std::clamp(NoDownstreamCells, 0, MaxInterfaceCells) : 0;
  for (int k = 0; k < nDown; ++k) {
    const int c = DownstreamCells[k];
    sendDown[k] = isCell(c) && isCell(Ccellw[c]) ? Cidist[Ccellw[c]] : 0.0;
  }
  for (int k = 0; k < nUp; ++k) {
    const int c = UpstreamCells[k];
    sendUp[k] = isCell(c) && isCell(Ccelle[c]) ? Cidist[Ccelle[c]] : 0.0;
  }
  std::fill_n(UpstreamNeighbourIdist, MaxInterfaceCells, 0.0);
  std::fill_n(DownstreamNeighbourIdist, MaxInterfaceCells, 0.0);
  if (chainExchange(sendDown, nDown, down, UpstreamNeighbourIdist, MaxInterfaceCells, up, kTagNeighbourIdist,
                    MPI_DOUBLE) < 0 ||
      chainExchange(sendUp, nUp, up, DownstreamNeighbourIdist, MaxInterfaceCells, down, kTagNeighbourIdist,
                    MPI_DOUBLE) < 0)
    stopRun(-1, "Error in metric: a neighbouring process sent more than %d interface cells\n", MaxInterfaceCells);
  UpstreamEntry.assign(static_cast<std::size_t>(NoCells) + 1, -1);
  DownstreamEntry.assign(static_cast<std::size_t>(NoCells) + 1, -1);
  for (int k = 0; k < nUp; ++k)
    if (isCell(UpstreamCells[k])) UpstreamEntry[UpstreamCells[k]] = k;
  for (int k = 0; k < nDown; ++k)
    if (isCell(DownstreamCells[k])) DownstreamEntry[DownstreamCells[k]] = k;
}

// The levels of the grid points of one corner line of a column, rising, each
// point once (a line with fewer points than the level table repeats its top).
std::vector<double> linePoints(int line, int j) {
  std::vector<double> z;
  for (int k = 1; k <= GSets.NoGridK; ++k) {
    const double v = level(line, j, k);
    if (z.empty() || v > z.back() + 1e-9) z.push_back(v);
  }
  return z;
}

// The corner lines i - 1 and i of column line i of block 1, j by j: for
// each line its point count, then its levels.
std::vector<double> cornerLines(int i) {
  const Block& b = Blocks[1];
  std::vector<double> v;
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    for (int line = i - 1; line <= i; ++line) {
      const std::vector<double> z = linePoints(line, j);
      v.push_back(static_cast<double>(z.size()));
      v.insert(v.end(), z.begin(), z.end());
    }
  return v;
}

std::string levelsText(const double* z, int n) {
  std::string text;
  char one[32];
  for (int k = 0; k < n; ++k) {
    std::snprintf(one, sizeof one, "%s%.3f", k ? "/" : "", z[k]);
    text += one;
  }
  return text;
}

// The cells of the column two blocks share are built on its corner lines:
// where the blocks give a corner line other points, the same cells differ in
// their faces and volumes on the two sides, and the exchanges pair cells
// that are not the same. Each process sends the corner lines of its first
// column upstream; the upstream process compares them with those of its last
// column and stops the chain at the first line whose points differ by more
// than a thousandth of its height.
void compareSharedCornerLines() {
  const bool hasDownstream = MpiRank < NoProcesses - 1;
  int sizes[2] = {GSets.NoGridJ, GSets.NoGridK}, largest[2] = {0, 0};
  MPI_Allreduce(sizes, largest, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  const std::vector<double> mine = NoBlocks >= 1 ? cornerLines(Blocks[1].iFirst) : std::vector<double>();
  std::vector<double> theirs(static_cast<std::size_t>(2 * (largest[0] + 2) * (largest[1] + 2)), 0.0);
  const int got = chainExchange(mine.data(), static_cast<int>(mine.size()), upstreamRank(), theirs.data(),
                                static_cast<int>(theirs.size()), downstreamRank(), kTagCornerLevels, MPI_DOUBLE);
  if (!hasDownstream || NoBlocks < 1) return;
  if (got < 0) stopRun(-1, "Error in metric: process %d sent more corner levels than its grid holds\n", MpiRank + 2);
  const std::vector<double> own = cornerLines(Blocks[1].iLast);
  const Block& b = Blocks[1];
  std::size_t a = 0, t = 0;
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    for (int side = 0; side < 2; ++side) {
      if (a >= own.size() || t >= static_cast<std::size_t>(got)) return;
      const int nOwn = static_cast<int>(own[a]), nTheirs = static_cast<int>(theirs[t]);
      if (t + 1 + nTheirs > static_cast<std::size_t>(got)) return;
      const double* zOwn = &own[a + 1];
      const double* zTheirs = &theirs[t + 1];
      const double height = nOwn > 0 ? zOwn[nOwn - 1] - zOwn[0] : 0;
      bool same = nOwn == nTheirs;
      for (int k = 0; same && k < nOwn; ++k) same = std::fabs(zOwn[k] - zTheirs[k]) <= 1e-3 * height + 1e-9;
      if (!same)
        stopRun(-1,
                "Error: the column that blocks %d and %d of the chain share is built on other grid points in the "
                "two blocks: its %s corner line at j = %d has %d points in block %d (levels %s m) and %d in block %d "
                "(levels %s m), so its cells differ in faces and volumes on the two sides and the exchanges would "
                "pair cells that are not the same. Give every process F 209 with the greatest depth of the whole "
                "grid, or cut the chain where the bed does not change the point counts\n",
                MpiRank + 1, MpiRank + 2, side == 0 ? "upstream" : "downstream", j, nOwn, MpiRank + 1,
                levelsText(zOwn, nOwn).c_str(), nTheirs, MpiRank + 2, levelsText(zTheirs, nTheirs).c_str());
      a += 1 + static_cast<std::size_t>(nOwn);
      t += 1 + static_cast<std::size_t>(nTheirs);
    }
}

}  // namespace

double chainGreatestDepth(double own) {
  double greatest = own;
  MPI_Allreduce(&own, &greatest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return greatest;
}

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

  if (MpiBlock >= 1 && NoProcesses > 1) placeInChain();

  if (FSets.DebugLetter == 'D')
    logWrite("In metric: MPI cell numbers: upstream: %d %d, downstream %d %d\n", fromUpstream, NoUpstreamCells,
             fromDownstream, NoDownstreamCells);
  if (hasUpstream && fromUpstream != NoUpstreamCells) {
    logWrite("Error in metric: upstream boundary cells: %d %d\n", fromUpstream, NoUpstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iFirst);
    refuseUnequalJoin(MpiRank, fromUpstream, MpiRank + 1, NoUpstreamCells);
  }
  if (hasDownstream && fromDownstream != NoDownstreamCells) {
    logWrite("Error in metric: downstream boundary cells: %d %d\n", fromDownstream, NoDownstreamCells);
    if (NoBlocks >= 1) reportLine(Blocks[1].iLast);
    refuseUnequalJoin(MpiRank + 1, NoDownstreamCells, MpiRank + 2, fromDownstream);
  }
  if (MpiBlock >= 1 && NoProcesses > 1) {
    compareSharedCornerLines();
    describeJoins();
  } else {
    UpstreamEntry.clear();
    DownstreamEntry.clear();
  }
}

}  // namespace quelm
