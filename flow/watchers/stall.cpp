/*
 * The watch holds one mark, the last residual that counted and its iteration, and each new
 * residual either replaces it or ages it towards the window.
 */
#include "flow/watchers/stall.h"

#include <cmath>

namespace quelm {

StallChange noteResidual(ResidualStall& watch, int iter, double largest, int window, int surfaceUpdates) {
  if (!std::isfinite(largest)) return StallChange::None;
  if (watch.startUpdates < 0) watch.startUpdates = surfaceUpdates;
  const bool surfaceMoved = surfaceUpdates != watch.startUpdates;
  // With the mark at 2, 1.7 counts as a fall (below 1.8); 1.9 leaves the mark, so small falls add
  // up against it.
  const bool fell = watch.markIter > 0 && largest < kStallFall * watch.markLevel;
  const bool restart = !surfaceMoved && !watch.fallen && largest > kStallRestart * watch.markLevel;
  watch.fallen |= fell;
  if (fell || watch.markIter == 0 || restart) {
    const bool wasStalled = watch.stalled;
    watch.markLevel = largest;
    watch.markIter = iter;
    watch.stalled = false;
    return fell && wasStalled ? StallChange::Falling : StallChange::None;
  }
  if (!watch.stalled && iter - watch.markIter >= window) {
    watch.stalled = true;
    return StallChange::Stalled;
  }
  return StallChange::None;
}

}  // namespace quelm
