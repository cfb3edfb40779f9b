// engined2: one process of a run. All input comes from the working directory.
#include <mpi.h>

#include <cstdio>

#include "common/stop.h"
#include "engined2/driver.h"
#include "model/state.h"

int main(int argc, char** argv) {
  using namespace quelm;
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &MpiRank);
  MpiBlock = MpiRank + 1;
  MPI_Comm_size(MPI_COMM_WORLD, &NoProcesses);
  int nameLength = 0;
  MPI_Get_processor_name(ProcessorName, &nameLength);
  prepareProcess();
  runDriver();
  // The line that tells how the process ended is written when it has ended:
  // here after a normal run, by the error stop and letter X otherwise.
  printRunEnd(1);
  return 1;
}
