// Internals of the sediment time loop (letter S): the start-up, the block
// groups, the bed exchange of the suspended sediment and the rules they share.
#pragma once

#include "common/arrays.h"
#include "grid/grid.h"

namespace quelm {

// --- Settings the loop fixes at start-up ------------------------------------

struct SedimentRunSettings {
  int blockGroups = 1;           // largest G 25 group, at least 1
  double activeThickness = 0;    // thickness the bed-layer updates keep
  Row<double> cfEntry{nullptr, 0};  // Cf as it stood on entry
};

// The largest BlockGroup value of the G 25 entries, at least 1.
int numberOfBlockGroups();


// The start-up of the loop: zeroes the totals, refuses a run it cannot make
// (exit codes -8, -9, -7, -1, -44, -45, -3), writes the log header and fills
// the bed layers from the N data or checks the read ones against the grid.
SedimentRunSettings startSedimentRun();

// The bed-change steps a run goes on from: those of the bed it read
// (`bedresIter`, -1 when none was read) when it goes on from the time of its
// results (`resultTime` above 0), else 0.
int continuedBedSteps(double resultTime, int bedresIter);

// --- Bed-layer start values (pure rules) ------------------------------------

// Active and inactive thickness (m) of a column holding `sediment` m of
// sediment above the non-erodible level, for active thickness `active`.
struct TwoLayerStart {
  double active, inactive;
};
TwoLayerStart twoLayerStart(double sediment, double activeThickness);

// Solid fraction of a bed layer from the spread of its grain sizes on the
// log2 scale: 1 - (0.36 - 0.06 var), held within 0.05..0.99. `fraction` and
// `diameter` hold sizes 1..noSizes.
double gradedSolidFraction(int noSizes, const double* fraction, const double* diameter);

// Takes `surplus` m from the layer thicknesses thick[0..count-1] in order:
// a layer thinner than what is still to go is emptied, the first that is
// not gives the rest. Stops early when the layers not yet visited hold
// less than 1e-10 m.
void removeLayerSurplus(double* thick, int count, double surplus);

// --- Bed exchange of the suspended sediment ---------------------------------

// GroupDischarge of groups 1..9 at Time: from the time series, weighted
// between its entries around Time, or the groups' own discharges. The
// outflow terms of the bed exchange limit the weight to 1; the discharges
// set for the next step do not, so a series that starts later extrapolates.
void setGroupDischarges(bool limitWeight);

// Per size, after its inflow and nested-block terms: keeps the bottom
// cells' sources in BErosionFlux and, with F 37 = 1, builds BexchangeCoef
// with its outflow terms.
void prepareBedExchange(int size);

// Adds the outflow of the discharge groups and nested-block boundaries of
// the size to BexchangeCoef (and Boutflow for size 1).
void addOutflowBedCoef(int size);

// With F 137: the first listed coefficient of every side to the bed cell of
// the first listed neighbour, for every size.
void addMultiNeighbourBedCoef();

// The F 4 iterations of the sediment equations coupled to the bed, by the
// path that F 37 and the number of sizes choose.
void iterateSedimentWithBed();

// Concentration of the bottom cell fixed by the bed (F 37 = 1): the bed
// value `bedValue` held between what pure deposition leaves,
// inflow / (deposition + exchange), and what exhausts the bed supply,
// (inflow + supply) / exchange; with a cohesive hold the bed gives nothing.
// Values below 1e-30 become 0.
double fixedBottomConcentration(double bedValue, double inflow, double deposition, double exchange, double supply,
                                bool cohesiveHold);

// Pick-up source (kg/s) of a bottom cell (F 37 = 2, 3): the reference
// concentration times the deposition coefficient, limited by what the bed
// can supply in the step plus what settles. F 304 (`fluxLimit`) 1 raises the
// reference to the cell's concentration, 2 bounds it again by `bedConc`.
double pickupSource(double reference, double cellConc, double bedConc, double deposition, double supply,
                    bool cohesiveHold, int fluxLimit);

// The active-layer fraction a size's pick-up uses over a step of
// `timeStep` s: the layer's fraction at the end of a step that only picks up,
// fraction * content / (content + fullPickup * timeStep), where `fullPickup`
// (kg/s) is the pick-up of a layer of that size alone and `content` (kg) the
// sediment such a layer holds. With the fraction at the start of the step, a
// step that picks up more than the layer holds empties it and refills it with
// the other sizes, and the fractions swing from step to step and column to
// column; this backward form is smooth at any step and equals the start
// fraction where the step picks up little of the layer.
double steppedPickupFraction(double fraction, double fullPickup, double content, double timeStep);

// Whether the bed's supply (the active layer, F 106) limits that pick-up:
// then the pick-up, and the bed change of the step, grow with the time step.
bool pickupLimitedBySupply(double reference, double cellConc, double bedConc, double deposition, double supply,
                           bool cohesiveHold, int fluxLimit);

// Whether the armour of a lower layer stops the descent of the available
// sediment: a size that the bed shear `tau` (Pa) cannot move (fixed Shields
// value 0.03, relative density 2.65) making up more than 0.01 of the layer.
// `diameter2`, `fraction2` belong to the second size (0 when there is none).
bool armourStopsDescent(double tau, double diameter1, double fraction1, double diameter2, double fraction2);

// Weighted mean of the available sediment over a column's 3 x 3
// neighbourhood: value[0] the centre (weight 4), 1..4 the sides (weight 2),
// 5..8 the diagonals (weight 1); present[k] says which exist.
double neighbourhoodMean(const double* value, const bool* present);

}  // namespace quelm
