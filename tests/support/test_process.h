// The start and end shared by the separate test programs: MPI, the flow's
// hooks into the subsystems above it, and the process identity.
#pragma once

#include <mpi.h>

#include "coupling/coupling.h"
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

}  // namespace quelm::test
