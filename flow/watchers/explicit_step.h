// The time-step limit of the surface methods that move the levels
// explicitly from the flow of one time step (F 36 = 11 to 17): a gravity
// wave must not cross more than one column in a step.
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

// F 36 = 11 sets each top cell's pressure from the cell below it, and in
// flowing water that rule limits the step by the top cell's height: the
// flow diverged within its first two steps once a gravity wave of speed
// sqrt(g h) crossed the top cell's height 3.6 to 7.8 times in a step
// (measured from converged flows in columns of 4 to 8 layers, 1 to 2 m
// deep, 0.5 to 1 m/s), and ran 100 steps at 1.9 crossings in each of them.
// The limit is kTopCellRuleCrossings such crossings: topCellHeight /
// sqrt(g depth) times it; no limit (a huge value) without height or depth.
inline constexpr double kTopCellRuleCrossings = 2;
double topCellRuleStepLimit(double topCellHeight, double depth);

// Still water (a lake, whose top cells move by less than this, m/s) ran at
// steps of 10 to 30 s under the rule: it limits flowing water only.
inline constexpr double kTopCellRuleStillSpeed = 1e-3;

// The smallest limit over the wet columns of the computed level blocks,
// with its column; under F 36 = 11 the top-cell rule's limit where it is
// the smaller (`topCellRule`, with the column's top cell height and cell
// count).
struct ExplicitStepLimit {
  double limit = 1e300;  // s
  double depth = 0, cellSize = 0, waveSpeed = 0;
  int block = 0, i = -1, j = -1;
  bool topCellRule = false;
  double topCellHeight = 0, surfaceLimit = 1e300;
  int cells = 0;
  // The top-cell rule's smallest limit over the columns of more than one
  // cell, the water still or not (s): what limits the step once it flows.
  double flowingLimit = 1e300;
};
ExplicitStepLimit smallestExplicitStepLimit(int code, double relaxation);

}  // namespace quelm
