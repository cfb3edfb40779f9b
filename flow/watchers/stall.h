// Whether the residuals of an iterative computation still fall: a run whose
// largest residual has not fallen clearly for many iterations is stalled,
// and going on to the iteration limit only spends time. The rule only
// watches and reports; what a caller does about a stall is its own choice.
#pragma once

namespace quelm {

// The watch over the largest residual of each outer iteration. `markLevel`
// is the lowest residual that counted as a fall, reached at `markIter`; a
// fall counts when the residual goes below `kStallFall` times the mark.
// `startUpdates` is the count of surface updates when the watch began
// (-1 before its first residual). `fallen` tells that a fall has counted.
struct ResidualStall {
  double markLevel = 0;
  int markIter = 0;
  bool stalled = false;
  int startUpdates = -1;
  bool fallen = false;
};

// A fall must take the residual below this share of the last mark.
inline constexpr double kStallFall = 0.9;

// Iterations without such a fall after which the residuals count as
// stalled. Steady channels that converge slowly (ten thousand iterations
// from the default settings) still fall by a tenth within a few hundred.
inline constexpr int kStallWindow = 1000;

// A rise above this many times the mark starts the watch again at the new
// level: the start of a run (the first residuals of a field at rest are
// small). Once the residuals have fallen, or the surface has moved, a rise
// no longer restarts the watch: residuals that bounce by more than a decade
// between the same low and high make no progress, and a surface update
// raises them by about a decade every time; the lows must fall.
inline constexpr double kStallRestart = 10;

// What one residual changed in the watch.
enum class StallChange { None, Stalled, Falling };

// Notes the largest residual `largest` of iteration `iter` (iterations
// counted upwards from 1). Returns Stalled on the iteration at which the
// residual has gone `window` iterations without a fall, Falling on the first
// fall after a stall, None otherwise. A residual that is not a finite
// number leaves the watch as it was; a rise above kStallRestart times the
// mark starts the watch again from it while no fall has counted and
// `surfaceUpdates` (the count of surface updates made so far) has not
// changed since the watch began.
StallChange noteResidual(ResidualStall& watch, int iter, double largest, int window = kStallWindow,
                         int surfaceUpdates = 0);

}  // namespace quelm
