// Internals shared by the parts of the grid generator: the frame's values and
// reports, and the steps of the column loop that every vertical algorithm
// walks (blocks, grid lines, columns, numbering, building).
#pragma once

#include <vector>

#include "grid/generator/generator.h"
#include "model/generator_arrays.h"
#include "model/params.h"
#include "model/structured_arrays.h"

namespace quelm {

// Water depth at grid line (i, j): water level less bed level.
inline double depthAt(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// Points of a grid line of depth d: 1 dry, 2 shallow, else growing with the
// F 87 power of `relativeDepth` (d over the greatest depth), at most NoGridK.
// Limited before the conversion to int, so that a line far deeper than the
// greatest depth, or a depth that gives no number, stays in range.
int depthPointCount(double d, double relativeDepth);

// Points of a wet grid line by the power rule alone: 2 + (NoGridK - 2) times
// `relativeDepth` to the power `exponent`, truncated, within 2..NoGridK.
int powerPointCount(double relativeDepth, double exponent);

// Points of a grid line by the power rule counted from one point: 1 +
// (NoGridK - 1) times `relativeDepth` to the power `exponent`, truncated,
// within 1..NoGridK. A wet line can get a single point.
int layerPointCount(double relativeDepth, double exponent);

using PowerRule = int (*)(double relativeDepth, double exponent);

// Points of a grid line of depth h relative to this generation's greatest
// depth: 1 below `dry`, 2 below `oneCell`, else by the power `rule` with
// `exponent`. Without a greatest depth (no counted line has water) the
// ratio has no value and the line counts as dry.
int generationPointCount(double h, double dry, double oneCell, double exponent, PowerRule rule = powerPointCount);

// Depth band (m) about a step of a line's point count (the dry depth, the
// one-cell depth, a step of the power rule) inside which a line of a grid
// built again keeps the count it had. The depths of one process and of a
// chain, or of two runs that differ in round-off only, stand 1e-10 to 1e-7 m
// apart; a line that close to a step would take its count from the
// round-off, and each flip changes the cells of four columns. No water depth
// is known to a micrometre.
constexpr double kCountKeepingBand = 1e-6;

// The point count of a line of depth d that had `previous` points: previous
// when `rule` (non-decreasing in the depth) gives that count to a depth
// within `band` of d, else rule(d). A previous count below 1 (no grid
// before) gives rule(d).
template <class Rule>
int keptPointCount(int previous, double d, double band, const Rule& rule) {
  const int plain = rule(d);
  if (previous < 1 || previous == plain) return plain;
  return rule(d - band) <= previous && previous <= rule(d + band) ? previous : plain;
}

// GridNoPoints of the grid being built again, taken before the prologue
// clears it while KeepsLineCounts is set (row i holds lines (i, 0..)),
// else empty.
inline std::vector<int> PointCountsBefore;

// The point count grid line (i, j) had in the grid being built again; 0
// when it is not known.
inline int pointCountBefore(int i, int j) {
  const std::size_t n = static_cast<std::size_t>(i) * GridNoPoints.cols() + static_cast<std::size_t>(j);
  return i >= 0 && j >= 0 && static_cast<std::size_t>(j) < GridNoPoints.cols() && n < PointCountsBefore.size()
             ? PointCountsBefore[n]
             : 0;
}

// The point count of grid line (i, j) of depth d by `rule`; while the grid
// is built again (KeepsLineCounts) the line keeps its count of the grid
// before within kCountKeepingBand of a step.
template <class Rule>
int linePointCount(int i, int j, double d, const Rule& rule) {
  return KeepsLineCounts ? keptPointCount(pointCountBefore(i, j), d, kCountKeepingBand, rule) : rule(d);
}

// Greatest water depth of the current generation (m), over the grid lines of
// the three-dimensional blocks that are not skipped; never negative.
inline double GenerationMaxDepth = 0;

// --- Frame ------------------------------------------------------------------

// The arrays-full report: writes koosurf, control.new and the capacity
// message to the shared log "rezizo" (all skipped when "rezizo" cannot be
// opened). Returns the result Unstructure gives back: minus the largest of
// NoCells, NoSurface and NoPoints.
int reportArraysFull();

// Pause point 1 (before a generation) or 2 (after it). A batch run never
// waits: the status text is set and the log notes that the pause was passed.
void passPausePoint(int point);

// The common tail after the vertical algorithm. Returns the result of
// Unstructure.
int runCommonTail();

// --- Groundwater block --------------------------------------------------------

// True when the tail builds the groundwater block under block 1.
bool extraBlockWanted();

// Set once the two-layer groundwater builder has run in this process: its
// first build puts the interface on block 1's bed.
inline bool GroundwaterInterfaceKnown = false;

// At the start of a generation with the groundwater block: ends the process
// (exit code -1) when its columns do not fit the grid, or when a block
// other than a layer block at the end (or the nested block of F 130) would
// be dropped by it; then leaves block 1 alone in the table; the tail appends
// the groundwater block again. A block 2 lying where the groundwater block
// goes (from a grid file) is taken for it.
void setAsideExtraBlock();
// --- Nested block (F 130) -------------------------------------------------------

// Ends the process (exit code -1) when F 130 asks for a nested block under a
// vertical algorithm that builds cells in blocked columns: the coarse cells
// would overlap the nested block.
void refuseNestedBlockAlgorithm();

// Appends the nested block of F 130 after the other blocks, or rebuilds the
// one made by an earlier generation in place: its record, its fine grid
// points, the blocked coarse and fine columns, the outline moved onto the
// coarse points and its 12 connection records. Ends the process (exit code
// -1) when the window with its ring leaves block 1, the block leaves the
// structured arrays or the connection table is full.
void addNestedBlock();

// Ends the process (exit code -1), naming the columns, when the vertical
// algorithm has left an open column of a nested block without cells although
// the water is deep at all its corners: the window would lose that water.
void refuseNestedColumnsWithoutCells();

// --- Column loop --------------------------------------------------------------

// True when a cell numbered `cell` fits, together with the 8 points and 6
// surfaces that building it may add.
bool roomForCell(int cell);

// Records the first cell, surface and point numbers of block b (the counts
// plus 1), before anything of the block is made.
void startBlockRanges(int b);

// Records the last cell, surface and point numbers of block b (the counts).
void endBlockRanges(int b);

// Ends the process (exit code -1) when a three-dimensional block whose
// zLevelFlag is not 1 has a uniform-level count outside 1..`most`: its
// columns could not hold the cells in their level slots.
void refuseBadUniformBlocks(int most);

// Logs that block b gets no cells because its zLevelFlag is not 1, under an
// algorithm that counts points only in blocks with zLevelFlag 1.
void logNoZLevels(int b);

struct Block;

// Point counts of the block's grid lines by `linePoints` of their depth,
// and cell counts of its columns, one fewer than the most points of their
// corner lines. The level slots are cleared over the line range, which
// takes in the row and the column before the block: the cell builder then
// finds no cell of another block there to take points from.
void countLinesAndColumns(const Block& blk, int (*linePoints)(double depth));

// The cells that a column (i, j) loses where the bed is steep across it:
// when the depth spread of its corner lines exceeds the length scale s, the
// deepest line's point count times the excess over that depth, truncated,
// at most the spread of the corner point counts (so the column keeps at
// least the smallest count - 1). Ties of depth keep the first of the lines
// (i, j), (i-1, j), (i, j-1), (i-1, j-1).
int steepColumnReduction(int i, int j, double s);

// The shorter plan edge from line (i, j) to lines (i, j-1) and (i-1, j).
double shorterEdgeAtCorner3(int i, int j);

// The largest and the smallest point count of the four corner lines of
// column (i, j).
int largestCornerPoints(int i, int j);
int smallestCornerPoints(int i, int j);

// Numbers the GridNoCells[i][j] cells of column (i, j) in its top level
// slots (with `bedSlots` in the slots 1..N from the bed), upwards from
// NoCells + 1, and records its first cell in GridZ[i][j][0] (0 for a column
// without cells). With `clearSlots` the column's slots 1..NoGridK are cleared
// first. Returns false, having numbered nothing beyond the capacity, when
// the cell capacity is reached.
bool numberColumn(int i, int j, bool clearSlots, bool bedSlots = false);

// Fills NewCell for the cell in slot k of column (i, j) of a block whose
// first column is (iFirst, jFirst): the plan position of corners 1..8 from
// their grid lines, the neighbours of the plain rule (the cells in slot k of
// the four side columns and the cells above and below) and the surfaces that
// the west, south and lower neighbours inside the block have made. The
// corner levels are left to the algorithm.
void prepareColumnCell(int i, int j, int k, int iFirst, int jFirst);

// The grid line (i or j index) of corner 1..8 of column (i, j).
inline int cornerLineI(int i, int corner) { return (corner == 2 || corner == 3 || corner == 6 || corner == 7) ? i : i - 1; }
inline int cornerLineJ(int j, int corner) { return (corner == 3 || corner == 4 || corner == 7 || corner == 8) ? j : j - 1; }

// --- Vertical algorithms ------------------------------------------------------

// The layered algorithms F 64 = 0/30, 1/31 and 2/32. Returns 1, or the
// arrays-full result.
int buildLayeredGrid();

// --- Depth-following corner levels and side pairing ----------------------------
//
// Shared by the algorithms that give every grid line its own point count
// from its depth. A column with N cells uses the top N level slots; on a
// corner line with p points the top p - 2 cells follow the line's equal
// layers, the bottom cell spans the lowest layer, and the cells between have
// no height at that line.

struct Block;

// Fraction of a line's depth below its water level (0 the surface, 1 the
// bed) of a corner `below` layers under the surface on a line with `points`
// points. `capped`: the corner lies no deeper than the top of the line's
// lowest layer (every corner but the bottom of a column's bottom cell).
double cornerFraction(int below, int points, bool capped);

// The level at fraction f of the way from the water level zs down to the
// base zb; the water level itself when zs lies below zb.
double levelAtFraction(double f, double zs, double zb);

// The column (a, b) across side SideS..SideW of column (i, j).
void acrossSide(int i, int j, int side, int& a, int& b);

// True when side SideS..SideW of column (i, j) lies on the edge of the block.
bool onBlockEdge(const Block& blk, int i, int j, int side);

// The level slot of the cell that faces the cell in slot k of column (i, j)
// across side SideS..SideW: the bottom cells of two columns face each other,
// the extra cells just above the bottom cell of the column with more cells
// face none, the others face the cell in the same slot. 0 on the block's
// edge and where the column across has no cells. The rule gives the same
// pairs seen from either column.
int pairedSlot(const Block& blk, int i, int j, int k, int side);

// --- Dry-line correction and isolated-column removal ---------------------------
//
// Applied to one block (its column ranges) between counting and building its
// cells. Both may lower bed levels (GridZ[i][j][1]) so that a line they make
// or keep wet has water on it; they read lines and columns just beyond the
// block, and lines outside the structured arrays count as having no points.

// Ends the process (exit code -1) when a block whose lines get point counts
// from their depth has its first column below i = 2 or j = 2: the dry-line
// correction reads the line before the block's first grid line. Such blocks
// are those with zLevelFlag 1, or with `everyLevelFlag` all 3D blocks.
void refuseBlocksBelowLine2(bool everyLevelFlag = false);

// Point counts of the block's grid lines: dries single wet lines among dry
// ones (unless F 183 = 2) and, as F 159 selects, opens dry lines between wet
// ones, dries line pairs whose surface crosses the bed, opens thin dry
// walls, clips columns standing out of their surroundings and raises the
// block's boundary lines.
void correctDryLines(int iFirst, int iLast, int jFirst, int jLast);

// Cell counts of the block's columns: removes columns with at most one wet
// side (30 sweeps) and then columns with none (until the count settles) and,
// as F 159 selects, deepens shallow connections between wet columns and
// keeps OneCellDepth of water at the wet corners of every wet column.
// Never changes GridNoPoints. With `outlineJoined` (a nested block) the
// columns of the block's outermost ring are not removed by the sweeps: the
// coarse cells across the outline join them.
void removeIsolatedColumns(int iFirst, int iLast, int jFirst, int jLast, bool outlineJoined = false);

// --- The F 64 = 8 family (8, 11, 13, 38 and 100 up) -----------------------------

// Per block: point counts from the depths, the counts of the lines shared
// with the neighbouring processes (F 319), cell counts with the member's
// wet/dry rules, numbering, and the cells. Returns 1, or the arrays-full
// result. Ends the process (exit code -1) on blocks the exchange or the
// dry-line correction cannot hold and on counts from a neighbouring process
// that do not fit this process's block 1.
int buildChainMatchedGrid();

// The rules by which the cells of a block with per-corner layers are built:
//   Family      the F 64 = 8 family with its F 159 corner and dry-face
//               variants;
//   Plain       the corner-fraction and pairing rules alone (F 64 = 6, 36);
//   SteepBed    the rules of the steep-bed lines (F 64 = 7, 37);
//   Waterline   the plain rules, the dry corners of a column's bottom cell
//               moved onto the waterline (F 64 = 10);
//   ShallowWalls  the plain rules, a wall between two one-cell columns
//               whose shared face is shallow (F 64 = 12).
enum class LayerRules { Family, Plain, SteepBed, Waterline, ShallowWalls };

// Builds the numbered cells of block b: corner levels from the bed and water
// levels of each cell's corner lines, side links by the pairing rule (a link
// only where both cells name each other), and the block's last cell,
// surface and point, by the given rules. False, having built no cell past
// the capacities, when the arrays are full.
bool buildFamilyBlock(int b, LayerRules rules = LayerRules::Family);

// Marks in GridColumnMark the grid line with the higher bed of every edge of
// block k whose bed slope is steeper than `steepest`: the edges along i and
// then those along j between the block's lines, with `withFirstLines` also
// those on its first row and column of lines (j = jFirst - 1 along i,
// i = iFirst - 1 along j).
void markSteepBedLines(const Block& k, double steepest, bool withFirstLines);

// --- Depth-following column grids (F 64 = 3, 4, 33, 5, 35, 6, 36) -------------

// Per block: point counts from the depth relative to this generation's
// greatest depth, cell counts, numbering and cells. 3/4/33 count a column's
// cells from the bed and run the dry-line correction; 5/35 count them from
// the surface; 6/36 use the depth power with the pairing rule. Returns 1, or
// the arrays-full result.
int buildDepthColumnGrid();

// --- Depth-power grid with steep-bed lines (F 64 = 7, 37) ----------------------

// Per block: point counts from the depth with the dry-line correction, cell
// counts, numbering (uniform levels for blocks whose zLevelFlag is not 1),
// the steep-bed marks and the cells. Returns 1, or the arrays-full result.
int buildSteepBedGrid();

// Corner levels 1..8 of the cell in slot k of column (i, j), `position` its
// place from the bottom, into NewCell: the corner-fraction rule, except that
// on a line marked as the high side of a steep bed step the points go on
// below the bed with the line's own spacing. Marks a line -1 where a column
// has more cells below a slot than the line has layers.
void setSteepBedCornerLevels(int i, int j, int k, int position);

// The level slot of the cell that faces the cell in slot k of column (i, j)
// across `side`: the pairing rule, except that across a side touching a
// marked line the cell in the same slot faces it (none where the column
// across has none there).
int steepBedPairedSlot(const Block& blk, int i, int j, int k, int side);

// --- Per-corner layer grids (F 64 = 10, 12) --------------------------------------

// Per block with zLevelFlag 1: point counts from the depth, cell counts,
// numbering and the cells, with the waterline corners of F 64 = 10 or the
// shallow-face walls of F 64 = 12. Other blocks get no cells (logged).
// Returns 1, or the arrays-full result.
int buildPerCornerGrid();

// F 64 = 10: moves the dry corners of the bottom cell of column (i, j) in
// NewCell (plan position, both the bottom and the top corner) along a cell
// edge onto the waterline, or onto a neighbouring corner, where the side
// neighbours in NewCell and the diagonal columns leave the corner open.
void moveWaterlineCorners(int i, int j);

// F 64 = 12: true when two one-cell columns meet across `side` of column
// (i, j) on a face whose two grid lines hold less than MinWaterDepth of
// water together (each line's depth counted from 0 up).
bool shallowFaceWall(int i, int j, int side);

// --- Shared-point column grids (F 64 = 14, 15) ------------------------------------

// Per block: the points of every grid line (GridPoint), cell counts with the
// steep-column reduction, numbering, and the cells with their neighbours
// and surfaces written directly; under 15 the bottom cells of neighbouring
// whole columns paired. Returns 1, or the arrays-full result.
int buildSharedPointGrid();

// --- Stepped column grid (F 64 = 9) --------------------------------------------

// Per block: point counts from the depth, cell counts, numbering, the slope
// classes of the faces between columns with their marks and clean-up, and
// the cells. Returns 1, or the arrays-full result.
int buildSteppedGrid();

// Fraction of a line's depth below its water level (0 the surface, 1 the
// bed) of a corner of the stepped grid, `below` layers under the surface on
// a line with `points` points, of the m-th cell from the bottom of its
// column; `top` for corners 5..8. Where the column's cells outnumber the
// line's layers, a line without step faces (mark 0) holds the bottom cell on
// the bed and squeezes the surplus cells onto its lowest point below the
// surface, the loose end of a step line (mark 1) holds them on the bed, and
// a line on a straight step (mark 2, `step` for the corner of a column that
// is the deep side of the step) lets them go on below the bed by at most
// `smallestClass` layers. Elsewhere the fraction is left as it comes.
double steppedCornerFraction(int below, int m, bool top, int points, int lineMark, int smallestClass, bool step);

// --- Wet/dry edge (F 102, F 235) ----------------------------------------------
//
// Run by the common tail after the cells of all blocks exist. Moves are
// checked: one that would leave a cell holding a moved point without volume,
// or leaning, is cut back or left out (logged with F 1 D). In block mode the
// lines of block 1 held by a neighbouring process too never move.

// Moves the vertical point line of a dry corner along a cell edge, toward
// a wet line, to where the linearly interpolated depth reaches the
// threshold; F 102 = 2 first lifts the surface of dry lines, 4 also cuts
// the open corners of isolated columns.
void adjustWetDryPoints();

// Pulls in, or snaps onto a neighbouring corner, the free corner of a column
// whose two adjacent lines are dry, and with the F 235 variants marks and
// pairs triangular single-cell columns (Ctrekant) and lowers bed corners.
// A threshold depth of 0 leaves every column unchanged.
void adjustWetDryPointsCells();

// --- Multi-neighbour column grid (F 137) ------------------------------------------
//
// Replaces every F 64 algorithm. Each column gets its own number of cells,
// in the level slots 2..n+1 from the bed, and the top cell of a column
// beside a taller one lists the cells it faces there.

// Ends the process (exit code -1) when F 137 is set and G 1 gives 200 or
// more levels: the cell counts of a column must stay below the start
// values of the line extremes.
void refuseMultiNeighbourLevels();

// Fraction of a line's depth above its bed (0 the bed, 1 the water level)
// of a corner of the cell in slot k of a column with n cells, on a line
// with `points` points whose columns with cells have `fewest` to `most`
// cells; `top` for corners 5..8. The column with the fewest cells divides
// the depth evenly; taller ones split its top layer evenly into as many
// parts as the tallest needs, each column's top at the water level. A dry
// line (fewer than 2 points) puts every corner at its water level.
double multiNeighbourFraction(int points, int fewest, int most, int k, int n, bool top);

// The cells of every block but the layer block. Returns 0, or the
// arrays-full result.
int makeMultiNeighbourGrid();

// The neighbour lists of the top cells beside taller columns, with their
// surfaces; after makeMultiNeighbourGrid has built every block.
void linkMultiNeighbours();

// Both passes. Returns 1, or the arrays-full result.
int buildMultiNeighbourGrid();

}  // namespace quelm
