// Neighbouring processes of a chain share one water column: the last column
// of block 1 of process r is the first column of block 1 of process r + 1.
// When each reads its own grid file, both files must place that column at the
// same points; otherwise each process computes against a neighbour that lies
// somewhere else, without a word.
#pragma once

#include <string>
#include <vector>

namespace quelm {

// One grid line crossing of the shared column: plan position, bed and water
// level.
struct JointPoint {
  double x, y, bed, water;
};

// Where two descriptions of the shared column part most.
struct JointGap {
  enum Kind { None, Count, Position, Bed, Water } kind = None;
  int index = -1;      // the crossing where the gap is largest (of the first kind found)
  double gap = 0;      // its size (m)
  double tolerance = 0;
};

// The tolerance for the crossings of `points` (the two grid lines of the
// shared column, crossing by crossing): a thousandth of the shortest
// horizontal distance between neighbouring crossings, at least 1e-5 m.
double jointTolerance(const std::vector<JointPoint>& points);

// Compares the shared column as this process holds it (`own`) with the
// neighbour's (`theirs`), crossing by crossing: first the count, then the
// plan positions, then the bed levels, then the water levels. The first kind
// that differs by more than `tolerance` is reported with its largest gap.
JointGap compareJoint(const std::vector<JointPoint>& own, const std::vector<JointPoint>& theirs, double tolerance);

// The fewest columns a block of a chain needs along i: its first column is
// shared with the previous block and its last with the next. With one column
// a block between two joins would hold the same cells as both shared
// columns, and a block at an end nothing beside its shared column; either
// answers wrong. A block with a neighbour needs 2, one without 1.
int leastChainColumns(bool upstreamNeighbour, bool downstreamNeighbour);

// In MPI block mode with several processes: whether every process found its
// restart file `name` (`found`, with errno of the failed open otherwise) for
// letter `letter`. Collective: every process calls it at the same point. A
// process without its file, where another process has its own, ends the
// chain with -3 before anything is computed, naming itself and the file: the
// blocks would start from different states. Where no process has one, each
// goes on as a single run would.
void requireRestartOnEveryBlock(const char* name, bool found, int error, char letter);

// In MPI block mode with several processes: exchanges the shared columns of
// block 1 with both neighbours and ends the chain (status -1, the block
// numbers and the gap in the log) when they do not meet.
void checkChainJoints();

}  // namespace quelm
