// Free surface: the updates of the water surface that the flow solver calls.
// Each service below is the entry point its subsystem fills in; until then
// its body logs once that it is not built and leaves the surface where the
// grid puts it.
#pragma once

namespace quelm {

// Moves the water surface by the F 36 method and regenerates the grid. Every
// process calls it at the same point of the flow solution.
void surface();

// The per-block surface update of F 36 = 1 and 11..19 (block 2 for the
// yield block).
void surface_tfs(int flag, int block);

// F 36 = 50: the two-dimensional water-level equation on the bed cells from
// the current face discharges, after the continuity source.
void solveSurfaceUnstructured();

// F 36 = 50: moves the grid points to the stored levels and regenerates the
// grid.
void updateSurfaceUnstructured();

}  // namespace quelm
