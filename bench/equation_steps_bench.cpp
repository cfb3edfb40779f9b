// Times one inner iteration of the solver variants' equation steps
// (momentum, pressure correction, k and epsilon) on the channel case in the
// working directory (made by bench/equation-steps-bench.sh), in 1 and in 4
// thread parts, and prints the seconds of each step and the speed-up.
#include <mpi.h>
#include <omp.h>

#include <cstdio>

#include "control/control.h"
#include "coupling/coupling.h"
#include "engined2/driver.h"
#include "flow/flow.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow_parts.h"
#include "flow/variants/variants.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace {

using namespace quelm;

struct StepSeconds {
  double momentum = 0, pressure = 0, turbulence = 0;
  double total() const { return momentum + pressure + turbulence; }
};

// The mean seconds per step over `repeats` inner iterations in `parts` parts
// on as many threads, after one untimed iteration.
StepSeconds timeSteps(int parts, int repeats) {
  test::FSets.NoThreads = parts;
  omp_set_num_threads(parts);
  setPartSizes();
  StepSeconds s;
  for (int r = 0; r <= repeats; ++r) {
    const double t0 = omp_get_wtime();
    solveMomentum(1);
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
    const double t1 = omp_get_wtime();
    solvePressureCorrection(1);
    const double t2 = omp_get_wtime();
    solveTurbulence(5);
    solveTurbulence(6);
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
    const double t3 = omp_get_wtime();
    if (r == 0) continue;
    s.momentum += (t1 - t0) / repeats;
    s.pressure += (t2 - t1) / repeats;
    s.turbulence += (t3 - t2) / repeats;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  quelm::connectFlowToSubsystems();
  prepareProcess();
  kread();
  allocateUnstructuredArrays();
  runTaskLetters();  // U: the grid
  metric();
  updateGridIndexes();
  setResidualNorms();
  setComputationRange();
  computeFluxes(FirstSurface, LastSurface);
  FlowFieldReady = 1;
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  const int repeats = 5;
  const StepSeconds one = timeSteps(1, repeats), four = timeSteps(4, repeats);
  std::printf("cells %d, seconds per step (1 part / 4 parts / speed-up)\n", NoCells);
  auto line = [](const char* name, double a, double b) {
    std::printf("%-20s %9.5f %9.5f %6.2f\n", name, a, b, b > 0 ? a / b : 0.0);
  };
  line("momentum", one.momentum, four.momentum);
  line("pressure correction", one.pressure, four.pressure);
  line("k and epsilon", one.turbulence, four.turbulence);
  line("inner iteration", one.total(), four.total());
  MPI_Finalize();
  return 0;
}
