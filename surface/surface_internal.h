// Inside the free-surface update: the reference values of one update, the
// two drivers, and the operations of the steps that the drivers call.
#pragma once

#include <functional>
#include <vector>

#include "common/arrays.h"
#include "flow/discretisation/column_storage.h"
#include "grid/column_walk.h"
#include "model/params_named.h"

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
// Whether this process's block ends at a join of a chain (MPI block mode, a
// process after it): its reference column is the column it shares with the
// next block, whose level the exchange of the levels sets.
bool blockEndsAtJoin();

// The level at which the reference column (iPres, jPres) is held: the mean
// level of its two corners on the last grid line of block 1, which is the
// outflow section, when its top cell is iSurfLocal; else the level of the
// top of iSurfLocal. The column's centre would stand half a column of
// surface slope above the outlet.
double referenceSideLevel();

// The water level of the outflow section, the last grid line of block 1:
// the mean over its wet columns of each one's side level (the mean of its
// two corners), weighted by the side's length, with the lowest and the
// highest corner level; the reference column's side level when no column
// of the line is wet.
struct SectionLevel {
  double mean = 0, lowest = 1e300, highest = -1e300;
  int columns = 0;
};
SectionLevel outflowSectionLevel();

// The block whose cells include cell c; 0 when none does.
int blockOfCell(int c);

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

// Metres of water per pascal of the corner correction (1 / 9810).
inline constexpr double kHeadPerPascal = 1.01937e-4;

// True for block bn when the level methods move its surface: not skipped
// and flagged by G 26.
bool surfaceLevelBlock(int bn);

// The edge of the wet area when the surface moves by the columns' changes
// (the column volume balance and the kinematic levels): the plan areas of
// the dry columns beside the wet ones, by the corner grid's index of
// surface/dry_corners.h (taken before the move); the share of the area
// around corner (i, j) that columns with cells cover; and the corners at
// the edge held to the water beside them and above their bed, the water a
// limit moves kept (`before`: the corner levels before the move).
std::vector<double> dryColumnAreas();
std::vector<double> cornerLevelsBefore(const std::vector<double>& dryAreas);
double wetShareAround(int i, int j, const std::vector<double>& dryAreas);
void limitEdgeCorners(const std::vector<double>& before, const std::vector<double>& dryAreas);

// --- Level change from the pressures (F 36 = 0, 2 and 10) --------------------

// The level change of a corner at level z under pressure p against the
// reference pressure and level, relaxed: the surface rises where the
// pressure head under it stands above the reference.
double pressureLevelChange(double relax, double p, double pressureRef, double z, double levelRef);

// The change raised so that the corner's depth after it is at least the
// depth at which velocities u, v have the Froude number limitFroude.
double froudeLimitedChange(double change, double u, double v, double limitFroude, double depth);

// The band of levels the slope limit allows a corner; crossing bounds
// (lower above upper) keep the corner where it is.
struct SlopeBounds {
  double upper, lower;
};
double slopeLimitedChange(double change, double z, SlopeBounds bounds);

// The top-pressure samples of one column (F 143): their count, the sums of
// pressure, counter, counter squared and counter x pressure.
struct PressureSamples {
  double count, sum, sumIter, sumIter2, sumIterPres;
};
// One pressure of the samples: mode 2 their mean, mode 1 the least-squares
// line through them at `counter`; a single sample stands as it is.
double sampledColumnPressure(const PressureSamples& s, int mode, double counter);

// The corner correction of the modular driver: every surface corner moved
// by its pressure head against the reference column.
void correctSurfacePressure();

// The corner correction of the default driver: the same from the sampled
// pressures with F 143 = 1 or 2, and without the column pressures of F 233
// and the Froude floor when a second reference weights the corners.
void correctSurfaceFromPressures();

// F 36 = 10: a level field solved from level x along the surface flow (the
// column of reference cell r held at x), each corner moved towards it plus
// the pressure head of its columns.
void setSurfaceFromPressureLevel(int r, double x);

// Sum over the cells given (0 = none) of the mean pressure of each cell and
// the cells below it.
double averageColumnPressure(int c1, int c2, int c3, int c4);

// --- Water volume, outlet level and pressure after the update ----------------

// Sum of the cell volumes of the columns of the level blocks.
double computeTotalWaterVolume();

// The water of the level blocks measured from the corner levels: per column
// the mean of its four corner levels times its bed area. Differences of it
// are volume changes while the bed and the wet columns stay as they are.
double computeLevelWaterVolume();

// The corners on the open sides of the reference group's top columns set to
// ZRef.
void fixOutletLevel();

