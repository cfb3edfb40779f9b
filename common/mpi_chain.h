// Exchanges between neighbouring processes of the chain (rank r with r-1 and
// r+1). Receives are posted before sends, so no exchange depends on the
// message layer buffering a send.
#pragma once

#include <mpi.h>

#include <string>

namespace quelm {

// Sends `sendCount` values to `dest` and receives up to `recvCapacity` values
// from `source`, both with `tag`; either side may be MPI_PROC_NULL. Returns
// the number of values received, or -1 when the sender sent more than
// `recvCapacity` (nothing is written past the buffer). After -1 the send may
// still be in flight, so the caller must end the process with an error.
int chainExchange(const void* sendBuf, int sendCount, int dest, void* recvBuf, int recvCapacity,
                  int source, int tag, MPI_Datatype type);

// Rank of the upstream (r-1) and downstream (r+1) neighbour, or MPI_PROC_NULL.
int upstreamRank();
int downstreamRank();

// Finishes MPI for this process unless it is finished already: a flow
// computation that stops on an error finishes it, and the run driver
// finishes it again at the end of the run.
void finishMpi();

// After the error report of a flow solution that diverged or lost
// continuity. A single process finishes MPI and returns; its driver ends the
// run with -1 once the flow task has returned. A process of a chain of
// several ends the whole chain at once (status -1): its partners would
// otherwise wait for its next message. `reason` (a few lines, may be empty)
// follows the last message, in the log and on the standard error.
void endFlowAfterError(const std::string& reason = {});

// True once MPI has been finished; the process then exchanges nothing.
bool mpiFinished();

}  // namespace quelm
