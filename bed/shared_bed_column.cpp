// The bed of the column that neighbouring processes of a chain share: the
// last column of block 1 of one process is the first column of the next
// one, and each process holds a copy of its bed layers. The downstream
// copy is the one the chain's balance counts, so the upstream copy takes
// it after every bed-layer update; a sand slide passes the column along
// the chain, so that one process at a time moves it.
#include <algorithm>
#include <vector>

#include "bed/bed.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kTagSharedBedLayers = 82;
constexpr int kTagSlideDownstream = 83;
constexpr int kTagSlideUpstream = 84;

// The values of bed cell r a neighbour's copy replaces: Bedmove, the top
// layer, and the thickness, fractions and packing of every layer.
int bedCellValues() {
  const int layers = static_cast<int>(BSedDistrib.size0());
  const int slots = static_cast<int>(BSedDistrib.size1());
  return 2 + layers * slots + (BSolidFraction.allocated() ? layers : 0);
}

void packBedCell(int r, std::vector<double>& out) {
  out.push_back(Bedmove.allocated() ? Bedmove[r] : 0);
  out.push_back(BTopLayer.allocated() ? BTopLayer[r] : 0);
  for (std::size_t l = 0; l < BSedDistrib.size0(); ++l)
    for (std::size_t q = 0; q < BSedDistrib.size1(); ++q) out.push_back(BSedDistrib[l][q][r]);
  if (BSolidFraction.allocated())
    for (std::size_t l = 0; l < BSedDistrib.size0(); ++l) out.push_back(BSolidFraction[l][r]);
}

const double* unpackBedCell(int r, const double* in) {
  if (Bedmove.allocated()) Bedmove[r] = in[0];
  if (BTopLayer.allocated()) BTopLayer[r] = static_cast<int>(in[1]);
  in += 2;
  for (std::size_t l = 0; l < BSedDistrib.size0(); ++l)
    for (std::size_t q = 0; q < BSedDistrib.size1(); ++q) BSedDistrib[l][q][r] = *in++;
  if (BSolidFraction.allocated())
    for (std::size_t l = 0; l < BSedDistrib.size0(); ++l) BSolidFraction[l][r] = *in++;
  return in;
}

// The bed cells of column i of block 1, by j (0 where it has none).
std::vector<int> columnBedCells(int i) {
  const Block& b = Blocks[1];
  std::vector<int> cells;
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    const int r = pointbed[i][j];
    cells.push_back(r >= FirstBedCell && r <= LastBedCell ? r : 0);
  }
  return cells;
}

// Which grid line of the shared column a message carries besides its bed
// cells: none, its upstream line i - 1 or its downstream line i. Each
// process sends only the line it owns: its copy of the other one holds its
// own half-made move until the interface levels are exchanged.
enum class Line { None, Upstream, Downstream };

// The shared column i: the bed levels of the line asked for and their
// movement since the start, then every bed cell's values (a bed cell the
// copy lacks sends zeros).
std::vector<double> packColumn(int i, Line lines) {
  const Block& b = Blocks[1];
  std::vector<double> out;
  if (lines != Line::None)
    for (int line = lines == Line::Upstream ? i - 1 : i, j = b.jFirst - 1; j <= b.jLast; ++j) {
      out.push_back(GridZ[line][j][1]);
      out.push_back(Grid2D[grid2d::bedMovement][line][j]);
    }
  const std::size_t one = static_cast<std::size_t>(bedCellValues());
  for (int r : columnBedCells(i)) {
    if (r > 0)
      packBedCell(r, out);
    else
      out.insert(out.end(), one, 0.0);
  }
  return out;
}

void unpackColumn(int i, Line lines, const std::vector<double>& in) {
  const Block& b = Blocks[1];
  const double* p = in.data();
  if (lines != Line::None)
    for (int line = lines == Line::Upstream ? i - 1 : i, j = b.jFirst - 1; j <= b.jLast; ++j) {
      GridZ[line][j][1] = *p++;
      Grid2D[grid2d::bedMovement][line][j] = *p++;
    }
  for (int r : columnBedCells(i)) {
    if (r > 0)
      p = unpackBedCell(r, p);
    else
      p += bedCellValues();
  }
}

// Sends column `sent` to `dest` and replaces column `kept` by what `source`
// sends, both with `tag`; either rank may be MPI_PROC_NULL.
void passColumn(int sent, int dest, int kept, int source, Line lines, int tag, const char* what) {
  if (NoProcesses <= 1 || NoBlocks < 1 || mpiFinished() || !BSedDistrib.allocated()) return;
  const std::vector<double> out = dest == MPI_PROC_NULL ? std::vector<double>{} : packColumn(sent, lines);
  std::vector<double> in = packColumn(kept, lines);  // sized as the neighbour's message
  const int expected = static_cast<int>(in.size());
  const int got =
      chainExchange(out.data(), static_cast<int>(out.size()), dest, in.data(), expected, source, tag, MPI_DOUBLE);
  if (source == MPI_PROC_NULL || mpiFinished()) return;
  if (got != expected)
    stopRun(-1,
            "Error in %s: process %d sent %d values of the column it shares "
            "with this process, %d expected\n",
            what, source + 1, got, expected);
  unpackColumn(kept, lines, in);
}

}  // namespace

void takeSharedBedColumnFromDownstream() {
  const Block& b = Blocks[1];
  passColumn(b.iFirst, upstreamRank(), b.iLast, downstreamRank(), Line::None, kTagSharedBedLayers, "the bed layers");
}

bool movesSlidePointHere(int line) {
  if (NoProcesses <= 1) return true;
  const bool beyondLast = downstreamRank() != MPI_PROC_NULL && line == Blocks[1].iLast;
  const bool beyondFirst = upstreamRank() != MPI_PROC_NULL && line == Blocks[1].iFirst - 1;
  return !beyondLast && !beyondFirst;
}

void slideAlongChain(void (*pass)()) {
  if (NoProcesses <= 1) {
    pass();
    return;
  }
  const Block& b = Blocks[1];
  // The upstream process has moved the shared column: its levels and
  // layers are this process's start.
  passColumn(b.iLast, MPI_PROC_NULL, b.iFirst, upstreamRank(), Line::Upstream, kTagSlideDownstream, "the sand slide");
  pass();
  passColumn(b.iLast, downstreamRank(), b.iFirst, MPI_PROC_NULL, Line::Upstream, kTagSlideDownstream, "the sand slide");
  // The downstream process's columns move the shared column's downstream
  // line and layers too: its copy comes back.
  passColumn(b.iFirst, MPI_PROC_NULL, b.iLast, downstreamRank(), Line::Downstream, kTagSlideUpstream, "the sand slide");
  passColumn(b.iFirst, upstreamRank(), b.iLast, MPI_PROC_NULL, Line::Downstream, kTagSlideUpstream, "the sand slide");
}

}  // namespace quelm
