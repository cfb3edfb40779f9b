// The koosurf file of the last block, the F 94 depth thresholds from the
// largest water column, and the point test of a bed cell's outline.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "grid/grid.h"
#include "io/geodata.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

void writeKoosurfRow(std::FILE* f, int rowI, int i, int j) {
  std::fprintf(f, "%d %d %lf %lf %lf %lf\n", rowI, j, GridX[i][j], GridY[i][j], GridZ[i][j][1], GridZ[i][j][NoGridK]);
}

void writeKoosurf() {
  FILE* f = std::fopen("koosurf", "w");
  if (!f) return;
  if (NoBlocks >= 1 && NoBlocks < MaxBlocks) {
    const Block& b = Blocks[NoBlocks];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) writeKoosurfRow(f, i, i, j);
  }
  std::fclose(f);
}

double edgeSide(double xP, double yP, double xa, double ya, double xb, double yb) {
  return (yP - ya) * (xb - xa) - (yb - ya) * (xP - xa);
}

int isPointInBedCell(int point, int cell) {
  const double x = GeoX[point], y = GeoY[point];
  const int p[4] = {Cpoint1[cell], Cpoint2[cell], Cpoint3[cell], Cpoint4[cell]};
  for (int e = 0; e < 4; ++e) {
    const int a = p[e], b = p[(e + 1) % 4];
    if (!(edgeSide(x, y, Px[a], Py[a], Px[b], Py[b]) > 0)) return 0;
  }
  return 1;
}

void computeF94Parameters() {
  double largest = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i)
      for (int j = k.jFirst; j <= k.jLast; ++j) largest = std::max(largest, m_armap[i][j]);
  }
  OneCellDepth = 0.1 * std::sqrt(largest);
  DryDepth = 0.05 * OneCellDepth;
  if (DebugLetter == 'D') logWrite("Computed F 94 parameters to %lf %lf\n", DryDepth, OneCellDepth);
}

}  // namespace quelm
