/*
 * Cuts the current ranges by integer division: 10 cells in 4 parts give size 2.
 */
#include "flow/flow_parts.h"

namespace quelm {

void setPartSizes() {
  if (FSets.NoThreads <= 0) return;
  CellPartSize = (LastCell - FirstCell + 1) / FSets.NoThreads;
  SurfacePartSize = (LastSurface - FirstSurface + 1) / FSets.NoThreads;
  FlowPartBalance.rebalance(FSets.NoThreads);
}

}  // namespace quelm
