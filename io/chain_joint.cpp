/*
 * Checks that the blocks of an MPI chain, one per process, fit together before anything is
 * computed. Each process sends the last column of its block 1 downstream and the first upstream,
 * then compares what it receives with its own column at that join. Points travel as flat arrays of
 * doubles, and the order in which they are gathered must be the same on both sides. A separate
 * check makes sure that the processes agree on having a restart file. A failed check stops the
 * run.
 */
#include "io/chain_joint.h"

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/mpi_chain.h"
#include "common/process.h"
#include "common/stop.h"
#include "model/records.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Each direction has its own tag, so that a last column cannot be taken for a first one.
constexpr int kTagJointDownstream = 56;  // last column, to the next process
constexpr int kTagJointUpstream = 57;    // first column, to the previous process
// Must agree with the fields that flatten writes and unflatten reads, and it sizes the receive
// buffer.
constexpr int kValuesPerPoint = 4;

double horizontal(const JointPoint& a, const JointPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The crossings of grid lines i - 1 and i of block 1, j by j (both lines at
// each j).
std::vector<JointPoint> columnLine(int i) {
  const Block& b = Blocks[1];
  std::vector<JointPoint> points;
  // Point m lies at j = jFirst - 1 + m / 2, on line i - 1 for even m and on line i for odd m.
  // reportGap and jointTolerance rely on this order.
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    for (int line = i - 1; line <= i; ++line)
      points.push_back({GridX[line][j], GridY[line][j], GridZ[line][j][1], GridZ[line][j][GSets.NoGridK]});
  return points;
}

std::vector<double> flatten(const std::vector<JointPoint>& points) {
  std::vector<double> v;
  for (const JointPoint& p : points) v.insert(v.end(), {p.x, p.y, p.bed, p.water});
  return v;
}

std::vector<JointPoint> unflatten(const std::vector<double>& v, int count) {
  std::vector<JointPoint> points;
  // Reads up to the count received, not the vector's size, as the buffer is larger than a message.
  for (int m = 0; m + kValuesPerPoint <= count; m += kValuesPerPoint)
    points.push_back({v[m], v[m + 1], v[m + 2], v[m + 3]});
  return points;
}

const char* kindText(JointGap::Kind kind) {
  switch (kind) {
    case JointGap::Position: return "plan positions";
    case JointGap::Bed: return "bed levels";
    case JointGap::Water: return "water levels";
    default: return "grid points";
  }
}

// `upstreamBlock` and `downstreamBlock` are the block numbers of the two
// processes; `own` is this process's side.
void reportGap(const JointGap& gap, int upstreamBlock, int downstreamBlock, const std::vector<JointPoint>& own,
               const std::vector<JointPoint>& theirs) {
  if (gap.kind == JointGap::None) return;
  // Handled first because a count mismatch has no point index to look up.
  if (gap.kind == JointGap::Count)
    stopRun(-1,
            "Error: blocks %d and %d of the chain do not meet: their shared column has %zu grid line crossings "
            "here and %zu on the neighbour; both need the same j range in block 1\n",
            upstreamBlock, downstreamBlock, own.size(), theirs.size());
  const Block& b = Blocks[1];
  // Two points share each j: with jFirst 2, index 5 gives 2 - 1 + 2 = 3.
  const int j = b.jFirst - 1 + gap.index / 2;
  const JointPoint& a = own[gap.index];
  const JointPoint& t = theirs[gap.index];
  stopRun(-1,
          "Error: blocks %d and %d of the chain do not meet: the %s of their shared column differ by %.3f m at "
          "grid line j = %d (here x %.3f y %.3f bed %.3f water %.3f, on the neighbour x %.3f y %.3f bed %.3f water "
          "%.3f; at most %.3g m allowed). The last column of a block must be the first column of the next\n",
          upstreamBlock, downstreamBlock, kindText(gap.kind), gap.gap, j, a.x, a.y, a.bed, a.water, t.x, t.y, t.bed,
          t.water, gap.tolerance);
}

// A block whose shared columns leave it no column of its own computes its
// shared cells from both sides at once and answers wrong without a word: it
// is refused before anything is computed.
void refuseShortBlock(int columns, bool up, bool down) {
  const int least = leastChainColumns(up, down);
  if (columns >= least) return;
  const char* joins = up && down ? "each of its joins" : "its join";
  stopRun(-1,
          "Error: block %d of the chain is %d column%s long (columns i = %d to %d of 'unstruc.mpi%d'), too short: "
          "the column at each join is shared with the neighbouring block, and a block needs at least %d columns so "
          "that %s has a column of the block beside it. Join the block to a neighbour or give it more columns\n",
          MpiRank + 1, columns, columns == 1 ? "" : "s", Blocks[1].iFirst, Blocks[1].iLast, MpiRank + 1, least, joins);
}

}  // namespace

// The tolerance is a thousandth of the shortest grid spacing in the column, at least 1e-5 m. A
// shortest spacing of 2 m gives 0.002; one of 0.005 m would give 5e-6 and is raised to 1e-5.
double jointTolerance(const std::vector<JointPoint>& points) {
  double shortest = HUGE_VAL;
  // Neighbours across the column (the two lines at one j) and along it.
  for (size_t m = 0; m + 1 < points.size(); m += 2) shortest = std::min(shortest, horizontal(points[m], points[m + 1]));
  // Two places on in the list is the same grid line at the next j.
  for (size_t m = 0; m + 2 < points.size(); ++m) shortest = std::min(shortest, horizontal(points[m], points[m + 2]));
  // With fewer than two points nothing was measured and the infinite start value remains; 0 then
  // leads to the lower bound.
  if (!std::isfinite(shortest)) shortest = 0;
  return std::max(1e-3 * shortest, 1e-5);
}

// Returns the largest gap of the first kind that fails, and a gap equal to the tolerance passes.
// Positions come before levels, since levels are only comparable at the same place: a column 0.5 m
// off in plan is reported as such even if its bed is 2 m off.
JointGap compareJoint(const std::vector<JointPoint>& own, const std::vector<JointPoint>& theirs, double tolerance) {
  JointGap result;
  result.tolerance = tolerance;
  if (own.size() != theirs.size()) {
    result.kind = JointGap::Count;
    return result;
  }
  for (JointGap::Kind kind : {JointGap::Position, JointGap::Bed, JointGap::Water}) {
    for (size_t m = 0; m < own.size(); ++m) {
      const double gap = kind == JointGap::Position ? horizontal(own[m], theirs[m])
                         : kind == JointGap::Bed    ? std::fabs(own[m].bed - theirs[m].bed)
                                                    : std::fabs(own[m].water - theirs[m].water);
      // A value that is not a number never meets.
      if ((gap > tolerance || std::isnan(gap)) && (result.kind == JointGap::None || gap > result.gap || std::isnan(gap))) {
        // Once a NaN gap is stored, no finite gap replaces it, because a comparison with NaN is
        // false.
        result.kind = kind;
        result.index = static_cast<int>(m);
        result.gap = gap;
      }
    }
    if (result.kind != JointGap::None) return result;
  }
  return result;
}

// A shared column plus one more, whether the block has one join or two; a block without neighbours
// may be a single column.
int leastChainColumns(bool upstreamNeighbour, bool downstreamNeighbour) {
  return upstreamNeighbour || downstreamNeighbour ? 2 : 1;
}

// Has to be called by every process of the chain, with or without the file, since the sum below
// waits for all of them.
void requireRestartOnEveryBlock(const char* name, bool found, int error, char letter) {
  if (MpiBlock < 1 || NoProcesses <= 1) return;
  int counts[1] = {found ? 1 : 0};
  MPI_Allreduce(MPI_IN_PLACE, counts, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  // A process that has the file goes on, and so do all when none has it. With files on two of
  // three processes, the third sees a sum of 2 and stops the run.
  if (found || counts[0] == 0) return;
  stopRun(-3,
          "Error: process %d of %d has no '%s' file to start from (%s), where %d other process%s of the chain read "
          "theirs (letter %c): the blocks would start from different states. Give every process its file, or leave "
          "letter %c out\n",
          MpiRank + 1, NoProcesses, name, std::strerror(error), counts[0], counts[0] == 1 ? "" : "es", letter, letter);
}

void checkChainJoints() {
  if (NoProcesses <= 1 || NoBlocks < 1) return;
  const Block& b = Blocks[1];
  refuseShortBlock(b.iLast - b.iFirst + 1, upstreamRank() != MPI_PROC_NULL, downstreamRank() != MPI_PROC_NULL);
  const std::vector<JointPoint> first = columnLine(b.iFirst), last = columnLine(b.iLast);
  // Room for two lines of NoGridJ + 3 points: with NoGridJ 10 that is 4 * 2 * 13 = 104 doubles.
  const int capacity = kValuesPerPoint * 2 * (GSets.NoGridJ + 3);
  std::vector<double> received(capacity);
  const int up = upstreamRank(), down = downstreamRank();

  // The last column goes to the next process, which compares it with its first.
  std::vector<double> sent = flatten(last);
  // At the end of the chain there is no receiver, so the count sent is 0.
  int got = chainExchange(sent.data(), down != MPI_PROC_NULL ? static_cast<int>(sent.size()) : 0, down,
                          received.data(), capacity, up, kTagJointDownstream, MPI_DOUBLE);
  // A negative result is turned into a list of capacity points, four times what the buffer holds,
  // so that compareJoint finds a count mismatch.
  std::vector<JointPoint> theirsUp = got >= 0 ? unflatten(received, got) : std::vector<JointPoint>(capacity);
  // The first column goes to the previous process, which compares it with its last.
  sent = flatten(first);
  got = chainExchange(sent.data(), up != MPI_PROC_NULL ? static_cast<int>(sent.size()) : 0, up, received.data(),
                      capacity, down, kTagJointUpstream, MPI_DOUBLE);
  std::vector<JointPoint> theirsDown = got >= 0 ? unflatten(received, got) : std::vector<JointPoint>(capacity);

  // Compared only after both exchanges, so a process that stops here has already passed its
  // columns on. Ranks count from 0 and blocks from 1: on rank 2 the upstream join is between
  // blocks 2 and 3.
  if (up != MPI_PROC_NULL)
    reportGap(compareJoint(first, theirsUp, jointTolerance(first)), MpiRank, MpiRank + 1, first, theirsUp);
  if (down != MPI_PROC_NULL)
    reportGap(compareJoint(last, theirsDown, jointTolerance(last)), MpiRank + 1, MpiRank + 2, last, theirsDown);
}

}  // namespace quelm
