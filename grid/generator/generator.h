// The grid generator.
#pragma once

#include <string>

namespace quelm {

// Rebuilds the unstructured grid from the structured block grid and the
// current water and bed levels (task letter Y, and after every change of the
// surface or the bed): cells, surfaces and points with their topology, the
// column maps GridNoPoints, GridNoCells, GridCell and the first cell of every
// column in GridZ[i][j][0] (0 for a column without cells), and the cell,
// surface and point ranges of the blocks. The vertical algorithm is chosen by
// F 64 (GridAlgorithm), or is the multi-neighbour grid with F 137. Allocates
// the unstructured arrays when they are still absent.
//
// Returns 1 when the grid was built; -1 when the arrays could not be
// allocated; minus the largest of NoCells, NoSurface and NoPoints when an
// array became full (reported to "rezizo", with koosurf and control.new
// written; the grid built so far stays, and every count stays below its
// capacity). Ends the process with exit code -1 on a block whose columns lie
// outside the grid, a uniform block with an impossible level count, or
// F 137 (the multi-neighbour grid) with 200 levels or more on G 1; with
// the F 64 = 8 family also on a block whose columns start below i or j = 2,
// a block 1 too wide for the exchange with the neighbouring processes
// (F 319), and point counts from the downstream process that do not fit
// block 1.
int Unstructure();

// Set by the caller while Unstructure builds again the grid the run computes
// on (after a change of its surface or bed): a grid line whose depth stands
// within a micrometre of a step of its point count keeps the count it had.
// Letter R sets it too when it builds again from the bed levels of bedres a
// grid read with its cells (GridCellsFromFile), whose counts it first takes
// from the grid's points. The first generation and that of a grid file
// regenerated at reading count by the rule alone.
inline bool KeepsLineCounts = false;

// Whether the grid in memory holds the cells read from a grid file (letter
// U keeping the file's grid); Unstructure clears it.
inline bool GridCellsFromFile = false;

// Sets GridNoPoints of every grid line of the three-dimensional blocks to
// the number of levels that the points of the grid in memory have on it, 0
// on a line that no cell reaches. For a grid read with its cells from a
// file, whose line counts the file does not hold: a rebuild of it with
// KeepsLineCounts then keeps the counts of the run that wrote it.
void takeLineCountsOfGrid();

// Why the last run of Unstructure failed, as a clause for its caller's
// message ("the unstructured arrays are too small: increase them with the
// F 65 data set (...)"); empty when it succeeded or said nothing.
std::string generatorFailure();

// Task letter Y: Unstructure, then, when the grid was built, its geometry
// (metric), the computation range and the column indexes with the faces of
// the discharge groups found again on the new cells (updateGridIndexes), as
// after every other change of the grid. Without the re-indexing the groups
// kept the surface numbers of the grid before, which name other faces once
// a column has another number of cells. Returns the result of Unstructure.
int generateGridForTaskLetter();

// Whether F 64 = `algorithm` is one of the layered algorithms (0/30, 1/31,
// 2/32; without the multi-neighbour grid of F 137, which takes their place).
bool layeredGridAlgorithm(int algorithm);

// Whether the layered algorithm puts every level of a grid line, its water
// surface included, on the G 3 table (0/30 and 1/31), so that its cells do
// not follow a surface that F 36 moves.
bool levelsFromTable(int algorithm);

// --- Extra blocks of the tail ---------------------------------------------------
//
// Groundwater block (F 236 > 1 or F 262 > 0). Block A = a (block 1 in a
// generation) with columns i = iA1..iA2, j = jA1..jA2 gets block B = a + 1
// (Block.lowerLayerFlag 1) under it: columns i = iA1..iA2,
// jj = jA2 + 3 .. jA2 + 3 + (jA2 - jA1); column (i, jj) lies under A's
// column (i, jj - (jA2 - jA1 + 3)), and its grid lines copy A's plan
// positions, with the non-erodible level as bed (GridZ[..][1]) and A's bed
// as top (GridZ[..][NoGridK]). Cells are numbered column by column, rows jj
// ascending (descending with F 165 not 0) and i ascending within a row;
// GridZ[i][jj][0] holds the column's first cell, 0 for none.
// - generateGroundwaterBlock (F 289 second value 0), two layers; K =
//   NoGridK, half = K / 2. A column has first its lower cell at level half
//   (GridNoCells2 = 1), from the non-erodible level up to the interface
//   level (Grid2D interface plane, A's bed where that plane does not exist
//   or before the first build), then its GridNoCells upper cells at levels
//   K - GridNoCells + 1 .. K, from the interface up to A's bed, numbered
//   upwards (at most K - half). A column with all corner lines dry has its
//   lower cell only. The lower cell's Ccellt names the lowest upper cell,
//   but that cell has Ccellb 0, and their shared surface has Fcell1 = the
//   lower cell and Fcell2 = 0. The counts restart from A's last cell,
//   surface and point.
// - generateGroundwaterBlockAlt (other values), one layer: GridNoCells
//   cells at levels K - GridNoCells + 1 .. K from the non-erodible level up
//   to A's bed, linked as an ordinary column; appended after the counts.
// Side neighbours inside a layer: the lowest cells of two columns face each
// other; above them a taller column's extra cells face none, and the cells
// at equal levels at the top face each other. Both return false, having
// built no cell past the capacities, when the arrays are full.
bool generateGroundwaterBlock(int a);
bool generateGroundwaterBlockAlt(int a);

// Depth-averaged layer (F 68 = 1 or >= 3: makeDepthAveragedLayer; F 311 = 1:
// makeDepthAveragedLayerFull). The last block of the table, Block.blockType
// 1, holds one cell per column, from the bed to the water surface:
// - F 68: every column with three-dimensional cells of every block except
//   the groundwater block; corners 1-4 the bottom corners of the column's
//   bottom cell, 5-8 the top corners of its top cell.
// - F 311: every column of block 1, wet or dry; corners 1-4 the bed and 5-8
//   the water level of the grid lines, never below the bed (a dry
//   column's cell may be thin or flat).
// Cells are numbered from the layer block's firstCell, blocks in table
// order, rows j ascending and i ascending within a row. GridCell[i][j][1]
// is the layer cell of column (i, j) (0 for none): level 1 of GridCell no
// longer holds three-dimensional cells. GridZ[i][j][0] keeps the column's
// bottom three-dimensional cell. A layer cell has Ckind 1, its s, e, n, w
// neighbours are the layer cells of the adjacent columns of its block (or,
// with block connections, of the joined block), Ccellb and Ccellt are 0,
// and it shares no point or surface with a three-dimensional cell. The
// block record has block 1's column ranges, firstPoint = the point count
// before the layer, and FirstCell..LastCell is left at the layer's cells. A
// layer block left by an earlier generation is replaced. Both return
// false, having built no cell past the capacities, when the arrays are
// full.
bool makeDepthAveragedLayer();
bool makeDepthAveragedLayerFull();

}  // namespace quelm
