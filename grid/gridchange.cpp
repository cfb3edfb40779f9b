// gridchange: the vertical levels of chosen regions of the structured grid
// redistributed by the Z data sets of the control file.
#include <cstdio>

#include "common/log.h"
#include "control/control.h"
#include "grid/grid.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

void gridchange() {
  std::snprintf(StatusText2, sizeof StatusText2, " Gridchange  ");
  logWrite(" In gridchange \n\n");
  readGridchangeDataSets([](const LevelRegion& z) {
    for (int i = z.i1; i <= z.i2; ++i)
      for (int j = z.j1; j <= z.j2; ++j) {
        const double zb = GridZ[i][j][1], zs = GridZ[i][j][GSets.NoGridK];
        for (int k = 1; k <= GSets.NoGridK; ++k) GridZ[i][j][k] = zb + (zs - zb) * z.percent[k] * 0.01;
      }
  });
  logWrite(" End of gridchange \n\n");
  std::snprintf(StatusText, sizeof StatusText, " After gridchange  ");
}

}  // namespace quelm
