#include "common/mpi_chain.h"

#include "common/stop.h"
#include "common/process.h"

namespace quelm {

int upstreamRank() { return MpiRank > 0 ? MpiRank - 1 : MPI_PROC_NULL; }
int downstreamRank() { return MpiRank + 1 < NoProcesses ? MpiRank + 1 : MPI_PROC_NULL; }

bool mpiFinished() {
  int finished = 0;
  MPI_Finalized(&finished);
  return finished != 0;
}

void finishMpi() {
  if (!mpiFinished()) MPI_Finalize();
}

void endFlowAfterError() {
  if (NoProcesses > 1) stopRun(-1, "The run ends after the error report of the flow solution\n");
  finishMpi();
}

int chainExchange(const void* sendBuf, int sendCount, int dest, void* recvBuf, int recvCapacity,
                  int source, int tag, MPI_Datatype type) {
  // A process whose flow computation stopped on an error has finished MPI.
  if (mpiFinished()) return 0;
  MPI_Request sendReq = MPI_REQUEST_NULL;
  if (dest != MPI_PROC_NULL)
    MPI_Isend(sendBuf, sendCount, type, dest, tag, MPI_COMM_WORLD, &sendReq);
  int got = 0;
  if (source != MPI_PROC_NULL) {
    // Probe first so that an oversized message is refused before it lands.
    MPI_Status probe;
    MPI_Probe(source, tag, MPI_COMM_WORLD, &probe);
    int count = 0;
    MPI_Get_count(&probe, type, &count);
    if (count > recvCapacity || count < 0) {
      got = -1;
    } else {
      MPI_Recv(recvBuf, count, type, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      got = count;
    }
  }
  if (got >= 0 && sendReq != MPI_REQUEST_NULL) MPI_Wait(&sendReq, MPI_STATUS_IGNORE);
  return got;
}

}  // namespace quelm
