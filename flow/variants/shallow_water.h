// The explicit shallow-water equations on the 2D block (letter L): the
// conserved variables h, hu and hv of every cell in CswState, their flux
// vectors in CswFluxX and CswFluxY, and the face flux vectors in FswFluxX
// (row 3 the face depth) and FswFluxY. The flow is one-dimensional in x: hv
// stays 0. The pieces of one step are callable on their own, so a test can
// drive the method on a block built by hand.
#pragma once

#include <array>

namespace quelm {

// The cells and surfaces a step works on (the 2D block's ranges in a run).
struct ShallowWaterRange {
  int firstCell = 0, lastCell = -1;
  int firstSurface = 0, lastSurface = -1;
};

// The cell whose new state a step refused: a depth at or below 0 or a value
// that is not a number. cell 0 when the step was sound. The Courant number
// (|u| + sqrt(g h)) dt / cell length is that of the cell's state at the
// start of the step, which the step could not carry.
struct ShallowWaterFault {
  int cell = 0;
  double depth = 0, discharge = 0;
  double courant = 0;
};

// The fixed west inflow: 0.22 m deep at 0.3 m/s.
inline constexpr double kInflowDepth = 0.22;
inline constexpr double kInflowVelocity = 0.3;

// --- Pure rules of the method -------------------------------------------------

// The x flux vector (u h, g/2 h^2 + u^2 h, 0) of depth h moving at u.
std::array<double, 3> shallowWaterFluxX(double h, double u);

// The predictor's correction of a face average `average` limited to 5 % of
// the average's size either way: none at an average of 0. The size (not the
// signed average) bounds it, so a negative average such as a discharge
// under reverse flow is limited like a positive one.
double limitFaceCorrection(double correction, double average);

// The unit discharge hu after one explicit step dt of Manning-Strickler
// friction with coefficient `strickler` on depth h:
// hu - g h dt u |u| / (M^2 h^(4/3)), u = hu / h.
double frictionDischarge(double hu, double h, double dt, double strickler);

// (|u| + sqrt(g h)) dt / length for depth h and unit discharge hu.
double courantNumber(double h, double hu, double dt, double length);

// --- Pieces of the computation ------------------------------------------------

// Start state of every cell of the range: depth h0, velocity 0.2 m/s, and the
// fixed inflow on the west surface of every cell without a west neighbour
// (its top points 5 and 8 at the inflow depth, its own x flux that of the
// inflow).
void startShallowWater(const ShallowWaterRange& r, double h0);

// One explicit step of length dt: the predicted flux vectors of every face
// (the west inflow surfaces keep theirs; an east outflow surface takes those
// of its cell's west surface), then the conservative update of every cell
// with Manning-Strickler friction (coefficient `strickler`), U = u and
// V = 0, and the cells' new flux vectors. Stops at the first cell whose new
// state it cannot accept and reports it; that cell and the cells after it
// keep the state of the start of the step.
ShallowWaterFault stepShallowWater(const ShallowWaterRange& r, double dt, double strickler);

// The top point levels from the cell depths, the bed lying at z = 0: each
// top point the mean depth of the cells around it, the points of a cell
// without an east neighbour at 0.2 or above, every point at 0.1 or above.
void placeDepthLevels(const ShallowWaterRange& r);

// The levels of the channel reach: placeDepthLevels, then the points 5 and 8
// of every cell without a west neighbour back at the inflow depth.
void placeShallowWaterLevels(const ShallowWaterRange& r);

}  // namespace quelm
