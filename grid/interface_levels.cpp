// The levels of the interface grid lines of block 1 passed along the process
// chain. The last column of a process and the first column of the next are
// the same column: each process sends the inner line of that column that it
// owns and takes the other line from its neighbour.
#include <vector>

#include "common/mpi_chain.h"
#include "common/stop.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kMaxLineLevels = 1000;  // levels of one interface line per message

}  // namespace

void exchangeInterfaceLevels(int level, int upstreamTag, int downstreamTag, const char* what) {
  if (NoProcesses <= 1) return;
  const Block& b1 = Blocks[1];
  const int j0 = b1.jFirst - 1;
  const int n = b1.jLast - b1.jFirst + 2;
  if (n > kMaxLineLevels || n < 1)
    stopRun(-1, "Error in %s: block 1 has %d grid points on a line, at most %d can be exchanged\n", what, n,
            kMaxLineLevels);
  std::vector<double> send(n), received(kMaxLineLevels);
  const auto lineOut = [&](int i) {
    for (int k = 0; k < n; ++k) send[k] = GridZ[i][j0 + k][level];
  };
  const auto lineIn = [&](int i, int got, int from) {
    if (from == MPI_PROC_NULL || mpiFinished()) return;
    if (got < 0)
      stopRun(-1, "Error in %s: process %d sent more than %d levels of an interface line\n", what, from + 1,
              kMaxLineLevels);
    if (got != n)
      stopRun(-1, "Error in %s: process %d sent %d levels of an interface line, %d expected\n", what, from + 1, got,
              n);
    for (int k = 0; k < n; ++k) GridZ[i][j0 + k][level] = received[k];
  };
  // First inner line to the previous process, last line from the next one.
  lineOut(b1.iFirst);
  int got = chainExchange(send.data(), n, upstreamRank(), received.data(), kMaxLineLevels, downstreamRank(),
                          upstreamTag, MPI_DOUBLE);
  lineIn(b1.iLast, got, downstreamRank());
  // Last inner line to the next process, first line from the previous one.
  lineOut(b1.iLast - 1);
  got = chainExchange(send.data(), n, downstreamRank(), received.data(), kMaxLineLevels, upstreamRank(),
                      downstreamTag, MPI_DOUBLE);
  lineIn(b1.iFirst - 1, got, upstreamRank());
}

}  // namespace quelm
