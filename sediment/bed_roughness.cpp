// Task letter K: the bed roughness of every column of block 1 from the
// surveyed points in its bed cell (their mean distance from the cell's bed
// plane), spread into the columns without points by an averaging solve,
// written as a bedrough file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "io/geodata.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "sediment/sediment.h"
#include "surface/surface.h"

namespace quelm {

namespace {

template <class Body>
void forBlock1Columns(Body body) {
  const Block& b = Blocks[1];
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j)
      if (const int c = columnFirstCell(i, j)) body(i, j, c);
}

// The averaging equation of bottom cell c: its present neighbours weighted
// by the cell's half extent in their direction.
void setAveragingEquation(int c) {
  Cae[c] = Ccelle[c] != 0 ? Cidist[c] : 0;
  Caw[c] = Ccellw[c] != 0 ? Cidist[c] : 0;
  Can[c] = Ccelln[c] != 0 ? Cjdist[c] : 0;
  Cas[c] = Ccells[c] != 0 ? Cjdist[c] : 0;
  Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + 1e-20;
  Csource[c] = 0;
}

// The mean distance of the points inside bed cell c from the plane of its
// bed surface, and how many there are.
double meanPointDistance(int c, int& count) {
  const int s = Csurfb[c];
  const double nx = FvecX[s], ny = FvecY[s], nz = FvecZ[s];
  const double plane = nx * Cxcenter[c] + ny * Cycenter[c] + nz * (Czcenter[c] - Ckdist[c]);
  double sum = 0;
  count = 0;
  for (int m = 0; m < NoGeoPoints; ++m) {
    if (!isPointInBedCell(m, c)) continue;
    ++count;
    sum += std::fabs(nx * GeoX[m] + ny * GeoY[m] + nz * GeoZ[m] - plane);
  }
  return sum / (count + 1e-10);
}

const char* bedroughName() {
  static char name[40];
  if (MpiBlock == 0)
    std::snprintf(name, sizeof name, "bedrough.new");
  else
    std::snprintf(name, sizeof name, "bedrough.mpi%d.new", MpiBlock);
  return name;
}

}  // namespace

int computeBedRoughness() {
  requireGeodataPoints('K', "bed roughness");
  if (NoBlocks < 1) {
    logWrite("Letter K: no grid block: the bed roughness is left as it is\n");
    return 0;
  }
  const Row<double> solved = Cf;
  Cf = viewOf(Croughness);
  // The bottom cells of the other blocks keep their roughness (a cell with
  // Cap 0 is left alone by the solve).
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellb[c] == 0) Cap[c] = 0;
  forBlock1Columns([](int, int, int c) { setAveragingEquation(c); });
  forBlock1Columns([](int, int, int c) {
    int count;
    const double r = meanPointDistance(c, count) * FSets.BedRoughFactor;
    Croughness[c] = r;
    if (count > 0) {
      Cap[c] = 1e20;
      Csource[c] = 1e20 * r;
    }
  });
  solveSurfaceEquation(SurfaceSolveFivePoint);
  Cf = solved;

  const char* name = bedroughName();
  std::FILE* f = openReplacement(name);
  if (!f) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "have not used 'bedrough.new' file ");
    stopRun(-3, "Error, cannot open file '%s' (%s)\n", name, std::strerror(error));
  }
  forBlock1Columns([f](int i, int j, int c) {
    std::fprintf(f, "B %d %d %lf\n", i, j, Croughness[c]);
    GridRoughness[i][j] = Croughness[c];
    if (Broughness.allocated()) Broughness[Cbed[c]] = Croughness[c];
  });
  commitReplacementOrStop(f);
  return 0;
}

}  // namespace quelm
