// Times the flow solver to convergence on the channel case in the working
// directory (made by bench/channel-bench.sh) and prints cells, outer
// iterations, seconds and seconds per iteration.
#include <mpi.h>
#include <omp.h>

#include <cstdio>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/state.h"

int main(int argc, char** argv) {
  using namespace quelm;
  MPI_Init(&argc, &argv);
  prepareProcess();
  kread();
  allocateUnstructuredArrays();
  const double start = omp_get_wtime();
  runTaskLetters();
  const double seconds = omp_get_wtime() - start;
  std::printf("cells %d  iterations %d  seconds %.2f  seconds per iteration %.5f\n", NoCells, Iter, seconds,
              seconds / (Iter > 0 ? Iter : 1));
  MPI_Finalize();
  return 0;
}
