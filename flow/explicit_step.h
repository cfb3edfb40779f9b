// The time-step limit of the surface methods that move the levels
// explicitly from the flow of one time step (F 36 = 11 to 17 and 50): a
// gravity wave must not cross more than one column in a step.
#pragma once

#include "model/params_named.h"

namespace quelm {

// Whether method `code` (F 36) moves the levels explicitly per time step.
bool explicitSurfaceMethod(int code);

// The share of a step's change that method `code` applies: F 175 for the
// relaxed methods 11 and 13, 1 for the others.
double explicitStepShare(int code, double relaxation);

// The longest time step (s) at which a gravity wave of speed sqrt(g h) on
// water `depth` deep crosses one column of the smaller side `cellSize`,
// with the method applying `share` of each step's change: cellSize /
// (sqrt(share) sqrt(g depth)). Without depth or share, no limit (a huge
// value).
double gravityWaveStepLimit(double depth, double cellSize, double share);

// The smallest limit over the wet columns of the computed level blocks,
// with its column.
struct ExplicitStepLimit {
  double limit = 1e300;  // s
  double depth = 0, cellSize = 0, waveSpeed = 0;
  int block = 0, i = -1, j = -1;
};
ExplicitStepLimit smallestExplicitStepLimit(int code, double relaxation);

}  // namespace quelm
