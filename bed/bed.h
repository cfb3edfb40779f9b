// Bed change, bed layers and bed stability.
#pragma once

#include "model/control_values.h"

namespace quelm {

// Letter N, F 248 = 1: the displacements of the grid as one linear-elastic
// body under its own weight (U, V, W), the stresses (Cforces rows 0 to 6),
// the yield ratio and class of every cell; K 1 iterations.
void computeForces();
void computeSandSlide();  // letter N, F 248 = 2

// Lame's first parameter E nu / ((1 + nu)(1 - 2 nu)).
double lameLambda(double e, double nu);
// The confined modulus lambda + 2 mu, which Lame's law gives the strain
// along a stress, over the stiffness form's E / (1 - nu^2): (1 - nu)^2 /
// (1 - 2 nu), 1.125 at nu = 0.25. The Lame form's vertical equations take
// their stiffness times this, so that the stress it reports from their
// displacements carries the weight they were loaded with.
double confinedOverStiffness(double nu);
// The horizontal normal stress of a body in plane stress, E / (1 - nu^2) x
// (horizontal strain + nu x vertical strain): the relation whose vertical
// row, E / (1 - nu^2) x vertical strain, the stiffness form settles with.
// At rest, held from moving sideways, it is nu times the vertical stress.
double planeStressHorizontal(double e, double nu, double horizontalStrain, double verticalStrain);
// Lame's law for one normal stress of a body strained in one vertical plane:
// (lambda + 2 mu) x the strain along the stress + lambda x the strain across
// it, given twice the shear modulus, 2 mu = E / (1 + nu). Held from moving
// sideways, the horizontal stress is nu / (1 - nu) times the vertical one.
double lameNormalStress(double lambda, double twiceShearModulus, double alongStrain, double acrossStrain);
// |(horizontal - vertical) / (horizontal + vertical)| of two normal stresses.
double stressYieldRatio(double horizontal, double vertical);
// 0 below 0.9, 2 above 1.1, 1 between (both bounds included).
int stressYieldClass(double ratio);

// Yield of the lower-layer block (YieldBlockOption, F 236, above 1), which
// the flow solvers call inside their iterations.

// The yield ratio Cyield, the counters Cyieldcount (2 and above: yielded)
// and the interface level Byieldlevel of the cells and columns of block
// `block`, by YieldMethod (F 289) 0, 1, 2 and 3. Each call moves the state
// on from where the previous call left it. Nothing is done for a block
// outside the table or without the yield arrays; the interface steps need
// Byieldlevel and Cbed.
void computeYieldRatio(int block);
void computeYieldRatio1(int block);
void computeYieldRatio2(int block);
void computeYieldRatio3(int block);

// The yield ratio of the yield block (block 2 when it is flagged as the
// lower layer) by YieldMethod (F 289); other methods compute none.
void computeYieldRatioByMethod();

// The pressure integrated over the part of a column above level z (Pa x m),
// from `cell` downwards: whole cells above z count Pres x height, the cell
// that z cuts counts from z up. 0 when `cell` is 0 or lies wholly below z.
double integrateColumnPressure(double z, int cell);

// Stops or slows the velocities of the cells of the lower-layer block
// (block 1 when flagged, else block 2 when flagged; none, nothing) where
// its material has not yielded, by BlockDampOption (F 289 fourth value).
void dampBlockVelocities();

// E / (1 + nu) of the F 247 elastic constants. The stress computation sets it
// before it assembles each displacement equation with the scalar coefficient
// routine, which reads it. The yield ratio of the yield block is Cyield
// (model/cell_arrays.h).
inline double ShearModulus2 = 0;

// --- Bed-change steps of a sediment time step (F 255) -----------------------
//
// Each moves the bed grid points by Bedmove, applies the bed corrections,
// exchanges the interface bed levels and regenerates the grid every F 99
// steps. F 255 = 0, 1 and 3 in that order. The sediment loop copies the
// current fields into the old-value arrays before it calls them.
//
// bedchange spreads each column's Bedmove over its four bed corners by the
// areas of the columns around each corner, within the corner limits of
// CornerLimitOption (F 163), passes what a corner cannot take to the
// others, copies the moves to the points that other blocks share, and books
// what no corner could take in BedMoveDefAbs and BedMoveDefMove.
void bedchange();

// bedchangeOrdered moves the columns of each block one by one with
// bedchangeColumn in three sweeps: the depositing columns, then those losing
// more than 90 % of their two bed layers, then the other eroding ones. A
// column's corner limits are read when it moves, so the order decides which
// column wins the sediment of a shared corner.
void bedchangeOrdered();

// The column move of bedchangeOrdered for column (i, j) of a block with
// column ranges iFirst..iLast, jFirst..jLast; bedCell is the column's bed
// cell, whose |Bedmove| the caller has found above 1e-12. As the column move
// of bedchange, without the corner factors of F 205 = 7 to 10 and without
// copies to other blocks; with LimitFroude (F 132) > 0.5 the corner water
// levels then rise to the Froude depth of the top cell's flow.
void bedchangeColumn(int i, int j, int bedCell, int iFirst, int iLast, int jFirst, int jLast);

// The corner move of the sediment loop (F 68 = 2, or F 255 other than 0, 1
// and 3): the bed grid points move as bedchange's columns move them, the
// rest booked likewise, but no correction follows and the grid is not
// regenerated: the cells keep the bed they had. The interface lines are
// exchanged along the process chain after the move.
void moveBedPointsOnly();

// bedchangePoints moves every bed point by the mean Bedmove of the wet
// columns around it (on the block's edge lines, of the columns the edge
// rule names), never below the non-erodible level. It books nothing: what
// the floor cuts off or adds is not in BedMoveDefAbs/BedMoveDefMove.
void bedchangePoints();

// Corrections of the bed grid points inside the bed-change steps. They walk
// the active three-dimensional blocks, i in the outer and j in the inner
// loop, and write each change at once, so later columns see the levels
// earlier ones left.

// Bed smoothing by BedSmoothOption (F 144): 1 and 3 even out the end points
// of the grid-line segments between wet columns (keeping the sum of point
// area times level), 5 spreads Bedmove over the neighbouring columns before
// the moves, 6 moves material down each column's bed slope. Other values do
// nothing.
void smoothBedLevels();
// Bank failure by seepage (F 266, with the groundwater of F 262): a bank
// column whose slope or seepage drive exceeds its resistance by more than
// SeepageFailureFactor times its weight moves its corners towards their
// mean, not below the non-erodible level; the change made is added to the
// bed movement.
void applySeepageBedFailure();
// Bed levels at the open edges of outflow columns by EdgeBedOption (F 222):
// 1 takes back from the open side the rise the step's column moves gave it
// (outflowEdgeLevel); 2 and 3 reset the open side or all corners to the
// initial bed level. What they move is booked in BedOutflowDefect; a step
// in which they move more bed than its bed change is said once a run.
void adjustOutflowBedLevel();
// F 222 = 1: the level of an open-side end point standing at `level`, that
// stood at `stepStart` when the bed-change step began and at `afterMoves`
// after its column moves: it comes down by the rise of the moves, no lower
// than `stepStart` (a later correction may have lowered it already) nor
// than its non-erodible level `floor`; it never goes up.
double outflowEdgeLevel(double level, double stepStart, double afterMoves, double floor);
// The bed levels of every grid point at the start of a bed-change step and
// after its column moves, which F 222 = 1 measures the step's rise by.
void recordBedLevelsAtStepStart();
void recordBedLevelsAfterMoves();
void slideSteepBedSlopes();  // F 56 / F 270, F 198

// F 144 = 1: the time (s) bed forms of height `formHeight` and length 7.3 x
// `depth` take to migrate by half their length, carried by the
// concentration `conc` at `speed` through a bottom cell of half height
// `halfHeight`. Very long in still water.
double bedFormMigrationTime(double formHeight, double depth, double conc, double halfHeight, double speed,
                            double solidFraction);
// F 144 = 3: the share of a level difference that one column's bed forms,
// on a bed face of area `bedArea`, level out in one step.
double bedFormLevellingShare(double conc, double halfHeight, double speed, double timeStep, double formHeight,
                             double depth, double bedArea, double solidFraction);

// Option 6 on one column: the corner weights w (the cosines of the corners'
// directions with the bed's fall) lose their mean weighted by the areas
// around the corners, so the move keeps the bed volume, and the returned
// thickness, at most q, lowers no corner by more than its room above its
// non-erodible level. Each corner then moves by w x the thickness.
double downSlopeMoveScale(double w[4], const double area[4], const double room[4], double q);

// F 144 = 6: what one column moves down its slope.
struct SlopeTransfer {
  double shear = 0;            // bed shear stress (Pa), 0 for none
  double sinSlope = 0;         // sine of the bed slope
  double carriedLength = 0;    // 2 x half height x speed x time step / solid fraction (m2)
  double activeThickness = 0;  // of the column's active layer (m)
};
// The thickness (m) moved: the slope transport of sizes 1..noSizes
// (conc[s], diameters[s]) over the step, at most the active-layer
// thickness, which is also taken where no number comes out (no shear on a
// sloping bed).
double slopeTransferThickness(const SlopeTransfer& t, int noSizes, const double* conc, const double* diameters,
                              double shieldsCritical, double sedDensity);

// F 266: a bank column of the seepage failure.
struct BankColumn {
  double sx = 0, sy = 0;        // height differences of the corners across the column in i and j (m)
  double area = 0;              // bed area (m2)
  double normalZ = 1;           // vertical part of the bed face's unit normal
  bool groundwater = false;     // drive by the groundwater (F 262 > 0) instead of the slope
  double gx = 0, gy = 0;        // groundwater differences across the column in i and j (m)
  double halfI = 0, halfJ = 0;  // half extents of the bottom cell in i and j (m)
};
struct SeepageRule {
  double factor = 0.65;     // SeepageFailureFactor
  double resistance = 0;    // SeepageResistance, per bed area
  double solidFraction = 0.5;
  double sedDensity = 2.65;
};
// The thickness (m) the column's corners move in all when it fails, 0 when
// it holds.
double seepageFailureMove(const BankColumn& column, const SeepageRule& rule);
// Corner weights of the levelling towards the mean of the levels z[0..3]:
// they sum to 0, their magnitudes to 1 (all 0 on a level column); lower
// corners rise.
void levellingWeights(const double z[4], double weight[4]);

// --- Sand slide of the bed-change steps ---------------------------------------
//
// slideSteepBedSlopes, called last among the corrections when F 56 / F 270
// is above 0 (F 198 alone changes nothing): modes 200 and 201 turn every
// column steeper than the critical slope to it; other values make that many
// sweeps over the column edges, moving the end points of an edge steeper
// than the critical slope towards each other, with several sizes together
// with the bed material of the bed cells around them.

// The four bed corners of a column, in the order (i, j), (i-1, j),
// (i-1, j-1), (i, j-1): plan position, bed level and non-erodible level.
// `area` is the plan area around each corner (the columns that share the
// point): the bed volume a corner's level carries.
struct BedQuad {
  double x[4] = {}, y[4] = {}, z[4] = {}, floor[4] = {};
  double area[4] = {1, 1, 1, 1};
};

// Turns the bed plane of a column steeper than `slope` (a tangent) to that
// slope, keeping its downhill direction and the bed volume of its corners
// (their levels weighted by their areas; the plain mean where the areas are
// equal); no corner ends below its floor. False, with z unchanged, when the
// bed is not steeper than the slope or a corner lies within twice the
// estimated lowering of its floor.
bool turnToRepose(BedQuad& quad, double slope);

// Shifts the levels z of n points carrying the areas `area` so that their
// bed volume (the sum of area x z) rises by `volume`, no point going below
// its floor: the points held at their floor leave the shift to the others.
// Returns the volume it could not place (0 unless every point is at its
// floor).
double shiftKeepingFloor(double* z, const double* floor, const double* area, int n, double volume);

// The critical slope of mode 201: `along` for a flow in the downhill
// direction of the bed (cosFlow 1), `against` for a flow uphill (-1),
// linear in cosFlow between them.
double flowWeightedSlope(double along, double against, double cosFlow);

// Scratch of one point move with composition: the volume (m3) of each size
// 1..NoSizes taken from the bed cells around the higher point, slot 0 their
// total; then the size fractions of that material.
inline double SlideSizeVolume[MaxSizes + 1] = {};

// Moves bed material from grid point (row, col), lowered by x (m), to grid
// point (row2, col2): c0..c3 are the bed cells around the lowered point and
// c0, c1, c4, c5 those around the raised one (c0 and c1 share the edge; 0
// for none). Each giver gives x / 4 of its active layer where it has it; the
// raised point rises by 4 x the volume taken / the receivers' area, and
// every receiver takes the volume taken / their area, so every size keeps
// its volume. Nothing moves when the receivers have no area.
void slideSedimentAtPoint(int c0, int c1, int c2, int c3, int c4, int c5, double x, int row, int col, int row2,
                          int col2);

// Takes thickness x (m), at most the active layer, from the top of the
// active layer of bed cell r, adds the volume of each size to
// SlideSizeVolume, and refills the active layer from the layer below as far
// as it can. The active layer is layer 1 of the two-layer bed and the top of
// the stack in the multi-layer bed.
void removeBedSediment(int r, double x);

// Puts thickness x (m) of material of the fractions in SlideSizeVolume on
// bed cell r: the active layer fills up to the active-layer thickness; a
// deposit into a full active layer pushes the same thickness of its old
// material into the layer below.
void depositBedSediment(int r, double x);

// --- The column neighbouring processes of a chain share ---------------------
//
// The last column of block 1 of a process is the first of the next one's;
// the downstream copy of its bed is the one the chain's balance counts.

// After the bed layers of a step are updated: each process replaces its
// copy of its last column's bed cells (Bedmove, top layer, every layer's
// thickness, fractions and packing) by the downstream process's copy.
// Nothing on a single process.
void takeSharedBedColumnFromDownstream();

// Runs one pass of the sand slide with several sizes over the process's
// columns in chain order: a process starts from the shared column's
// upstream line and layers as the upstream process left them, passes its
// last column on to the downstream process and takes back that column's
// downstream line and layers once that process has swept. A single process
// just runs the pass.
void slideAlongChain(void (*pass)());

// Whether the slide may move the points of grid line `line` of block 1 with
// bed material here: not the last line of a process with a downstream
// neighbour nor the first line of one with an upstream neighbour, whose bed
// cells beyond it the neighbour holds.
bool movesSlidePointHere(int line);

// --- Angle functions ---------------------------------------------------------

// The cosine of the angle between the plane vectors (a, b) and (c, e); 0
// when either is the zero vector.
double computeCosAngle2D(double a, double b, double c, double e);

// The inclination from the horizontal (rad, 0..pi/2) of the bed plane of
// unit normal (a, b, c) measured across the horizontal direction (e, f):
// pass (V, -U) for the slope along a flow (U, V), (U, V) for the slope
// across it. 0 when the normal and the direction are parallel or either is
// zero.
double computeAngleToPlane(double a, double b, double c, double e, double f);

// The angle-of-repose values of a bed cell: the cotangents for flow
// straight down and straight up the slope, and the least slope factor.
struct ReposeValues {
  double cotDown = 0, cotUp = 0, minFactor = 0;
};

// The bed cell's own values from the bedangle file when F 274 is above 1,
// else the F 109 values.
ReposeValues reposeValuesAt(int bed);

// --- Bed-level change of a sediment step with two bed layers ----------------
//
// Layer 1 of BSedDistrib is the active layer at the bed surface, holding at
// most the active-layer thickness; layer 0 is the inactive layer below it.
// Slot 0 of a layer is its thickness (m), slots 1..NoSizes the volume
// fraction of each size.

// The active-layer thickness the sediment loop passes to the bed updates:
// ActiveLayerThickness (F 106) when it is > 0, else the largest SedDiameter.
double activeLayerThickness();

// Bed update of FlagTSC (F 37) 1 and 2, once per sediment time step over the
// bed cells FirstBedCell..LastBedCell: sets Bedmove (m, positive for
// deposition, the sum of the changes of all sizes) and the two layers of
// every bed cell with a bottom cell, and adds to BedchangeSize and
// ErosionDefect. `activeThickness` is the thickness the active layer keeps.
// F 37 = 1 takes each size's change from the full balance of the bottom
// cell (bed pick-up and neighbour inflow minus the bed-cell outflow), F 37 = 2
// from what settles through the bottom face minus the bed pick-up.
void updateBedTSC1(double activeThickness);
void updateBedTSC2(double activeThickness);

// Bed update of F 37 = 3: a stack of bed layers per column; sets the
// active-layer thickness itself. Puts each size's settling minus pick-up
// (BSizeChange) onto the stack, sets Bedmove to the change of the stack's
// thickness and adds to BedchangeTotal, BedchangeSize and, for erosion the
// whole stack could not give, ErosionDefect.
void updateBedLayers();
// Bed update of grids with several neighbours on a side (F 137 > 0), in
// place of the F 37 updates; `activeThickness` as for updateBedTSC1. The
// active layer is layer 1 of a two-layer bed, else BTopLayer; an active
// layer that ends negative stops the process with exit code -44.
void updateBedTSCLinked(double activeThickness);

// Log writers of the two-layer updates, each appending its lines to the
// process log; the second line shows Bedmove and the inactive thickness of
// bed cell r as they stand.
void warnErosionBelowFixedBed(int r, double value, double netChange);
void warnSumFractions(int r, double sumG, double netChange);
// `volumes` holds the new active-layer volume of each size 1..NoSizes.
void reportFractionError(int iter, int r, int cell, int q, const double* volumes, double netChange, double thick2,
                         double sumG);

// The two rules of the layer update that the two methods share.
enum class TwoLayerRule {
  FluxBalance = 1,       // F 37 = 1
  DepositionPickup = 2,  // F 37 = 2
};

// Bed change (m) of one size from its net sediment flux into the bed (kg/s)
// over one time step, for a bed of the given solid fraction and area (m2).
double bedChangeFromFlux(double flux, double timeStep, double solidFraction, double area);

// The two layers of one bed cell: thicknesses (m) and fractions of sizes
// 1..MaxSizes (slot 0 unused).
struct TwoLayerBed {
  double active = 0, inactive = 0;
  double activeFraction[MaxSizes + 1] = {};
  double inactiveFraction[MaxSizes + 1] = {};
};

// What one layer update did.
struct TwoLayerStep {
  double net = 0;          // change of the bed sediment (m) once no size loses more than the active layer holds
  double sumG = 1;         // sum of the fractions the update renewed
  double activeAfter = 0;  // the old active thickness plus the net change
  double refill = 0;       // thickness the inactive layer gave to refill the active layer, else 0
  double volume[MaxSizes + 1] = {};  // new active-layer volume of each size (m), never negative
  double fromBelow = 0;    // thickness of sizes the inactive layer gave where the active one held too little
};

// Updates the layers of one bed cell by the changes change[1..noSizes] (m) of
// its sizes, noSizes 2..MaxSizes. A net change within 1e-9 m leaves them as
// they are.
TwoLayerStep updateTwoLayers(TwoLayerRule rule, int noSizes, double activeThickness, const double* change,
                             TwoLayerBed& bed);

// The layer thicknesses of a bed of one size after the change `change` (m);
// the fractions are not touched. Returns the part of an erosion that the
// layers could not give (m, 0 or negative).
double updateOneSizeLayers(double activeThickness, double change, TwoLayerBed& bed);

// --- Multi-layer bed (F 37 = 3) and the bed update on linked columns ------
//
// With F 37 = 3 a bed cell r keeps a stack of layers 0..BTopLayer[r] of
// BSedDistrib, layer 0 at the bottom and the top one active, each with its
// solid fraction BSolidFraction[layer][r]; the solid volume of size q in a
// layer is thickness x solid fraction x fraction of q.

// Whether the per-size tables of the two-layer updates hold NoSizes sizes
// (and the per-size scratch, MaxSizes).
bool sizeTablesHold(TwoLayerRule rule);

// Sediment balance of size q at the bottom cell c of bed cell r (kg/s): the
// pick-up from the bed and the inflow from the four side neighbours and the
// top neighbour, minus the outflow of the bed-cell balance at the cell's own
// concentration.
double bottomCellBalance(int q, int r, int c);
// What of size q settles through the bottom face of cell c minus what bed
// cell r gives up (kg/s).
double settlingMinusPickup(int q, int r, int c);

// The top layer of bed cell r: BTopLayer[r], which must lie within
// 0..NoBedLayers; a value outside stops the process with exit code -44, a
// model without BTopLayer with exit code -1.
int topBedLayer(int r);

// Puts a change of `movement` m of size q onto the stack of bed cell r, in
// the packing of the top layer: a deposit (positive) onto the top layer, an
// erosion (negative) from the top layer down, each deeper layer giving the
// same solid volume. Returns the solid thickness (m of grains without pores,
// 0 or negative) of an erosion that the whole stack could not give.
double ErosionLayers(int r, int q, double movement);

// Moves the thickness x (m) of bed cell r from layer `from` into layer `to`,
// with the composition and solid fraction of `from`; `to` mixes them by
// solid volume. Moving nothing (x <= 0) changes nothing.
void computeChangeThicknessBedlayers(int from, int to, int r, double x);

// Merges layer a (1..BTopLayer[r]) of bed cell r into layer a - 1 and moves
// the layers above a down by one, clearing the slot of the old top layer;
// BTopLayer is left to the caller.
void mergeBedLayers(int r, int a);

// The layer i (1..BTopLayer[r]) whose merge into i - 1 changes the stack of
// bed cell r least: the smallest (h_i + h_i-1) x sum over the sizes of
// |f_i,q - f_i-1,q|, the first of equal values; layer 0 when no pair is
// below 100000.
struct LayerMerge {
  int layer = 0;
  double difference = 100000;
};
LayerMerge findLayersToMerge(int r);

// Solid fraction of a bed layer from the sorting of its grains: with the
// grain sizes on the log2 scale, 1 - (0.36 - 0.06 x their variance), held
// within 0.05..0.99. `fractions` and `diameters` hold sizes 1..noSizes;
// sizes the layer does not hold, or without a diameter, play no part.
double solidFractionFromSorting(int noSizes, const double* fractions, const double* diameters);

}  // namespace quelm
