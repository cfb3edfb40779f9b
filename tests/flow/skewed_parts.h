// The flow's balanced thread parts cut far from equal, as cores that run at
// different speeds make them: a pass whose result must not depend on the
// cuts is checked at these cuts too.
#pragma once

#include "flow/flow_parts.h"

namespace quelm::test {

// Cuts of `parts` parts whose sizes fall from the first part to the last
// (each part's seconds recorded as 1, 3, 5, ... at every rebalance).
inline void skewFlowParts(int parts) {
  FlowPartBalance.rebalance(parts);
  for (int round = 0; round < 6; ++round) {
    for (int p = 0; p < parts; ++p) FlowPartBalance.record(p, 1.0 + 2.0 * p);
    FlowPartBalance.rebalance(parts);
  }
}

// The equal parts again.
inline void equalFlowParts() { FlowPartBalance.rebalance(0); }

}  // namespace quelm::test
