#include "common/mpi_chain.h"

#include <sched.h>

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

void endFlowAfterError(const std::string& reason) {
  if (NoProcesses > 1) stopRun(-1, "The run ends after the error report of the flow solution\n%s", reason.c_str());
  finishMpi();
}

namespace {

// A process that waits for its neighbour polls. MPICH's blocking calls poll
// without giving the core up (MPIR_CVAR_POLLS_BEFORE_YIELD made no
// difference with its ch4 device here), so with more processes than free
// cores the waiting process takes the core from the one it waits for. These
// waits give the core up between polls; on a core of its own a process only
// pays a system call per poll.
void waitForMessage(int source, int tag, MPI_Status& status) {
  for (int arrived = 0;;) {
    MPI_Iprobe(source, tag, MPI_COMM_WORLD, &arrived, &status);
    if (arrived) return;
    sched_yield();
  }
}

void waitForSend(MPI_Request& request) {
  for (int done = 0;;) {
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done) return;
    sched_yield();
  }
}

}  // namespace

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
    waitForMessage(source, tag, probe);
    int count = 0;
    MPI_Get_count(&probe, type, &count);
    if (count > recvCapacity || count < 0) {
      got = -1;
    } else {
      MPI_Recv(recvBuf, count, type, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      got = count;
    }
  }
  if (got >= 0 && sendReq != MPI_REQUEST_NULL) waitForSend(sendReq);
  return got;
}

}  // namespace quelm
