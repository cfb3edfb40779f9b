#include "flow/flow_parts.h"

namespace quelm {

void setPartSizes() {
  if (NoThreads <= 0) return;
  CellPartSize = (LastCell - FirstCell + 1) / NoThreads;
  SurfacePartSize = (LastSurface - FirstSurface + 1) / NoThreads;
  FlowPartBalance.rebalance(NoThreads);
}

}  // namespace quelm
