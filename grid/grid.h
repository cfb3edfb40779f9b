// Grid geometry and cell building.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quelm {

// --- Cell builder -----------------------------------------------------------
//
// Builds cell `cell` from the scratch record NewCell: its eight corner
// points, its six surfaces with their corner points and side cells, and its
// six neighbours. Surfaces named in NewCell.knownSurface are reused (the
// cell is entered as their second side cell) together with their points;
// every other surface and every corner still without a point is made anew,
// numbered NoSurface + 1 and NoPoints + 1 onwards.
//
// Calling contract:
// - Precondition: the surface and point arrays have room for 6 more surfaces
//   and 8 more points (NoSurface + 6 < MaxFlater, NoPoints + 8 < MaxPoints)
//   and `cell` lies in 1..MaxCeller - 1. The builder checks no capacity; its
//   caller checks before every call.
// - Before the call clear NewCell.knownSurface, then set s to Csurfn of the
//   southern neighbour, w to Csurfe of the western neighbour and b to Csurft
//   of the cell below, each only where that cell is already built; set the
//   neighbours and the eight corners.
// - The builder never changes NoCells: the caller numbers and counts cells.
// - Serial only: NewCell and the counts make it non-reentrant.
//
// New points are made in ascending corner order within each side, sides in
// the order s, e, n, w, b, t. With CollapseThinCells (F 299) above 0 a top
// corner less than 1e-8 above a bottom corner that already has a point
// shares that point. Returns 0.
int makeCell(int cell);

// As makeCell for the structured cell (i, j, k), with the same precondition.
// New points are made in the order of each side's surface slots. Before new
// surfaces are made, the top corners on the west and south grid lines are
// taken from the cells one level up in those columns (GridCell), so columns
// that start at different heights share their points; with GridAlgorithm
// (F 64) 2 the bottom corners are also taken from the lowest cell at or
// above level k of those columns, and the bottom cell of a column makes its
// bottom surface first and lets zero-height corners share their points.
// Needs i >= 1 and j >= 1. Returns 0.
int makeCellIJK(int cell, int i, int j, int k);

// Compares the plan edge A-B with the edge C-D using BlockMatchTolerance
// (F 191): 1 when A meets C and B meets D, 2 when A meets D and B meets C,
// 0 otherwise. Ends meet when both their x and y differ by less than the
// tolerance; z is not compared.
int compareEdges(double xA, double xB, double xC, double xD, double yA, double yB, double yC, double yD);

// --- Joining cells across block interfaces ----------------------------------
//
// Finds, among the top cells FirstCell..LastCell, the first free side s, e,
// n or w (1..4) whose bottom edge lies on the plan edge pointA-pointB (the
// searching cell's free side `side`, 1..4), and joins the two columns level
// by level from the top down: neighbours, both coinciding surfaces made
// two-sided and each pair recorded in ConnSurfPair. With GridAlgorithm 8 to
// 13, 30 to 40 or 100 and above, the bottom cells of the two columns are
// always joined with each other.
// Returns 1 when joined, 0 when no partner was found, -47 when the pair
// table is full ("rezizo" gets the message; the cells stay linked). The
// caller sets NoConnSurfaces to 0 before a joining pass. Serial only.
int joinBlockCells(int pointA, int pointB, int cell, int side);

// --- Cell geometry ------------------------------------------------------------
//
// Computes from the corner points the geometry of every cell (direction
// vectors, half extents, centre, volume, areas) and of every surface (area,
// area vector, unit normal, side codes, far cells, distances, flow flag and
// sign); marks the process-interface, nested-boundary and discharge-group
// faces as boundaries that are no walls; writes "cellvol" with F 212 = 12;
// and ends with buildInterfaceLists. Stops the process with exit code -1 on
// a cell with no volume, a leaning column or an upside-down cell. Every
// process of a run calls it at the same point: it exchanges messages with
// the neighbouring processes.
void metric();

// A count that metric raises each time it has computed the geometry.
// Tables of quantities of the geometry alone (the wall laws' wedge bed
// cells) are rebuilt when it has changed since they were built. Code that
// moves points or changes volumes without metric (tests) calls
// geometryChanged.
long geometryStamp();
void geometryChanged();

