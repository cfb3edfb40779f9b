// Values of the interface lines exchanged with the neighbouring processes:
// one value per cell of UpstreamCells or DownstreamCells, in their order.
#pragma once

#include <mpi.h>

#include "common/mpi_chain.h"
#include "common/stop.h"
#include "model/state.h"

namespace quelm {

// Sends `count` values to `dest` and receives the values of `source` into
// `into` (room for MaxInterfaceCells); either rank may be MPI_PROC_NULL.
// Returns the number of values received (0 without a source). A neighbour
// that sends more than fits ends the process with exit code -1, naming
// `routine`.
inline int exchangeLineValues(const char* routine, const double* send, int count, int dest, double* into, int source,
                              int tag) {
  const int got = chainExchange(send, count, dest, into, MaxInterfaceCells, source, tag, MPI_DOUBLE);
  if (got < 0)
    stopRun(-1, "Error in %s: process %d sent more than %d interface values with tag %d\n", routine, source + 1,
            MaxInterfaceCells, tag);
  return got;
}

// The two lines of an interface are the same cells, so the neighbour must
// send exactly `expected` values: any other count would pair the wrong
// cells and ends the run with exit code -1. Checked after all messages of
// an exchange have been passed, so that neither side waits for a message
// that never comes; the first side to stop ends the whole chain.
inline void checkLineCount(const char* routine, int got, int expected, int source, int tag) {
  if (source == MPI_PROC_NULL || got == expected) return;
  stopRun(-1, "Error in %s: process %d sent %d interface values with tag %d, %d expected\n", routine, source + 1, got,
          tag, expected);
}

// The number of entries of an interface list in use towards a neighbour:
// none without one.
inline int interfaceLength(int count, int neighbourRank) {
  if (neighbourRank == MPI_PROC_NULL || count < 0) return 0;
  return count < MaxInterfaceCells ? count : MaxInterfaceCells;
}

}  // namespace quelm
