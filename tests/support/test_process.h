// What the separate test programs share: their start (MPI, the flow's
// hooks into the subsystems above it, the process identity) and the run of
// a case inside the test process.
#pragma once

#include <mpi.h>

#include "control/control.h"
#include "coupling/coupling.h"
#include "engined2/driver.h"
#include "model/model.h"
#include "model/state.h"

namespace quelm::test {

// Starts MPI, connects the flow to the subsystems and sets MpiRank and
// NoProcesses, as the engine's main does.
inline void startTestProcess(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  connectFlowToSubsystems();
  MPI_Comm_rank(MPI_COMM_WORLD, &MpiRank);
  MPI_Comm_size(MPI_COMM_WORLD, &NoProcesses);
}

// Runs the case of the current directory in this process as the engine
// does (the process start, the control file, the arrays, the task letters)
// and leaves its state for the checks; false when a task ended the run
// early (the reason is in the log).
inline bool runCaseHere() {
  prepareProcess();
  kread();
  allocateUnstructuredArrays();
  return runTaskLetters();
}

}  // namespace quelm::test
