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

// The factor on the weight of a corner at bed level z, of a column whose
// corners lie within zmin..zmax, under F 205 = 1 to 4: a smaller factor takes
// a larger move, so erosion takes most from the highest corner and
// deposition puts most on the lowest. erosionFactor is 1.0, 0.5, 0.1 or 0
// (F 205 = 1 to 4). Levels closer than the tolerance count as level: the
// factors tend to 1 + erosionFactor at every corner as zmax - zmin falls
// below it, so a nearly level column is shaped as a level one and a
// difference far below the tolerance (a rounding) cannot reshape it. With
// no tolerance the highest (lowest) corner's factor is erosionFactor.
double cornerLevelFactor(double z, double zmin, double zmax, bool erosion, double erosionFactor, double tolerance);

// The share of a column's change that each corner k = 1..4 takes when the
// corner weights were shaped (F 205 = 1 to 7): area[k] is the plan area
// around corner k, shaped[k] its weight after the shaping. The moves keep the
// proportions 1 / shaped[k], scaled so that the four corners place the whole
// change: the shares add up to 4 (a share of 1 each for unshaped weights).
// Corners of no shaped weight (F 205 = 4: the highest for erosion, the
// lowest for deposition, all four on level corners) share the whole change
// equally, the others none.
void cornerSharesOfShapedWeights(const double area[5], const double shaped[5], double share[5]);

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
