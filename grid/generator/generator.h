// The grid generator.
#pragma once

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

}  // namespace quelm