// Lists the cells of the first and the last i line of block 1 in
// UpstreamCells and DownstreamCells, exchanges the counts with the
// neighbouring processes (tags 50 and 51) and logs a mismatch; the run goes
// on. Run by metric as its last step.
void buildInterfaceLists();

// The greatest of `own` over the processes of a chain (MPI block mode):
// the depth every block's grid generator counts the layers against, so that
// a column gets the layers it gets in one block. Every process of the chain
// calls it at the same point of its grid generation.
double chainGreatestDepth(double own);

// Overwrites level `level` of the outer grid lines of block 1 (GridZ
// [iFirst - 1] and [iLast], j = jFirst - 1..jLast) with the neighbours'
// levels of the same lines: the first inner line goes upstream with
// `upstreamTag`, the last inner line downstream with `downstreamTag`. A line
// of more than 1000 points, or a neighbour sending another count, ends the
// run with -1 after "Error in <what>: ...". A single process sends nothing.
// Every process of the chain calls it at the same point.
void exchangeInterfaceLevels(int level, int upstreamTag, int downstreamTag, const char* what);

// --- Computation range and column areas -------------------------------------

// Sets FirstCell..LastCell and FirstSurface..LastSurface: the whole grid, or
// the hull of the blocks selected by G 25. Unchanged with F 152 levels.
void setComputationRange();

// Marks the blocks 1..lastBlock that `chosen` picks active, every other
// block inactive, and sets the computed cell, surface and bed-cell ranges
// from the first chosen block to the last (FirstCell stays 0 when none is
// chosen).
void selectBlocks(int lastBlock, const std::function<bool(int)>& chosen);

// Sets the computed ranges to the whole grid and activeFlag to every block
// that is not skipped.
void selectWholeGrid();

// Sets the computed ranges and the blocks' activeFlag to the blocks of G 25
// group `group`; without G 25, to the whole grid.
void selectBlockGroup(int group);

// Computes m_armap of every column of the blocks not skipped and, for each
// column with an area, copies the bed level of its corners into the initial
// bed plane of Grid2D.
void computeBedCellAreas();

// --- Columns in messages ------------------------------------------------------

// Column (i, j) of the structured grid as its user counts it, for a message:
// "column i=3, j=1 of 10 x 3", numbered 1..columns along and 1..columns
// across its block (the structured indexes start at the block's first
// grid line + 1), with "of block b (10 x 3 columns)" where the grid has
// several blocks. A column of no block keeps its grid indexes ("column at
// grid indexes i=0, j=0"). `noun` starts the text ("cell" where a message
// has always named the column so).
std::string columnText(int i, int j, const char* noun = "column");

// columnText of the column of cell c (through its bed cell); "an unknown
// column" (or noun) when the bed cells are not numbered.
std::string cellColumnText(int c, const char* noun = "column");

// Surface corner (grid point i, j) of the structured grid as its user
// counts it, for a message: "grid point i=0, j=8 of 61 x 9 (x = 0.0 m,
// y = 20.0 m)", its grid lines numbered from 0 within its block, with "of
// block b (61 x 9 grid points)" where the grid has several three-dimensional
// blocks. A point of no block keeps its grid indexes.
std::string cornerText(int i, int j);

// --- koosurf writer and the F 94 thresholds ---------------------------------

// The largest plan area of a column of the blocks taking part (m2, from
// the column areas of the last generation; 0 before one).
double largestColumnArea();

// The one-cell depth F 94 takes when it is not given: 0.1 sqrt(largest
// column area).
double automaticOneCellDepth(double largestArea);

// Sets OneCellDepth to 0.1 sqrt(largest column area) and DryDepth to
// 0.05 OneCellDepth.
void computeF94Parameters();

// Writes the grid lines of the last block with their bed and water levels to
// "koosurf"; gives up silently when the file cannot be opened.
void writeKoosurf();
// One koosurf row of grid line (i, j), numbered rowI in i.
void writeKoosurfRow(std::FILE* f, int rowI, int i, int j);

