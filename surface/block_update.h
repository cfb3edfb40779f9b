// The per-block surface update (F 36 = 1 and 11..17): the level change of
// each water column, its spread over the column's four grid corners, and the
// levels at the discharge groups and the level limiters that follow.
#pragma once

#include "model/params_named.h"

namespace quelm {

// --- Level change of a column ----------------------------------------------------

// What the level change of one column reads from its top cell and the water
// surface above it.
struct TopCellFlow {
  double netOutflow = 0;    // horizontal and bottom fluxes out of the top cell, kg/s
  double columnInflow = 0;  // horizontal fluxes into every cell of the column, kg/s
  double surfaceFlux = 0;   // the flux through the surface face, m3/s
  double area = 0, areaZ = 0;  // surface face: area and its vertical component
  double nx = 0, ny = 0, nz = 0;  // surface face: unit normal
  double u = 0, v = 0, w = 0;     // top cell velocity, w at the surface
  double pressure = 0, halfHeight = 0;  // top cell pressure (Pa) and Ckdist
  double headAtOutlet = 0;  // outletPressureHeadExcess: the pressure's constant, m
};

// The rise of the water surface (m/s) from the volume fluxes per plan area
// (m/s, upwards positive) through the bottom faces of the top cell (nearer,
// its half height halfTop) and of the cell below it (farther, halfBelow):
// in a long wave the vertical flux grows linearly from the bed to the
// surface, so it is extrapolated over the top cell's height. The top
// cell's own centre lies below the surface, where that flux is smaller by
// its share of the depth (5/6 in 3 even layers), and a level moved by it
// ran slow by the inverse square root of that share (9 % in 3 layers).
double surfaceRise(double nearer, double farther, double halfTop, double halfBelow);

// The level change of a column (m) by the method: 1 from the pressure head
// under the surface, 11..17 from the fluxes of the top cell or the column;
// other methods have none. relax is F 175, blend F 254.
double blockLevelChange(SurfaceMethod method, const TopCellFlow& f, double timeStep, double relax, double blend);

// The groundwater level of a column of the lower-layer block after an
// update: it follows half the gap between the ground's top (groundTop, the
// column's new level) and the bed of the column above (bedAbove); it is the
// water level above where that lies higher than the ground, and never above
// the ground otherwise.
double coupledGroundwaterLevel(double level, double groundTop, double bedAbove, double waterAbove);

// --- Corners of a column -------------------------------------------------------------

// The shares of a column's change at its corners A (i, j), B (i, j-1),
// C (i-1, j) and D (i-1, j-1).
struct CornerWeights {
  double a = 0.25, b = 0.25, c = 0.25, d = 0.25;
};

// The change towards the corners the depth-averaged flow points at. along13
// and along24 are the flow times the diagonals D->A and C->B. In
// subcritical flow (froude < 1) a falling level (change < 0) moves the
// upstream corners instead. `even` is added to every weight before they are
// scaled to sum to 1.
CornerWeights flowDirectionWeights(double along13, double along24, double froude, double change, double even);

// The depth-averaged Froude number at and above which the flow of a column
// is a current whose direction the weights follow in full.
constexpr double kCurrentFroude = 0.05;

// The weights towards the flow (towardsFlow, from flowDirectionWeights) of
// a column whose depth-averaged flow has Froude number `froude`, leaning on
// the flow in proportion to froude / kCurrentFroude below that number and
// spread evenly over the rest. In still water the flow has no direction of
// its own: the velocities are the gravity waves' (or round-off), and
// weights taken from them put a rising level where the waves run to and a
// falling one where they come from, which steepens every wave until the
// flow diverges.
CornerWeights currentWeights(CornerWeights towardsFlow, double froude);

// The weights of a column on the edge of the water: a side without a
// neighbour column gets more of the change.
struct MissingSides {
  bool south = false, north = false, west = false, east = false;
};
CornerWeights edgeColumnWeights(CornerWeights w, MissingSides missing);

// One column's step h at a corner of depth `depth`: at most a tenth of the
// depth either way, and never less than minDepth of water left.
double limitedCornerStep(double h, double depth, double minDepth);

// --- Levels at the discharge groups and the limiters ----------------------------------

// The friction loss (m) over `length` of flow whose speed squared is
// speedSq (signed: |q| q gives a loss against the direction of q) in a
// column of half depth halfDepth with roughness height ks.
double frictionLoss(double length, double speedSq, double halfDepth, double ks);

// The level of a group face's corner from the levels of the grid points
// inward from it, nearest first (count of them 1..4, fewer at a narrow
// block), and the level difference H over one cell: an outflow corner one
// drop below its nearest inner point, an inflow corner the weighted mean of
// the inner points raised by 1, 2, 3, 4 drops.
double groupCornerLevel(bool inflow, const double* inner, int count, double drop);

// The Froude number of unit discharge qu (m2/s) in water of the given
// depth; a corner without depth counts as supercritical.
double depthFroude(double qu, double depth);

// Limiter 2: how far the upper corner of a segment comes down, where the
// level falls by `fall` along it, more than the friction loss `loss`, in
// subcritical flow at both ends; otherwise 0.
double frictionDropExcess(double fall, double loss, double froude1, double froude2);

// Limiters 3 and 4: a corner at z between neighbours a and b on a grid
// line, `span` apart: 3 within a tenth of the span of their mean, 4 from 3 %
// of the span below the lower to 1 % above the higher.
double neighbourClampedLevel(int option, double z, double a, double b, double span);

// The levels at the faces of every discharge group from the friction slope
// of the top cell (faces of top cells only).
void setGroupBoundaryLevels();

// The levels of the first outflow group (TimeiZRef) and of every inflow
// group (TimeiZRef2) from the time series at Time, where positive (faces of
// bottom cells only).
void setTimeSeriesGroupLevels();

// The limiter of F 178 (1 to 4) on the corners of block bn.
void limitSurfaceLevels(int bn);

// The corners of the first outflow group at least MinSurfaceDepth above
// the bed.
void keepOutflowDepth();

// The outlet's reference level when no time series gives one: taken once,
// before the first update, as the mean level of the corners of the first
// outflow group's faces (ZRef, the reference level of the default
// method's outflow side), and held there after every update, so that the
// surface keeps its anchor where the group's friction slope only
// extrapolates the inner levels.
void takeOutletReferenceLevel();
void holdOutletReferenceLevel();

// The pressure head (m) that the top cells of the first outflow group's
// faces carry above the depth under their centres: the free constant of
// the pressure, seen where the level is held. 0 without an outflow group.
double outletPressureHeadExcess();

}  // namespace quelm
