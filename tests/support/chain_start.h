// The start shared by the test programs that run on a chain of MPI
// processes.
#pragma once

#include <string>

namespace quelm::test {

// Starts MPI and sets MpiRank and NoProcesses; takes the mode from the first
// argument (`defaultMode` when none is given); makes "<name>-<mode>" in the
// current directory empty (process 0) and moves every process into it, as
// the processes of a run share one directory; creates the process log.
// Returns the mode.
std::string startChainTest(int& argc, char**& argv, const char* name, const char* defaultMode);

// This process's block of a chain of boxes on a fresh model: 3 columns along
// x by `columnsJ` across, of `cellsK` cells, beginning at x = blockLength x
// the process's rank, with its metric and the whole grid as the range (MPI
// abort when the box cannot be built). Returns whether the join lists hold
// the cells of the join lines.
bool buildChainBlock(int columnsJ, int cellsK, double blockLength);

}  // namespace quelm::test
