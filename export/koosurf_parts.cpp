// Task letter A: block 1 of the structured grid cut along i into one
// koosurf part per process ("koosurf.mpiN"), for setting up a block-mode run
// from one grid. Neighbouring parts share two grid lines.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "export/export.h"
#include "grid/grid.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

// The cuts d[0..parts] in divisionMPI: d[p] is the last i line of part p,
// which starts at d[p - 1] - 1. Without G 27 the block is cut into equal
// parts; d[0] is 2 and d[parts] the block's last line whatever G 27 said.
void setKoosurfCuts(const Block& b, int parts) {
  if (divisionMPI[1] == kNoMpiDivision) {
    const int q = (b.iLast - b.iFirst) / parts;
    for (int e = 1; e < parts; ++e) divisionMPI[e] = e * q + 1;
  }
  divisionMPI[0] = 2;
  divisionMPI[parts] = b.iLast;
}

// A cut outside the block's i lines would make a part read grid lines that
// are not the block's (beyond the arrays with a G 27 value past the grid).
bool koosurfCutsFit(const Block& b, int parts) {
  for (int p = 1; p < parts; ++p)
    if (divisionMPI[p] < b.iFirst || divisionMPI[p] > b.iLast || divisionMPI[p] < divisionMPI[p - 1]) {
      logWrite("Error in letter A: cut %d of block 1 is i line %d; the cuts must rise within its i lines %d to %d\n", p,
               divisionMPI[p], b.iFirst, b.iLast);
      return false;
    }
  return true;
}

}  // namespace

void writeKoosurfMpi() {
  if (MpiBlock == 0) stopRun(-1, "Error: letter A writes one koosurf part per process and needs MPI block mode (F 308)\n");
  if (NoBlocks < 1) stopRun(-1, "Error: letter A needs a grid: there is no block 1 to cut into koosurf parts\n");
  if (MpiBlock >= DivisionMPISize)
    stopRun(-1, "Error: letter A can cut block 1 into at most %d koosurf parts\n", DivisionMPISize - 1);
  // Every process would write parts 1..its own block number under the same
  // names; the last process of the chain writes them all.
  if (NoProcesses > 1 && MpiBlock != NoProcesses) {
    logWrite("Letter A: the koosurf parts are written by process %d, the last of the chain\n", NoProcesses);
    return;
  }
  const int parts = MpiBlock;
  const Block& b = Blocks[1];
  setKoosurfCuts(b, parts);
  if (!koosurfCutsFit(b, parts)) stopRun(-1);
  for (int p = 1; p <= parts; ++p) {
    char name[40];
    std::snprintf(name, sizeof name, "koosurf.mpi%d", p);
    std::FILE* f = openReplacementOrStop(name);
    const int first = divisionMPI[p - 1] - 1;
    for (int i = first; i <= divisionMPI[p]; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) writeKoosurfRow(f, i - first + 1, i, j);
    commitReplacementOrStop(f);
  }
}

}  // namespace quelm
