// Inside the free-surface update: the reference values of one update, the
// two drivers, and the operations of the steps that the drivers call.
#pragma once

namespace quelm {

// The two drivers differ in a few rules (the reference column, the water
// volume, the debug texts); a service used by both takes the driver.
enum class SurfaceDriver { Default, Modular };

// Reference values of the current update (findSurfaceReference). ZRef lives
// across updates in the run state.
inline int iSurfLocal = 0;      // top cell of the reference column, 0 when dry
inline int iSurfLocal2 = 0;     // top cell of the second reference column, or 0
inline double GlobPresRef = 0;  // reference pressure after the chain combination, Pa
inline double ZRef2 = 0;        // level of the second reference, m
inline double PresRef2 = 0;     // pressure of the second reference, Pa

// Set once the "rezizo-t" header of the rigid shift has been written, one
// flag per driver.
inline int RigidShiftHeaderWritten[2] = {0, 0};

// The top cell of column (i, j): its first cell GridZ[i][j][0] followed up
// through Ccellt; 0 for a dry column or one outside the structured grid.
int columnTopCell(int i, int j);

// The level of the top of cell c (Czcenter + Ckdist).
double cellTopLevel(int c);

// The reference column, cells, level and pressure of this update, combined
// over the process chain (tag 0). Returns false when the update must not go
// on (a dry reference column on a single process: the pause is logged and
// passed). In a chain a process without a reference cell ends every process
// of the chain with exit code -5; a single process without one after the
// group fallback ends with -5 too.
bool findSurfaceReference(SurfaceDriver driver);

// ZRef (and ZRef2 with a second reference cell) from the time series at Time.
void interpolateReferenceLevels();

// The chain combination of the reference pressure and level (tag 0): every
// process ends with the last process's level and its pressure carried
// upstream across the interface pressure jumps.
void combineReferenceOverChain(SurfaceDriver driver);

// Overwrites the levels of the outer grid lines of block 1 with the
// neighbours' levels of the same lines (tags 70 and 71). A line of more than
// 1000 points, or a neighbour sending another count, ends the run with -1.
void exchangeSurfaceLevelsMPI();

// The levels of every grid point of the plain 3D blocks raised by the
// difference between ZRef and the level at the reference point (F 36 = 3).
void shiftSurfaceRigidly(SurfaceDriver driver);

// Old values kept, the grid rebuilt from the new levels, its geometry,
// columns and fluxes recomputed. A generator that reports full arrays ends
// the run.
void regenerateGridAfterSurface();

// --- Operations of the level methods and the steps around them --------------
//
// Built with their methods; until then each logs once that it is not built
// and changes nothing.
void changeLevelsByMethod(SurfaceDriver driver, int method);
double computeTotalWaterVolume();
double computeLevelWaterVolume();
void fixOutletLevel();
void adjustPressureAfterSurface();
void setBoundarySurfaceLevels(double level);
void setNestedBlockLevels();
void matchNestedPressure();
void smoothSurfaceLevels();
void surface2DLL();

}  // namespace quelm
