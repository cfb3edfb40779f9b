// The level equations of the free surface (F 36 = 4 to 9) and what they
// share: the face factor and face term that couple a
// water column with its neighbours, the column solution carried to the grid
// corners, the wetting front at the edge of the wet area, and the report of
// columns whose equation looks wrong.
#pragma once

#include <vector>

#include "surface/surface_internal.h"

namespace quelm {

// --- Face factor and face term -------------------------------------------------

// The rule of the face factor: the F 36 method it serves, the F 278 variant
// (read only by method 7) and what F 154 = 5 adds to the first variant of
// method 7.
struct FaceFactorRule {
  SurfaceMethod method = SurfaceMethod::FroudeWeighted;
  int variant = 0;
  double smoothingAdd = 0;
};

// The weight of the coupling of a column with a neighbour, from the cosine a
// between the column's surface velocity and the direction to the neighbour
// and the column's Froude number b: in subcritical flow only neighbours
// downstream (a > 0) couple, in supercritical flow only those upstream. A
// method 7 variant above 7 has no factor (the control reader refuses it)
// and gives 0.
double surfaceFaceFactor(double a, double b, const FaceFactorRule& rule);

// The rule that F 36, F 278 and F 154 give.
FaceFactorRule faceFactorRuleFromControl();

// The weight that ties a column to a neighbour beside its flow, added to
// the face factor in every regime: 1 times the share
// 1 - a^2 of the face that lies across the flow (the full weight for a face
// at right angles to the flow, none for one along it). The face factor alone
// couples in subcritical flow only downstream and in supercritical flow
// only upstream, so a face across the flow (a = 0) has no weight: the level
// difference across a channel is then never compared with the pressure
// difference across, each column's change follows the columns downstream,
// and the columns of the outflow section, with none downstream, keep
// whatever tilt they had.
double acrossFlowWeight(double a);

// surfaceFaceFactor by the control values, with the weight across the flow.
double computeSurfaceCoefficientFactor(double a, double b);

// The wanted change of the level difference between a column and its
// neighbour at plan distance d: the pressure-head slope (pc - pn) / 9810 d,
// clamped to [-limit, limit], over d, less the present level difference
// zc - zn.
double surfaceFaceTerm(double pc, double pn, double zc, double zn, double d, double limit);

// surfaceFaceTerm of column top cell c against neighbour top cell n, from
// their pressures and the tops of the cells, with the limit of F 246.
double computeSurfaceFaceTerm(int n, int c, double d);

// The plan distance of the centres of cells a and b.
double computeCellHorizontalDistance(int a, int b);

// --- The column solution at the grid corners -------------------------------------
//
// The column values are Cf at the bottom cells. Each corner of a level
// block is moved once per update, also where two blocks share its grid line.

// Every corner moved by the relaxed mean of the columns around it (with
// F 36 = 9 set to that mean); the jump is kept in Grid2D surfaceChange.
void applySurfaceSolution();

// The same mean weighted by how far the flow of each column points at the
// corner (F 282).
void applySurfaceSolutionUpwind();

// F 229: 1 raises the dry-side corners of wet columns along the flow towards
// the column's level less the friction loss to the corner; 2 lifts the
// corners of a nearly dry channel column to the dry depth.
void advanceWettingFront();

// The column changes reach a corner as the mean of the columns around it,
// and that mean does not see a change that alternates from column to column
// across: corner levels that zigzag across the channel, with column means
// that alternate a little about a level surface, stay as they are (a tilted
// start left +-1 mm from grid line to grid line). One step of this filter
// moves the corner levels z of one grid line by -1/16 of the gradient of
// their roughness, the sum of the squared second differences: an
// odd-even zigzag goes in one step (a smooth envelope times it nearly so),
// a straight line is left as it is, and the line's mean level and mean tilt
// are kept. A line of fewer than three corners is left as it is.
void dampCornerZigzag(std::vector<double>& z);

// dampCornerZigzag on every grid line across (i fixed) of the level
// blocks whose columns on both sides all hold water and whose ends have no
// water beside them, each line once; `recordChange` adds its moves to the
// corners' change of the update (after applySurfaceSolution, which keeps
// it).
void dampSurfaceZigzagAcross(bool recordChange);

// Logs the bottom cells whose coefficients or solution look wrong (debug
// letters E and D).
void reportStrangeSurfaceValues();

// Head loss (m) of flow at `speed` over length L in water of depth D with
// Strickler coefficient M.
double frictionHeadLoss(double L, double speed, double D, double M);

// The lift of a wetting-front corner: the gap to the column level less the
// loss, scaled by the flow direction cosine and by how far the flow gets in
// a time step.
double wettingFrontLift(double columnLevel, double loss, double level, double cosine, double timeStep, double speed,
                        double L);

// --- The Froude-weighted level change (F 36 = 4) -----------------------------------

// The depth a supercritical column keeps, from its discharge per unit width
// q, its bed normal nz and its roughness ks: the normal depth of the
// Strickler law on the bed angle where it lies below the critical depth
// (a steep bed, where the supercritical flow runs at its normal depth), else
// the critical depth.
double supercriticalHeldDepth(double q, double nz, double ks);

// The depth that the supercritical flow of discharge per unit width q,
// depth y, reaches d metres further down a bed of normal nz and roughness
// ks: one step of the gradually varied flow, dy/dx = (S0 - Sf) / (1 - Fr^2),
// with the friction slope Sf of the Strickler law. On a mild bed it rises
// towards the critical depth, which it does not pass; y itself for a
// subcritical y.
double supercriticalDepthDownstream(double y, double q, double nz, double ks, double d);

// The depth after a hydraulic jump from depth y at discharge per unit
// width q (Belanger): y / 2 (sqrt(1 + 8 Fr^2) - 1).
double conjugateDepth(double y, double q);

// Assembles the level-change equation of every column (F 36 = 4).
void assembleSurfaceFroude();

// Holds the reference columns and reference-group surfaces in a level-change
// equation. The default driver's own sections hold the reference column and
// the first reference group only (F 36 = 7 the second group too); the
// modular driver holds every reference.
void holdSurfaceReferences(SurfaceDriver driver);

// F 36 = 4: assemble, hold the references, solve, carry the changes to the
// corners.
void changeLevelsByFroude(SurfaceDriver driver);

// --- The nine-point level changes (F 36 = 7 and 8) -------------------------------------

// The four diagonal neighbours of cell c, each reached through either side
// (north-east: east of north, else north of east); 0 where neither leads.
struct Diagonals {
  int ne, se, nw, sw;
};
Diagonals diagonalsOf(int c);

// The direction cosine between the velocity (u, v) and the plan vector
// (dx, dy) of length d; 0 for a still velocity or a zero distance, so a
// still column couples by the face factor of the zero angle.
double directionCosine(double u, double v, double dx, double dy, double d);

// F 246 third integer: the depth a supercritical column of `depth` and
// Froude number Fr keeps where its flow leaves a neighbour behind; 0 when
// the mode sets none (or the flow is not fast enough for it).
double supercriticalLimitDepth(int mode, double depth, double Fr);

// The pressures (Pa) that the head difference of one face reads: the top
// cell and the row cell of the column and of the neighbour, the cells below
// the two top cells, and the mean column pressures (F 233 = 6 and 7).
struct FacePressures {
  double top0 = 0, row0 = 0, below0 = 0, column0 = 0;
  double topK = 0, rowK = 0, belowK = 0, columnK = 0;
  bool layered0 = false, layeredK = false;  // the top cell is not the row cell
};

// The pressure-head difference (m) of a column against one neighbour, by
// F 233: 0 the top cells; 1, 2 corrected by the difference between top and
// row cell (minus, plus); 3, 4 by the difference to the cell below the top
// (only where both columns have one); 5 the mean of top and row cell; 6, 7
// the mean column pressures.
double columnHeadDifference(int option, const FacePressures& p);

// The surface levels of the two top cells a face compares: their tops, and
// (F 233 = 7) the highest and the lowest of their top corners.
struct FaceLevels {
  double surface0 = 0, surfaceK = 0;
  double highest0 = 0, lowest0 = 0, highestK = 0, lowestK = 0;
};

// The change of the level difference the head difference asks for: the head
// less the present level difference; F 233 = 7 asks only for what the head
// exceeds the span of the two tilted surfaces by, and never against the
// sign of the head.
double wantedLevelChange(int option, double head, const FaceLevels& z);

// The wanted change over distance d limited in slope to `limit`, and, where
// `floored`, not below `floor`.
double limitedFaceChange(double e, double d, double limit, bool floored, double floor);

// F 246 second integer: the centre coefficient `cap` of a column of Froude
// number Fr with the diagonal weight W (half the sum of the |cosines|)
// added near critical flow: 1 fully at Fr = 1, fading to nothing at 0.9
// and 1.1; 2 at least 1; 3 fading to nothing at 0.5 and 1.5.
double criticalDiagonalCentre(int mode, double cap, double W, double Fr);

// Assembles the pressure-gradient level-change equation of every column
// (F 36 = 7).
void assembleSurfacePressureEq();

// Assembles the nine-point level-change equation of every column (F 36 =
// 8).
void assembleSurfaceDeltaEq();

// F 36 = 7: assemble, hold the references, solve the nine-point equation,
// carry the changes to the corners (upwind with F 282), advance the wetting
// front (F 229).
void changeLevelsByPressureGradient(SurfaceDriver driver);

// F 36 = 8: assemble, hold the references, solve the nine-point equation,
// carry the changes to the corners.
void changeLevelsByNinePoint(SurfaceDriver driver);

// --- The conveyance level equation (F 36 = 9) ---------------------------------------------

// The conveyance (m3/s per metre of level difference) of a side of area A
// and depth h (at least 1e-5 m) between two cell centres L apart, carrying
// Q kg/s: the Manning-Strickler law with coefficient M, linearised about
// the side's speed (at least 0.001 m/s). A side without area, or of no
// length, has none.
double sideConveyance(double M, double Q, double A, double h, double L);

// The momentum term of a side of area A and depth h between centres L
// apart, from the normal speeds uc of the column and un of the neighbour:
// it drives the water from the faster side, and turns with the flow.
double momentumTransfer(double A, double h, double uc, double un, double L);

// Builds the conveyance equation of the columns and their start levels
// (the mean corner levels), with the previous level as storage when F 322
// asks for it. Each column's row is its bottom cell.
void assembleSurfaceConveyance();

// Adds the velocity-difference term of every side between two columns.
void addSurfaceMomentumTerm();

// F 36 = 9: assemble, hold the references and add the group discharges,
// solve, set every corner to the mean level of its columns.
void changeLevelsByConveyance();

// --- The column volume balance (F 36 = 5 and 6) ---------------------------------------------

// The coupling of a column with the neighbour across one side from the
// side's flux q per height: an inflow ties the column to the neighbour
// upstream, an outflow adds to the column's diagonal.
struct SideBalance {
  double neighbour = 0, diagonal = 0;
};
// `intoColumn` is the sign of q that flows into the column (+1 on the south
// and west sides, -1 on the north and east sides).
SideBalance sideBalance(double q, int intoColumn);

// The level change (m) of a column of plan area `area` (m2) that gains
// `gain` m3/s over `interval` s: what it stores raises its surface.
double columnStorageChange(double gain, double interval, double area);

// The water that the columns around a grid point bring it: the sum of their
// plan areas (m2) and of their areas times their level changes (m3).
struct ColumnWater {
  double area = 0, volume = 0;
};

// Adds a column of plan area `area` whose level changes by `change`. A
// column without a plan area holds no water and adds nothing.
void addColumnWater(ColumnWater& water, double area, double change);

// The level change (m) of a grid point that the columns' `water` moves: the
// volume over the area. A column holds its area times the mean depth of its
// four corners, so each column's change times its area comes back over its
// corners, whatever the areas (a plain mean of the changes gains or loses
// water wherever the columns around a point differ in area). A point
// without column area keeps its level (change 0): a mean of the changes of
// columns that hold no water would move water that is nowhere.
double pointChange(const ColumnWater& water);

// The level changes (m) of grid points shaped by another rule than their
// columns' water (`shaped`, e.g. weighted by the flow), moved so that they
// keep that water: the volume they give (each change times its point's
// column area, as pointChange keeps it) falls short of the columns' volume,
// and the shortfall is spread by area over the points with column area,
// which all shift by the same amount. A weighted mean of the columns'
// changes alone gains or loses water wherever the weights favour the
// columns that rise or fall. Points without column area keep their shaped
// change: they hold no water.
std::vector<double> waterKeepingChanges(const std::vector<ColumnWater>& water, const std::vector<double>& shaped);

// The two halves of waterKeepingChanges, for points spread over processes:
// the column area and the water that the shaped changes miss, summed over
// the points whose `counted` entry is true (every point when `counted` is
// empty), and the changes shifted by a total of such sums. A process of a
// chain counts only the points it owns, so that the chain's sums take the
// shared line once, and every process shifts by the chain's total.
struct WaterShortfall {
  double area = 0, volume = 0;
};
WaterShortfall changeShortfall(const std::vector<ColumnWater>& water, const std::vector<double>& shaped,
                               const std::vector<bool>& counted);
std::vector<double> shiftedChanges(const std::vector<ColumnWater>& water, const std::vector<double>& shaped,
                                   const WaterShortfall& total);

// A corner of the surface: where it lies in plan (x, y) and the water of the
// columns it is a corner of.
struct PlacedCorner {
  double x = 0, y = 0;
  ColumnWater water;
};

// The level change (m) of each corner: the corners that lie at one place
// take one change, the pointChange of all their columns' water, so the
// changes add up to the volume the columns store however many grid points
// share a place (the outline of a nested window holds up to four: the
// coarse point and the fine points moved onto it).
std::vector<double> placedCornerChanges(const std::vector<PlacedCorner>& corners);

// Balances each column's inflow and outflow of the last iteration into a
// level change and adds the changes to the corners of the whole grid. In a
// transient run each column stores what it gained since the previous
// update (the flow's pressure correction carries the same storage, so the
// water goes where the flow took it); in a steady run, where a column has
// no storage, the changes are coupled upwind through the side fluxes and
// solved with the cell solver, and a column without outflow keeps its level
// (logged once).
void assembleSurfaceContinuity();

}  // namespace quelm