// Which side of the directed edge a->b the point P lies on: above 0 on its
// left, below 0 on its right, 0 on the line.
double edgeSide(double xP, double yP, double xa, double ya, double xb, double yb);
// 1 when (xP, yP) lies strictly inside the triangle 1-2-3 or the convex
// quadrilateral 1-2-3-4 whose corners run clockwise; a point on an edge is
// outside, and so is every point of an outline running counter-clockwise.
int isPointInTriangle(double xP, double yP, double x1, double y1, double x2, double y2, double x3, double y3);
int isPointInQuadrilateral(double xP, double yP, double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4);
// 1 when geodata point `point` lies strictly inside the outline of the
// bottom corners 1-2-3-4 of `cell` (running counter-clockwise, as the cell
// builder orders them); a point on an edge is outside.
int isPointInBedCell(int point, int cell);

// When the last three W 6 points lie on one i line, moves the grid lines of
// that line strictly between the first and the last of them onto the circle
// through the three, in equal angle steps. Three collinear or coinciding
// points have no circle: nothing moves.
void fitArcToNoMovePoints();

// Editing tools of the structured grid; no task calls them, and a grid
// generation must follow before the flow sees a change. The horizontal tools
// work on CurrentBlock (0 makes it 1), on the lines iFirst - 1..iLast,
// jFirst - 1..jLast (in MPI block mode above the first process from one i
// line higher) and leave the W 6 points of the inner lines to the smoothers.
void smoothGridElliptic();          // 21 sweeps of the elliptic equations with the W 7 attractors
void smoothGridLaplace();           // 501 sweeps of the mean of the four diagonal neighbours
void interpolateGridAlongJ();       // inner lines between the south and north edges
void interpolateGridAlongI();       // inner lines between the west and east edges
void interpolateGridTransfinite();  // the mean of both
void interpolateBlockEdges();       // edge points between the W 6 points and connection ends
// Bed levels (and bed movement) of the lines of lower blocks inside a nested
// block, from the nested block's nearest column.
void copyBedAcrossOverlappingBlocks();
// The levels of the regions of the Z data sets of `control` redistributed
// between bed and surface by their percentages; a refused Z or P 3 data set
// ends the process (-1), a level table too small for NoGridK with 2.
void gridchange();

// --- Nested blocks -------------------------------------------------------------

// The coarse cell's surface that the generator joined to the surface of
// nested-block boundary record `record` (found by metric); 0 for none. It
// carries the record's flux (NestBoundFlux) between the two grids.
int nestedPartnerSurface(long record);

// Donor cells of the nested-block boundary records (a step of metric): for
// each record four cells of block 1 on the outer side of its surface, the
// nearest columns at the nearest level, with unit directions from the
// surface centre (one donor above a top face with F 241). Runs only with
// more than one record and F 126 = 0.
void findNestedDonors();

// Parent cell (CnestParent) of every cell of a nested block in the blocks
// one nesting level coarser: by centre distance before the bed cells are
// numbered, through the column map Bnest afterwards. Expects CnestParent
// cleared.
void findParentCells();

// The nearest column of the block one level coarser for every column of a
// nested block (Bnest), and the nearest grid point of the block one level
// finer for every grid point of blocks of level 0 and 1 (GridNest); each map
// only when its array exists.
void mapNestedBlockPoints();

// --- Column re-indexing after a grid change ---------------------------------
//
// Run after metric whenever the grid was generated or read. The first call
// (NoBedCells 0) numbers the bed cells of the 3D blocks not skipped, block by
// block, i outer and j inner, and fills pointbed, Bkooi, Bkooj, Barea and the
// blocks' bed-cell ranges; this numbering holds for the rest of the run.
// Every call records each column's bottom cell, cell count and depth (twice
// the sum of Ckdist), maps every cell to its bed cell in Cbed (also the cells
// of a depth-averaged layer with F 68 1 or above 2), moves the cell values
// onto the new layering when the grid changed and Iter > 1 (InterpolateGrid),
// finds the discharge-group faces again and keeps Czcenter or Ckdist (F 147)
// for the next change. Stops with exit code -1 when a block's columns lie
// outside the structured grid. The pauses of F 156 (5 and 6) are logged and
// passed.
void updateGridIndexes();

