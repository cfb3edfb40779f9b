// The room the coarse grid levels take in the cell and surface tables
// beyond the 3D grid. The levels are built after the grid, so the F 65 line
// a refusal suggests before the grid exists must hold them: these bounds
// come from what is known then, the structured grid's sizes and the counts
// of the grid file.
#pragma once

namespace quelm {

// The most levels the multigrid builder makes when no block spans more than
// `extent` columns a side: the floor of ln(extent + 2) plus 3 (the builder
// takes the floor of ln(columns + 1) plus 3).
int multigridLevelBound(int extent);

// The most coarse cells of levels 2..`levels` on `columns` water columns
// in `blocks` blocks, none wider than widestI x widestJ columns: level 2 has
// one cell per column; each further level L joins up to s x s columns
// (s = 2^(L-2)), so a block of a x c columns gives ceil(a/s) ceil(c/s) of
// them, and never more than the level below. 0 for fewer than 2 levels.
long coarseCellBound(long columns, int widestI, int widestJ, int blocks, int levels);

}  // namespace quelm
