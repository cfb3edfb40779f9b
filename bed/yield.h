// Laws of the yield test of the lower-layer block and of the damping of its
// velocities, as pure functions of their inputs. The routines of
// yield_ratio.cpp and block_damping.cpp call them from their cell loops.
#pragma once

namespace quelm::yield {

// Added to a resistance before dividing by it, so a cell without pressure
// and cohesion gives a very large ratio rather than a division by zero.
inline constexpr double Tiny = 1e-20;

// The pressures around a cell from which its horizontal pressure difference
// is found: a vertical pair of cells in its column and a pair along i.
struct PressureStencil {
  double dpVertical = 0;     // pressure of the upper minus the lower cell (Pa)
  double dzVertical = Tiny;  // their height difference (m)
  double dpAlong = 0;        // pressure of the eastern minus the western cell of the pair along i (Pa)
  double distance = 0;       // distance of their centres (m)
  double rise = 0;           // height of the eastern above the western centre (m)
  double halfWidth = 0;      // horizontal distance the difference is taken over (m)
};

// The horizontal pressure difference (Pa) across a cell: the direction of
// the pressure gradient in the vertical plane of the pair along i comes from
// the vertical pair and the (possibly sloping) pair along i, and its
// horizontal component is taken over the half width. A hydrostatic field
// under a surface of slope s gives -9810 s x halfWidth whether the pair
// along i lies level or along the slope. 0 for a pair at one point.
double horizontalPressureDifference(const PressureStencil& s);

// The Coulomb resistance (Pa) of material under `pressure`.
double yieldResistance(double pressure, double friction, double cohesion);

// Driving over resisting stress.
inline double yieldRatio(double driving, double resisting) { return driving / (resisting + Tiny); }

// The inertial stress (Pa) of a cell of half height `halfHeight` whose
// velocity was `uOld` a time step before: 2 x uOld x halfHeight x 1000 /
// timeStep. 0 in a steady run, which has neither the old velocity nor a
// time step.
double inertialStress(bool transient, double uOld, double halfHeight, double timeStep);

// The counter of a cell raised by `ratio` truncated (the integer-step rule),
// kept within the range of the counter however large the ratio is.
int raisedCount(int count, double ratio);

// --- Damping of the velocities (BlockDampOption, F 289 fourth value) --------

enum BlockDampCode : int {
  kStopUncounted = 1,        // counter below 1: velocities 0
  kStopNegativeRatio = 2,    // ratio below 0: velocities 0
  kStopBelowOne = 3,         // ratio below 1: velocities 0
  kScaleByRatio = 4,         // velocities times the ratio (at most 1)
  kScaleByNeighbours = 5,    // velocities times the 4th power of the lowest ratio around
  kStopBelowInterface = 6,   // centre below the interface level: velocities 0
};

// What the damping rules read of a cell.
struct DampedCell {
  double ratio = 1;            // Cyield
  double lowestAround = 1;     // lowest Cyield of the upstream cell along i and the cells along j (1 for none)
  int count = 0;               // Cyieldcount
  bool belowInterface = false; // centre below the interface level Byieldlevel
};

// The factor the cell's velocities are multiplied by under `rule`: 0 stops
// them, 1 leaves them. A ratio below 0 gives the factor 0 in the scaling
// rules (stable material), never a reversed or amplified flow.
double dampingFactor(int rule, const DampedCell& cell);

}  // namespace quelm::yield