// --- Cell values onto a changed grid ------------------------------------------
//
// Moves U, V, W, Pres, Ck, Ceps, CinvAp and the concentrations of the old grid
// (the _old arrays, the column data Bcellt_old, Bnocells_old, Bdepth_old)
// onto the new cells column by column by F 147; fills columns that had no
// cells from their neighbours; with F 1 D reports doubtful fills; restores
// each size's suspended volume to SuspVolumeStart (a size without a recorded
// volume is left unscaled); keeps the new values as the old ones of the next
// change; and resets the yield state with F 236. Does nothing unless the
// column arrays and the old-value arrays exist. `reach` WholeChain says that
// every process of the chain makes this change: in a sediment run the chain
// then restores its volume as a whole (restoreSuspendedVolume).
enum class CarryOverReach { ThisProcess, WholeChain };
void InterpolateGrid(CarryOverReach reach = CarryOverReach::ThisProcess);

// What a velocity component of a water column whose cell count changed is
// shifted by, in every new cell, so that the new cells hold the column's
// old volume-weighted mean: its momentum per volume. The layers carried by
// index do not: a thin bottom cell of a collapsed corner, copied into a
// whole bottom layer, slowed the column, and every such change tilted the
// levels of a reach. 0 when either stack holds no volume.
double columnMeanShift(const std::vector<double>& oldValues, const std::vector<double>& oldVolumes,
                       const std::vector<double>& newValues, const std::vector<double>& newVolumes);

// The suspended volume of size g (m3) in the cells first..last of the column
// this process shares with its downstream neighbour of a chain (0 on the
// last process and on one alone). That neighbour counts the column, so a sum
// over the chain without it takes every column once. `water`, when given,
// holds the water of cells first..last in place of their volumes.
double downstreamSharedVolume(int g, int first, int last, const std::vector<double>* water = nullptr);

// --- Discharge-group faces ----------------------------------------------------
//
// Clears Cgroup, and for every group 1..9 with a discharge and polyline
// points lists its faces anew (setDischargeGroupSurfaces); the other groups
// keep their lists. With NoThreads not 0 and OmpSwitches[10] not 1 the
// groups are searched in parallel; the marks in Cgroup and the log lines are
// written afterwards in group order, so the result is that of the serial
// search. Marks the listed faces for the geometry again (markGroupFaces),
// since the geometry of a new grid was computed with the lists of the grid
// before. Clears GridChangeFlag. Returns the groups searched that had faces
// before and have none now, or only faces without area.
std::vector<int> interpolateDischargeGroups();

// Ends the run (exit code -1) naming the first of `lost`, groups given a
// discharge that have no faces, or faces without area, after a change of
// the grid; nothing when `lost` is empty.
void stopOnGroupsWithoutFaces(const std::vector<int>& lost);

// The step of metric for the discharge groups on the current lists: the flow
// flag of every listed face 0 and, for the inflow profiles of F 174 and the
// inflow file, the level of each face's cell in its column; then the wall
// cells anew (markWallCells).
void markGroupFaces();

// Sets Cwallcell of every cell 1..NoCells: 1 where one of its six faces is a
// wall (Fflagflow -1), else 0. The wall laws and the k production test it
// for every cell of every equation, so code that changes the flow flags of
// faces or the faces of cells calls it afterwards: markGroupFaces (and so
// metric) and the builder of the grid levels do.
void markWallCells();

// Appends to group g (1..9) the boundary faces of its levels at the block
// edges nearest to each of its polyline points, marks the cells next to them
// in Cgroup (+g inflow, -g outflow), sets its total area, and logs a warning
// when it has no face. The caller sets surfaceCount to 0 first. Stops with
// exit code 1 when the group's surface list is full.
void setDischargeGroupSurfaces(int g);

}  // namespace quelm
