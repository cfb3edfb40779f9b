// The dynamically sized arrays of the data model and their counts.
#pragma once

#include "common/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/generator_arrays.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

inline int NoCells = 0;
inline int NoSurface = 0;
inline int NoPoints = 0;

// Whether c is a cell of the grid: 1..NoCells (0 and negative links name none).
inline bool isCell(long c) { return c >= 1 && c <= NoCells; }
// Whether s is a surface of the grid (1..NoSurface) and p a point (1..NoPoints).
inline bool isSurface(long s) { return s >= 1 && s <= NoSurface; }
inline bool isPoint(long p) { return p >= 1 && p <= NoPoints; }
// Cell and surface counts of the three-dimensional grid (see NoBlocks3D).
inline int NoCells3D = 0;
inline int NoSurface3D = 0;
// Levels of the multigrid hierarchy, the fine grid counted as level 1, and
// the block that holds its column level (level 2); the coarser levels follow
// in the next blocks. 0 while no levels are built.
inline int NoGridLevels = 0;
inline int MultigridColumnBlock = 0;

// Sediment concentration per size (slot 0 the sum) and cell, and its copy
// of the previous time step (allocated for transient runs only).
inline Table2<double> conc;
inline Table2<double> conc_old;

}  // namespace quelm
