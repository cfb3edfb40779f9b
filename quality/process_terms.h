// Internal to quality/: the pure forms of the process terms of the Q records,
// and the helpers both evaluating routines share (records of a component,
// cell quantities, vertical transfer, fixing a value, the light at a cell).
#pragma once

#include <algorithm>

#include "model/params.h"

namespace quelm {

// Rates of the records are given per day and turned into per second by this
// factor (1/84600, kept as it is: stored parameter sets are tuned to it).
inline constexpr double kRatePerDay = 1.182033e-05;

// Kinematic viscosity (m2/s) of a code that gives no temperature.
inline constexpr double kPlainViscosity = 1e-6;

// --- Pure forms ------------------------------------------------------------------

// Monod factor X / (K + X).
double monod(double x, double halfSaturation);

// Saturating response 1 - exp(-x / scale) of growth to light (or to a light
// component); a zero scale gives 1 for any positive x.
double saturation(double x, double scale);

// Share of the surface light that reaches depth z (m) below the surface
// through water of extinction k (1/m): exp(-k z), never above 1.
double lightFraction(double k, double z);

// Temperature correction theta^(T - 20) of a rate at T degrees C.
double temperatureFactor(double theta, double temperature);

// x bounded below by lo, then above by hi (the growth rates of codes 152,
// 162 and 272 and the density ratios).
double bounded(double x, double lo, double hi);

// Share of the way a value moves towards its target in one time step of dt
// relaxing over the time scale: dt / scale, at most 1; 1 for a time scale
// that is not positive.
double relaxationShare(double dt, double timeScale);

// Multiplier m - 1 of one time step of dt seconds for a rate r per day:
// exp(r kRatePerDay dt) - 1, accurate for the tiny dt of a steady run.
double stepGrowth(double ratePerDay, double dt);

// Kinematic viscosity (m2/s) of water at temperature t (degrees C).
double waterViscosity(double t);

// Stokes' velocity (m/s, positive upwards) of an organism of density ratio
// rho, size parameter pd and shape parameter ps in water of viscosity nu.
double stokesVelocity(double rho, double pd, double ps, double nu);

// The density ratio of a buoyant organism after one time step of dt: the
// ratio c of the last solve plus the light-driven change, bounded to lo..hi.
struct BuoyancyRates {
  double gain, halfLight, loss, respiration;  // pa, pb, loss, pc
};
double densityRatio(double c, const BuoyancyRates& rates, double light, double dt, double lo, double hi);

// Exchange of one water column with the bed (code 2149): the state kept per
// bed cell, the record's parameters p1..p9 and the concentrations of the
// bottom cell.
struct BedExchangeState {
  double a = 0, b = 0, s = 0;  // the bed arrays index2, index3, index4
};
struct BedExchangeResult {
  BedExchangeState state;
  double flux = 0;  // J1 + J2, before the factor p2 and the bottom area
  bool finite = true;
};

// The estimate a column starts from when its last s is not above 0 (a
// fresh run): s = p4, which makes the bed's and the water's terms of f
// equal, or 1 m without a positive p4.
double bedExchangeStart(const double* p);

// Iterates s of one column (at most 100 rounds) from the kept state and the
// running values ra, rb carried from the previous column; ra and rb are
// updated. The result is not finite when a parameter divides by zero.
BedExchangeResult bedExchange(const double* p, const BedExchangeState& kept, double c, double c1, double& ra,
                              double& rb);

// --- Helpers on the model ------------------------------------------------------

// Whether the record's component numbers (and the bed arrays of code 2149)
// name existing rows. The reader refuses records that do not; a record put
// in the table otherwise is skipped, logged once.
bool recordUsable(const WQProcessRecord& record);

// Calls visit(record) for every usable record of component c, in table order.
template <class Visit>
void forEachRecord(int c, Visit visit) {
  const int n = std::min(QSets.NoWQProcesses, MaxWQProcesses);
  for (int r = 0; r < n; ++r)
    if (QSets.WQProcess[r].component == c && recordUsable(QSets.WQProcess[r])) visit(QSets.WQProcess[r]);
}

// Concentration of component k in a cell.
double concentration(int k, int cell);

// Top and bottom surface areas of a cell.
double topArea(int cell);
double bottomArea(int cell);

// Adds a term to Csource of a cell; a term that is not finite (a parameter
// the term divides by is 0) is left out, logged once per code.
void addTerm(const WQProcessRecord& record, int cell, double term);
void logTermLeftOut(const WQProcessRecord& record);

// Removes the component from a cell in proportion to its own concentration
// of this solve: `coefficient` (kg/s, at least 0) goes into the cell's
// diagonal, so the term never takes out more than the cell holds.
void addOwnSink(const WQProcessRecord& record, int cell, double coefficient);

// Adds a term (kg/s) that does not go with the component's own
// concentration. A gain goes into Csource. A loss is limited to what the
// cell holds: it is taken as loss x C / C', -loss / C' in the diagonal, with
// C' the last solve's concentration, at least the loss floor. So it is the
// full loss once the passes converge where the cell holds more than the
// floor, and it takes out no more than the cell holds where it cannot give
// the loss (C then tends to 0, never below). The floor keeps a cell that
// the component has not reached yet from being held near 0.
void addLimitedTerm(const WQProcessRecord& record, int cell, double term);

// The diagonal coefficient (kg/s, at least 0) of a loss `term` (< 0) taken
// in proportion to the concentration `last` of the last solve, which is
// taken as at least `floor`; 0 where neither is above 0 or the quotient is
// not finite.
double limitedLossCoefficient(double term, double last, double floor);

// Sets the loss floor of component c's solve: 1e-6 of its largest
// concentration in the cell range.
void setLossFloor(int c);

// Moves the component itself up (velocity > 0, m/s) or down (< 0) out of a
// cell through its top area, upwind and implicit: the cell's diagonal takes
// the outgoing flux and the receiving cell's neighbour coefficient the same
// flux, so the transfer keeps the component's mass and never takes out
// more than the cell holds. Nothing leaves a surface cell upwards; a flux
// down out of a bottom cell leaves the water. The neighbour coefficients,
// which every component shares, are set back by
// restoreNeighbourCoefficients once the component is solved.
void transferOwnVertically(const WQProcessRecord& record, int cell, double velocity);
void restoreNeighbourCoefficients();

// Sets the cell's equation to return x (Cap and Csource overwritten).
void fixValue(const WQProcessRecord& record, int cell, double x);

// Depth (m) of the cell centre below the water surface of its column: its
// own half height and the full heights of the cells above it.
double depthBelowSurface(int cell);

// Irradiance at the water surface at Time (0 without a time series).
double surfaceIrradiance();

// The second-order reaction of the component with component index1 (codes
// 121 and 122): (exp(p1 C C1 kd dt) - 1) V 1000 / dt, so that a converged
// time step adds exp(p1 C C1 kd dt) - 1 whatever the number of passes.
void addSecondOrderReaction(const WQProcessRecord& record);

}  // namespace quelm
