// Times the run of the channel case in the working directory (made by
// bench/channel-bench.sh or bench/sediment-bench.sh) and prints cells, outer
// iterations (the flow solver to convergence) or time steps (a sediment
// run), seconds and seconds per iteration or step.
#include <mpi.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/control.h"
#include "coupling/coupling.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/watersolve_state.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "tests/support/cross_sections.h"

namespace {

using namespace quelm;

// The figures the runs are compared by: the pressure gradient (Pa/m) along
// the centre line between a quarter and three quarters of the length, at
// the bed, and the velocity of the top cell on the centre line at three
// quarters of the length.
void printField() {
  double length = 0, width = 0;
  for (int c = 1; c <= NoCells; ++c) {
    length = std::max(length, Cxcenter[c] + Cidist[c]);
    width = std::max(width, Cycenter[c] + Cjdist[c]);
  }
  const std::vector<int> up = test::columnAt(0.25 * length, 0.5 * width), down = test::columnAt(0.75 * length, 0.5 * width);
  if (up.empty() || down.empty()) return;
  const double dx = Cxcenter[down.front()] - Cxcenter[up.front()];
  std::printf("pressure gradient %.4f Pa/m  centre-line surface velocity %.4f m/s\n",
              (Pres[up.front()] - Pres[down.front()]) / dx, U[down.back()]);
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  quelm::connectFlowToSubsystems();
  prepareProcess();
  kread();
  allocateUnstructuredArrays();
  const double start = omp_get_wtime();
  runTaskLetters();
  const double seconds = omp_get_wtime() - start;
  // A sediment run counts time steps, a flow run outer iterations.
  const char* unit = FSets.FlagTSC > 0 ? "step" : "iteration";
  // The outer iterations of all calls of the flow solver: more than Iter
  // in the multi-level solution (F 152), whose Iter counts its cycles.
  std::printf("cells %d  %ss %d  seconds %.2f  seconds per %s %.5f  outer iterations %ld\n", NoCells, unit, Iter,
              seconds, unit, seconds / (Iter > 0 ? Iter : 1), OuterIterCount);
  printField();
  MPI_Finalize();
  return 0;
}
