// Free surface: the updates of the water surface that the flow solver calls,
// and the two-dimensional water-level equation that the level methods, the
// sediment loop and the exports share.
#pragma once

#include <vector>

#include "model/params_named.h"

namespace quelm {

struct GroupCarriage;

// What discharge groups bring in and take out (m3/s), whether there is an
// inflow and an outflow among them, and whether an outflow follows the flow
// (takes what comes) instead of taking a discharge of its own.
struct GroupBalance {
  double in = 0, out = 0;
  bool inflow = false, outflow = false, follows = false;
};

// --- Surface update ------------------------------------------------------------

// Why free-surface method `method` (F 36) cannot serve the run, or null
// when it can: the methods that change the levels per time step (5, 6, 11
// to 17, 50) in a steady run, the levels from the top-cell pressure (1) in
// one, the rigid shift (3) without a time-series level, and the values from
// 18 on but 50, which change no level.
const char* surfaceMethodOutOfSituation(const SurfaceMethodTraits& method, bool transient, bool timeSeriesLevel);
// Why the method cannot move the levels of a grid of `layers` layers, or
// null.
const char* surfaceMethodWithoutLayers(const SurfaceMethodTraits& method, int layers);
// Why the method cannot move the levels of a grid of `layers` layers, two
// or more, or null: the levels from the column inflow (12) and from the top
// cell's loss (11) read what a solved step leaves over, and a tilted lake
// stays still.
const char* methodThatLeavesALakeStill(const SurfaceMethodTraits& method, int layers);
// Why the second-order time term (F 208 = secondOrderFlag above 0) cannot
// make a transient run under the method second order, or null.
const char* secondOrderTimeUnderMovingSurface(const SurfaceMethodTraits& method, bool transient, int secondOrderFlag);

// Why free-surface method `method` (F 36) cannot carry a discharge that
// the time series changes in a transient run, or null when it can: every
// method whose flow stores no water under the surface but the kinematic
// levels (50) and the rigid shift (3), when it moves the levels
// (`movesLevels`; the reference-cell method 0 needs its cell). The column
// volume balance (5, 6) carries the wave.
const char* methodWithoutStorageOfAChangingDischarge(const SurfaceMethodTraits& method, bool movesLevels);

// Why free-surface method `method` cannot follow a level series that moves
// the outlet within the run, or null when it can: the same methods as for a
// changing discharge, whose flow stores no water while the series asks the
// reach to store what lies between its levels.
const char* methodWithoutStorageOfALevelSeries(const SurfaceMethodTraits& method, bool movesLevels);

// Why the kinematic levels (F 36 = 50) cannot run with corner rule
// `pointMethod` (F 227), or null when they can: a rule other than 0, 1 and
// 2 moves no grid corner, while in a transient run the flow stores the
// water its columns gain under the surface; no level would hold it.
const char* kinematicCornersStill(const SurfaceMethodTraits& method, int pointMethod, bool transient);

// Why the surface flux pass (F 226 = 1) cannot run, or null when it can: in
// a steady run the water its top faces pass has no time step to raise a
// level, so the run's continuity takes it for a defect.
const char* surfaceFluxPassOutOfSituation(int fluxPass, bool transient);

// Why the surface flux pass (F 226 = 1) cannot run in a transient run under
// free-surface method `method`, or null when it can: the methods that take
// the levels from the top cells' pressures (1, 2, 4, 7, 8, 10) store no
// water, so what the top faces pass goes into no level, and the open
// surface holds the pressures they read.
const char* surfaceFluxPassUnderPressureLevels(int fluxPass, const SurfaceMethodTraits& method, bool transient);

// The balance of the discharges given to `groups` (those without faces left
// out).
GroupBalance groupBalance(const std::vector<GroupCarriage>& groups);

// Whether the groups bring in more or less than they take out, by more than
// 1 % of the larger and more than 1 l/s; never when an outflow follows the
// flow or the groups lack an inflow or an outflow.
bool groupDischargesApart(const GroupBalance& b);

// Why free-surface method `method` (F 36) is not moved by flow solver
// `solver`, or null when it is: the fast solver (F 170) runs neither the
// per-block updates (1, 11 to 19) nor the kinematic levels (50), so under
// it their surface would stay where it started.
const char* surfaceMethodOutsideFlowSolver(const SurfaceMethodTraits& method, FlowSolver solver);

// Why free-surface method `method` leaves the levels of a time series
// (timei H, I or J lines) unused, or null when it takes them or there are
// none: the column balances (5, 6) move every level by the water its column
// gains, the outlet's too, and hold no reference level.
const char* levelSeriesUnusedBy(const SurfaceMethodTraits& method, bool transient, bool timeSeriesLevel);

// Why the reference-level correction (F 116 = 1 to 9, which the default
// driver runs in place of free-surface method `method`) cannot serve the
// run, or null when it can: it moves levels only with F 36 = 4 and only
// those of the reference column and group, which a transient run may want.
const char* levelCorrectionOutOfSituation(int option, const SurfaceMethodTraits& method, bool transient);

// What grid algorithm `gridAlgorithm` (F 64) builds a block's levels from,
// the water surface included, when it builds them from something other
// than the surface: "the levels of G 3" or "the block's uniform levels"
// (a block whose zLevelFlag is not 1); null when the cells follow the
// surface or the algorithm is not one of the layered ones.
const char* levelsBuiltWithoutSurface(int gridAlgorithm, int zLevelFlag);

// Whether free-surface method `method` computes subcritical reaches only:
// the corner-level methods of the steady surface update (F 36 = 2, 7, 8, 9,
// 10) hold the outlet at its level and spread the levels upstream from it,
// and on a supercritical reach they diverge or stop away from its depth.
// F 36 = 4 holds supercritical columns at their normal or critical depth.
bool surfaceMethodSubcriticalOnly(const SurfaceMethodTraits& method);

// The Froude number of a discharge `q` (m3/s) passing a section of `area`
// (m2) whose deepest column is `depth` m deep: the mean velocity over the
// wave speed of that depth (the section's lowest Froude number).
double sectionFroude(double q, double area, double depth);

// The critical depth (m) of a rectangular section flowing `depth` m deep at
// Froude number `froude`: depth x froude^(2/3).
double criticalDepthOfSection(double depth, double froude);

// Ends a water-flow run (-1, the reason in the log) whose free-surface
// method is outside its situation (a transient run whose time series
// changes a group's discharge included); nothing when the surface is held (K 2)
// or in the sediment loop. Warns once when the grid algorithm builds a
// block's cells without its moved surface, and once when a method that
// computes subcritical reaches only is given a discharge group whose
// section the water passes supercritically at the start.
void refuseSurfaceMethodOutsideItsSituation();

// One free-surface update: the reference level and pressure over the process
// chain, the levels moved by the F 36 method, the interface levels exchanged
// with the neighbouring processes and the grid regenerated. Hands over to
// surfaceModular with F 323 > 0. Every process calls it at the same point of
// the flow solution.
void surface();

// The same update by one operation per step (F 323 > 0).
void surfaceModular();

// The per-block surface update of F 36 = 1 and 11..19 (block 2 for the
// yield block).
void surface_tfs(int flag, int block);

// F 36 = 50: adds to each column's level change (Bsurfchange) the water
// that crossed the bottom face of its top cell in one time step, over the
// column's area. Called in the last inner iteration of an outer iteration.
void solveSurfaceUnstructured();

// F 36 = 50: moves the grid corners by the gathered column changes (F 227:
// 0, 1 the mean of the corner's columns by their areas, 2 weighted by the flow
// direction and the Froude number, 3 and more not at all), each corner
// once, smooths (F 154 = 1), regenerates the grid (F 37 = 0 or F 166 = 1)
// and clears the changes.
void updateSurfaceUnstructured();

// The weight of a column at a grid corner for F 227 = 2, from the column's
// Froude number and the corner's offset (dx, dy) from the column centre
// against the column's velocity (u, v): below Froude 0.5 the share of
// "upstream" (1 for a corner straight upstream, 0 straight downstream),
// above 1.5 its complement, linear between.
double froudePointWeight(double froude, double dx, double dy, double u, double v);

// The same for cell `cell` of the column at corner (i, j).
double computePointWeightFroude(int cell, int i, int j);

// --- Two-dimensional water-level equation ------------------------------------
//
// One value per water column, held in Cf at the column's first (bottom)
// cell, GridZ[i][j][0]; the coefficients Cae, Caw, Can, Cas (and for the
// nine-point form Caee north-east, Cass south-east, Cann north-west, Caww
// south-west) carry the neighbours. A column is held at v by Cap = 1e20 and
// Csource = 1e20 v.

// Sweep patterns of solveSurfaceEquation.
enum SurfaceSolveMode {
  SurfaceSolveFivePoint = 4,   // point sweeps over the bottom cells, rising then falling
  SurfaceSolveNinePoint = 8,   // four sweep directions per pass, diagonal neighbours too
  SurfaceSolveLines = 42,      // i falling, j rising then falling, 3 passes
};

// Holds the reference columns and the reference-group columns at their
// levels (or level changes), and with F 36 = 9 adds the group discharges.
void setSurfaceEquationBoundaries();

// Solves the assembled column equation in place in Cf by point Gauss-Seidel
// with the fixed sweep counts of the mode (F 239). No convergence test.
void solveSurfaceEquation(int mode);

// Depth (Bdepth), depth-averaged Froude number (Bfroude) and, with F 233 = 6
// or 7, the mean column pressure (Bpres) of the bed cells first..last.
void computeFroudeDepth(int firstBedCell, int lastBedCell);

}  // namespace quelm
