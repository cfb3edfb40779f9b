// Two processes of a chain run the cell geometry on their own block 1 and
// exchange the interface counts. Run as
//   mpiexec -n 2 metric_chain equal|unequal|corners
// With "unequal" the second process's block has one more level, so each
// side's interface line has a different number of cells: both processes
// stop the chain (-1), their logs checked by the test's command. With
// "corners" the cells agree but the second process raises one inner point
// of the shared column's upstream corner line by 0.1 m: the first process
// stops the chain (-1). With "equal" each process checks its own log for no
// mismatch.
#include <mpi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/chain_start.h"

using namespace quelm;

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool check(bool ok, const std::string& what, const std::string& log) {
  if (!ok) std::fprintf(stderr, "process %d: %s\nlog:\n%s\n", MpiRank + 1, what.c_str(), log.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "metric-chain", "equal");
  const bool unequal = mode == "unequal";

  // Level NoGridK is the water surface: the top of the block.
  const int levels = (unequal && MpiRank == 1) ? 3 : 2;
  test::allocateSmallModel({.gridK = levels + 1});
  MpiBlock = MpiRank + 1;
  if (!test::buildBox(test::BoxBlock{.nI = 3, .nJ = 2, .nK = levels, .x0 = 2.0 * MpiRank}))
    MPI_Abort(MPI_COMM_WORLD, 3);
  if (mode == "corners" && MpiRank == 1) GridZ[Blocks[1].iFirst - 1][Blocks[1].jFirst][2] += 0.1;
  metric();

  const std::string log = readFile(LogFileName);
  bool ok = true;
  if (!unequal && mode != "corners")
    ok &= check(log.find("Error in metric") == std::string::npos, "a mismatch was reported", log);
  else
    ok &= check(false, "the chain went on after the mismatch", log);
  MPI_Finalize();
  return ok ? 0 : 1;
}
