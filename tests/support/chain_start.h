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

}  // namespace quelm::test