// A corner of a grid line across the outflow section: its j, its distance
// along the line (m), its share of the section's width (m) and its level.
struct SectionPoint {
  int j;
  double across, weight, level;
};
// The levels an outflow section is held at: its width-weighted mean at
// `held`, sloping across as the line before does.
struct SectionShape {
  double held = 0, slope = 0, centre = 0;
  double levelAt(double across) const { return held + slope * (across - centre); }
};
// The shape of the outlet line `outlet` held at `held`, its slope across the
// least-squares slope of the corners of the line before (`before`), each
// weighted by its share of the width.
SectionShape heldSectionShape(const std::vector<SectionPoint>& before, const std::vector<SectionPoint>& outlet,
                              double held);

// The outflow section (the east sides, on the last grid line of block 1, of
// the columns whose top cells border a face of an outflow group) held at
// ZRef, the level the run holds the outlet at: its mean across at ZRef and
// its slope across that of the line before, their previous levels with them.
void holdOutflowSectionLevel();
// Whether a level method holds the outflow section itself (not a reference
// group's sides, fixOutletLevel): on the last process of a chain, without a
// second reference or a reference group of G 6.
bool outletSectionHeld();

// F 128: -1 clears the pressures; 2 raises the pressures of the column
// upstream of every side crossed supercritically to the critical-flow level.
void adjustPressureAfterSurface();

// The pressure that stands for the energy level of critical flow over a
// side (bed level zb, discharge per area m) less the velocity head u, v of
// the upstream top cell, measured from the reference.
double criticalSidePressure(double zb, double m, double u, double v, double pressureRef, double levelRef);

// --- Corner columns, boundary levels, smoothing and nested blocks -----------------

// The value of a column of the time series (TimeiZRef, TimeiZRef2) at Time;
// a series of a single row gives that row's value at every time.
double seriesLevelAt(const Vec1<double>& levels);

// Calls act(bottom cell, i, j) for every surface of discharge group g
// (1..9) whose cell is a top cell, in the order of the group's surface list,
// with the column (i, j) of that cell's bed cell. Nothing without the bed
// cells numbered (Bkooi).
void forEachGroupTopColumn(int g, const std::function<void(int, int, int)>& act);

// F 187 = 1: across every wet column of the level blocks whose one side is
// dry and the opposite side wet, the corners of the dry side take the
// levels of the wet side's corners (previous levels too).
void copyLevelsToDryEdges();

// The relaxed five-point rule of the smoothing: the corner at z moved by
// weight w towards the mean of its four neighbours.
double smoothedLevel(double w, double z, double north, double west, double south, double east);

// The three-point rule of a block's edge line: towards the mean of the two
// neighbours on the line.
double smoothedEdgeLevel(double w, double z, double a, double b);

// The values of cells first..last that the re-indexing carries over to the
// new cells: with `secondOld` U_old2, V_old2, W_old2 take U_old, V_old,
// W_old first; then the old-time arrays take U, V, W, Pres, Ck, Ceps.
void keepOldValues(int first, int last, bool secondOld);

// F 187: the levels at the edges of the water, by the option: 1 the copy
// to dry edges; n >= 2 the boundary of the outlet group SurfaceRefGroup1
// at `level` and the n grid lines behind it raised to at least it (the walk
// stops at the block's edge); -1 the boundary corners of SurfaceRefGroup2
// at least 1.0001 x DryDepth above the bed.
void setBoundarySurfaceLevels(double level);

// F 238 = 3 and 5: the corners of every nested block after block 1 at the
// levels of their parent columns (Bnest), then smoothed twice; the previous
// levels are kept.
void setNestedBlockLevels();

// F 238 = 4: the pressures of every nested block shifted by the mean
// pressure of the parent cells (CnestParent) less their own mean.
void matchNestedPressure();

// F 154 = 1 to 4: one smoothing sweep of the corner levels of the level
// blocks, from the current levels; each smoothed corner's previous level
// follows it.
void smoothSurfaceLevels();

// F 116 = 1 to 9: the surface update of the reference-level correction in
// place of the driver's steps.
void surface2DLL();

// What a converging point iteration still lacks of its solution, from the
// largest changes of its last two passes: the geometric tail
// last * r / (1 - r), r = last / previous. Changes at round-off (1e-12 and
// below) leave nothing; passes that no longer shrink leave 1e30; a single
// pass leaves its own change.
double sweepRemainder(double previous, double last);

// sweepRemainder of the latest five-point solve (the point sweeps of F 239,
// second value), in the units of its values.
double fivePointRemainder();

}  // namespace quelm
