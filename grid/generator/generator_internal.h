// Internals shared by the parts of the grid generator: the frame's values and
// reports, and the steps of the column loop that every vertical algorithm
// walks (blocks, grid lines, columns, numbering, building).
#pragma once

namespace quelm {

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

// --- Column loop --------------------------------------------------------------

// True when a cell numbered `cell` fits, together with the 8 points and 6
// surfaces that building it may add.
bool roomForCell(int cell);

// Records the first cell, surface and point numbers of block b (the counts
// plus 1), before anything of the block is made.
void startBlockRanges(int b);

// Records the last cell, surface and point numbers of block b (the counts).
void endBlockRanges(int b);

// The largest and the smallest point count of the four corner lines of
// column (i, j).
int largestCornerPoints(int i, int j);
int smallestCornerPoints(int i, int j);

// Numbers the GridNoCells[i][j] cells of column (i, j) in its top level
// slots, upwards from NoCells + 1, and records its first cell in
// GridZ[i][j][0] (0 for a column without cells). With `clearSlots` the
// column's slots 1..NoGridK are cleared first. Returns false, having numbered
// nothing beyond the capacity, when the cell capacity is reached.
bool numberColumn(int i, int j, bool clearSlots);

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

}  // namespace quelm
