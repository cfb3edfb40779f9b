// Times the run of the channel case in the working directory (made by
// bench/channel-bench.sh or bench/sediment-bench.sh) and prints cells, outer
// iterations (the flow solver to convergence) or time steps (a sediment
// run), seconds and seconds per iteration or step.
#include <mpi.h>
#include <omp.h>

#include <cstdio>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/watersolve_state.h"
#include "model/model.h"
#include "model/params.h"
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
  // A sediment run counts time steps, a flow run outer iterations.
  const char* unit = FlagTSC > 0 ? "step" : "iteration";
  // The outer iterations of all calls of the flow solver: more than Iter
  // in the multi-level solution (F 152), whose Iter counts its cycles.
  std::printf("cells %d  %ss %d  seconds %.2f  seconds per %s %.5f  outer iterations %ld\n", NoCells, unit, Iter,
              seconds, unit, seconds / (Iter > 0 ? Iter : 1), OuterIterCount);
  MPI_Finalize();
  return 0;
}
