// The koosurf file of the last block and the F 94 depth thresholds from the
// largest water column.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "grid/grid.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

void writeKoosurf() {
  FILE* f = std::fopen("koosurf", "w");
  if (!f) return;
  if (NoBlocks >= 1 && NoBlocks < MaxBlocks) {
    const Block& b = Blocks[NoBlocks];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i, j, GridX[i][j], GridY[i][j], GridZ[i][j][1], GridZ[i][j][NoGridK]);
  }
  std::fclose(f);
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
