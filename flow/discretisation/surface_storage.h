// Storage of the water surface in the pressure correction of a transient
// run whose levels follow the water each column gains: the column volume
// balance (F 36 = 5 and 6) and the kinematic levels (F 36 = 50).
//
// Under a rigid lid the pressure correction makes every cell pass on what
// it receives, so a change of the inflow reaches the whole channel within
// one time step and no wave travels. With the storage, the top cell of
// every column may take in or give off water by raising or lowering its
// level, and the pressure stands for that level: a level change dz is a
// pressure change of rho g dz at the top of the column. The correction then
// solves the water's continuity with the surface's storage,
//   A (p - p0) / (g dt) + net outflow (kg/s) = 0,
// p0 the top cell's pressure at the start of the time step and A the
// column's plan area, and the momentum feels the rise of the surface as a
// pressure gradient: a discharge change runs down a channel as a wave at
// the shallow-water celerity.
#pragma once

namespace quelm {

// Whether the pressure correction carries the surface's storage: a
// transient run with the surface update on and moved by the column volume
// balance or the kinematic levels. Without it the kinematic levels' open top
// let a raised inflow leave through the first columns' surface with no
// pressure to carry it on: the levels rose where the water came in and
// fell elsewhere, the inlet ran dry, and no step converged.
bool surfaceStorageInPressureCorrection();

// Plan area (m2) of the column whose bottom cell is b: the horizontal area
// of its bed face (the vertical part of its area vector), 0 without one.
double columnPlanArea(int b);

// The storage coefficient (kg/s per Pa) of a column of plan area `area`
// (m2) over a time step `dt` (s): the water that a pressure rise of 1 Pa at
// its top stores in it, per second.
double surfaceStorageCoefficient(double area, double dt);

// The storage of the surface since the start of the time step, taken from
// the continuity source of the top cells (Csource, kg/s). The first call in
// a time step remembers the top cells' pressures of its start.
void addSurfaceStorageSources();

// Forgets the pressures of the start of a time step, when a flow solution
// starts: its first time step remembers its own. The columns' stores are
// emptied too, unless the flow solution continues the sediment loop.
void forgetSurfaceStorageStart();
// Whether a flow solution is a time step of the sediment loop after its
// first, which goes on from the steps before it.
bool continuesSedimentSteps();

// The column volume balance moves the levels by the water each column gained
// since the previous update. A time step that ends without an update (F 105
// above 1, or an update held back by F 224) adds what each column gained in
// it (the net inflow of its cells in the last iteration of the step, kg/s,
// times the step) to the column's store; the update takes the store and
// empties it. Storing the gain of the updating step for all of them made
// water under a changing discharge.
void storeColumnGainsOfStep();
// The water (kg) stored for the column whose bottom cell is b since the
// previous update, 0 without a store.
double storedColumnGain(int b);
// The water (m3) that cell c holds beyond its volume: for a top cell, its
// column's store of the steps since the previous update, which the grid
// takes only at the next update; 0 for any other cell.
double storedCellWater(int c);
// The top-cell pressure stands for the column's level: at convergence its
// rise over a step is rho g times the rise the column's stored water gives
// it. A step that ends unconverged leaves the two apart, and as each step
// starts from the pressure the last one left, the difference grew step by
// step where a column's inflow converges slowly: the wet edge of a bank
// rose 2 cm above the river while the flow, reading the pressure, saw it
// level. After the update the column's pressures are shifted by
// pressureShiftForRise, so that the next step starts from the level the
// water holds. At convergence the shift is 0. Columns wet all over are left
// as they are (surface/column_balance.cpp says why).
double pressureShiftForRise(double rise, double pressureRise);
// Shifts the pressures of the column whose bottom cell is b so that its top
// cell's rise since the start of the time step stands for `rise` (m), the
// rise its stored water gave it over the step; nothing where the step's
// start is not remembered.
void alignColumnPressure(int b, double rise);
// Empties the stores after an update has taken them.
void emptyColumnGainStores();

// The depth ratio (D + rise) / D of a column of depth D (m) whose surface
// has risen by `rise` (m; negative when it fell), 0 for a column emptied,
// 1 for a column without depth.
double storedDepthRatio(double depth, double rise);

// The ratio by which the faces of cell c have grown in height over the
// time step so far: the depth ratio of its column with the rise its top
// cell's pressure stores since the start of the step. 1 where the
// correction carries no storage or before it has remembered the start.
double surfaceStorageForceFactor(int c);

// False when surfaceStorageForceFactor is 1 for every cell, so that a loop
// over the cells may skip it.
bool surfaceStorageForceFactorsVary();

// The storage coefficient on the centre of the pressure correction of cell
// c: that of its column for a top cell, 0 for any other cell or when the
// correction carries no storage.
double surfaceStorageOnCentre(int c);

// Whether the top faces carry the flux of their cells' velocity, so that
// water leaves and enters through the water surface: the kinematic levels
// without the surface's storage, and the water-surface flux pass (F 226 = 1)
// under any method.
bool topFacesPassOwnFlux();

// The open water surface. Where the top faces pass water and no storage in
// the pressure correction holds it, a zero-gradient correction at the
// surface, as on every other boundary, leaves no boundary that lets water
// out: the source of the water the surface passes does not add up to 0 and
// the equation has no solution. What the solver then left in the correction
// depended on its sweeps and on the blocks of a chain: a flood chain under
// F 36 = 2 with the flux pass parted from one process by 0.035 of the
// largest speed in 20 steps. The correction there holds 0 above the
// surface, where the water meets the air, as on an open boundary: a
// correction in a top cell moves water through its top face as through a
// face to a neighbour. At convergence the correction is 0 and the term
// vanishes.

// Whether the pressure correction holds 0 above an open water surface: a
// transient run whose top faces pass water that no storage holds. A steady
// run keeps its zero gradient there: its solution passes no water through
// the surface, and an open surface let the correction send the continuity
// errors of the iterations out through it (a channel's outflow fell 5 %
// short of its discharge).
bool openSurfaceInPressureCorrection();

// The coefficient (kg/s per Pa) of a top face of area `area` (m2) towards
// the correction of 0 above the surface, from the inverse centre
// coefficient `invAp` of the U equation of its cell: that of a face to a
// neighbour, 1000 A^2 invAp.
double openSurfaceCoefficient(double area, double invAp);

// The open surface's coefficient on the centre of the pressure correction
// of cell c: that of its top face for a top cell where the correction holds
// 0 above the surface, 0 for any other cell or run.
double openSurfaceOnCentre(int c);

}  // namespace quelm
