/*
 * Takes a run from the values of the control file to a filled starting grid. The order of the
 * steps matters: a failed allocation ends the process in stopRun, which does not return, so the
 * later steps run only once the structured arrays exist.
 */
#include "control/after_reading.h"

#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "control/control.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "control/values.h"

namespace quelm::control {

void finishControlReading() {
  startRunValues();
  takeLevelsFromBedPoints();
  checkBeforeAllocation();
  if (allocateStructuredArrays() != 0)
    stopRun(-3,
            "Error: could not allocate enough memory for the structured arrays of the G 1 data set of control "
            "(%d x %d grid lines, %d levels); the line above gives the size they ask for\n",
            GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK);
  checkAfterAllocation();
  readBDataSets();
  fillDefaultGrid();
  readSideFiles();
}

// The grid files and the grid generator replace this grid; lines 0 stay 0.
void fillDefaultGrid() {
  const int top = GSets.NoGridK;
  Plane<double> nonErodible = Grid2D[grid2d::nonErodibleLevel];
  for (int i = 1; i <= GSets.NoGridI + 1; ++i) {
    for (int j = 1; j <= GSets.NoGridJ + 1; ++j) {
      GridX[i][j] = i;
      GridY[i][j] = j;
      Row<double> z = GridZ[i][j];
      // Needs at least two levels, as top - 1 is the divisor. With 5 levels and a water level of
      // 2, z[1] to z[5] become 0, 0.5, 1, 1.5 and 2.
      for (int k = 1; k <= top; ++k) z[k] = (k - 1) * WSets.InitWaterLevel / (top - 1);
      z[top + 1] = z[top];  // the previous surface level is the current one
      // z[1] is 0 here, so this level starts at -10 everywhere.
      nonErodible[i][j] = z[1] - 10;
    }
  }
  if (FSets.YieldBlockOption >= 1) {
    Plane<double> slide = Grid2D[grid2d::slideMovement];
    for (int i = 1; i <= GSets.NoGridI + 1; ++i)
      for (int j = 1; j <= GSets.NoGridJ + 1; ++j) slide[i][j] = 0;
  }
}

}  // namespace quelm::control
