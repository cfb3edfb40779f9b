// What the three bed-change steps (F 255 = 0, 1 and 3) share besides the
// one-column move: the start, and the closing sequence after the bed
// points have moved.
#pragma once

#include "model/records.h"

namespace quelm {

enum class BedChangeStep {
  Spread = 0,   // bedchange
  Ordered = 1,  // bedchangeOrdered
  Points = 3,   // bedchangePoints
};

// Whether the step moves the bed of block b: a 3D block, not skipped, active.
bool movesBed(const Block& b);

// Barea[0] = 0, so that a missing neighbour adds no area; the smoothing of
// Bedmove itself (F 144 = 5) before the moves.
void startBedChange();

// After the moves: smoothing (F 144), seepage failure (F 266, spread step
// only), the copy of nested-block levels (by grid point in the spread step,
// by bed cell in the others), outflow-edge lowering (F 222), sand slide,
// results before the grid update (P 15); every F 99 steps the interface
// bed levels exchanged (tags 60, 61) and the grid regenerated; the change
// of the suspended mass it causes added to SuspVolumeDefect.
void finishBedChange(BedChangeStep step);

}  // namespace quelm
