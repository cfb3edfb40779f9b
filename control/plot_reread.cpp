// The P 3 data set read again from the open control file during a grid
// change, with the ranges of its data set.
#include <cstdio>

#include "common/stop.h"
#include "control/control.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

void rereadP3(std::FILE* control) {
  int key = 0;
  if (std::fscanf(control, " %d ", &key) != 1 || key != 3) return;
  int values[4] = {P3Int1, PlotJ, PlotLevel, PlotSize};
  if (std::fscanf(control, "%d%d%d%d", &values[0], &values[1], &values[2], &values[3]) != 4 ||
      !plotPositionFits(values[0], values[1], values[2], values[3])) {
    std::fclose(control);
    stopRun(1, "Input error for P 3 in control");
  }
  P3Int1 = values[0], PlotJ = values[1], PlotLevel = values[2], PlotSize = values[3];
}

}  // namespace quelm::control
