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

// The west inflow brings the discharge of 0.22 m of water at 0.3 m/s per
// metre of width (0.066 m2/s). This flow is subcritical, so the inflow
// takes its depth from the water behind it and gives it this discharge.
inline constexpr double kInflowDepth = 0.22;
inline constexpr double kInflowVelocity = 0.3;

// What the edges of the reach carry. Channel: the inflow on the west faces
// of the cells without a west neighbour, the free outflow on the east faces
// of the cells without an east neighbour. Open: the west faces keep the
// values a caller set on them (a closed edge in a test), and the east faces
// pass the flux vectors of their cells on unchanged.
enum class ReachEdges { Channel, Open };

// --- Pure rules of the method -------------------------------------------------

// The x flux vector (u h, g/2 h^2 + u^2 h, 0) of depth h moving at u.
std::array<double, 3> shallowWaterFluxX(double h, double u);

// The normal depth of unit discharge q (m2/s) on a bed falling by `slope`
// (m/m) under Manning-Strickler friction: (q / (M sqrt(slope)))^(3/5); 0
// when q, the slope or M is not above 0.
double normalDepth(double q, double slope, double strickler);

// The critical depth (q^2 / g)^(1/3) of unit discharge q.
double criticalDepth(double q);

// The depth at which the water of a cell of depth h and unit discharge q
// leaves over the free outflow edge, the bed sloping by dz/dx = `bedSlope`:
// as the reach would carry it further on at the same slope (the normal
// depth), but never below the critical depth (a free overfall where the bed
// is flat or rises); the cell's own depth when the flow is supercritical,
// does not leave, or meets no friction (M not above 0).
double outflowDepth(double h, double q, double bedSlope, double strickler);

// The x flux vector of the inflow discharge at depth h.
std::array<double, 3> inflowFluxX(double h);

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

// The volume (m3/s) and x momentum fluxes through side face f from its flux
// vectors: the x fluxes, per metre of width, over the face's width across
// x (from its corners, whatever depth its top points stand at), and the y
// volume flux over its y area.
double shallowWaterVolumeFlux(int f);
double shallowWaterMomentumFlux(int f);

// --- Pieces of the computation ------------------------------------------------

// Start state of every cell of the range: depth h0, velocity 0.2 m/s, and the
// inflow at depth h0 on the west surface of every cell without a west
// neighbour.
void startShallowWater(const ShallowWaterRange& r, double h0);

// One explicit step of length dt: the predicted flux vectors of every face
// (the edges' as ReachEdges says), then the conservative update of
// every cell with the bed slope and Manning-Strickler friction (coefficient
// `strickler`), U = u and V = 0, and the cells' new flux vectors. Stops at
// the first cell whose new state it cannot accept and reports it; that cell
// and the cells after it keep the state of the start of the step.
ShallowWaterFault stepShallowWater(const ShallowWaterRange& r, double dt, double strickler,
                                   ReachEdges edges = ReachEdges::Channel);

// The top point levels from the cell depths: each top point at the bed point
// below it plus the mean depth of the cells around it, that depth 0.2 m or
// more at the points of a cell without an east neighbour and 0.1 m or more
// everywhere.
void placeDepthLevels(const ShallowWaterRange& r);

}  // namespace quelm
