/*
 * Brings the processes of a chain test into one shared directory and gives each its own box,
 * shifted along x by its rank. startChainTest has to run first, because buildChainBlock places the
 * box and picks its checks from MpiRank and NoProcesses.
 */
#include "support/chain_start.h"

#include <mpi.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/log.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/records.h"
#include "support/box_grid.h"
#include "coupling/coupling.h"
#include "model/state.h"

namespace quelm::test {

std::string startChainTest(int& argc, char**& argv, const char* name, const char* defaultMode) {
  MPI_Init(&argc, &argv);
  connectFlowToSubsystems();
  MPI_Comm_rank(MPI_COMM_WORLD, &MpiRank);
  MPI_Comm_size(MPI_COMM_WORLD, &NoProcesses);
  const std::string mode = argc > 1 ? argv[1] : defaultMode;
  const std::filesystem::path dir = std::filesystem::current_path() / (std::string(name) + "-" + mode);
  if (MpiRank == 0) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
  }
  // Holds the other processes until process 0 has made the directory; without it they could enter
  // one that is about to be removed.
  MPI_Barrier(MPI_COMM_WORLD);
  if (chdir(dir.c_str()) != 0) MPI_Abort(MPI_COMM_WORLD, 2);
  startProcessLog();
  return mode;
}

bool buildChainBlock(int columnsJ, int cellsK, double blockLength) {
  allocateSmallModel({.gridI = 8, .gridJ = columnsJ + 4, .gridK = cellsK + 2, .maxCells = 4000, .maxSurfaces = 16000,
                      .maxPoints = 8000});
  if (!buildBox(BoxBlock{.nI = 3, .nJ = columnsJ, .nK = cellsK, .x0 = blockLength * MpiRank}))
    MPI_Abort(MPI_COMM_WORLD, 3);
  metric();
  FirstCell = 1, LastCell = NoCells;
  FirstSurface = 1, LastSurface = NoSurface;
  const int line = columnsJ * cellsK;
  // The ends of the chain have one neighbour, so their open side is not checked, and a single
  // process returns true.
  const bool upstream = MpiRank > 0, downstream = MpiRank < NoProcesses - 1;
  return !(upstream && NoUpstreamCells != line) && !(downstream && NoDownstreamCells != line);
}

}  // namespace quelm::test
