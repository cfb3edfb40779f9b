// Files for viewers and other programs.
#pragma once

namespace quelm {

int computeBedRoughness();  // letter K
void writeKoosurfMpi();     // letter A
// The OpenFOAM case of the grid in memory (F 298): blockMeshDict, the start
// fields and the cell levels.
void writeOpenFoamCase();


// Viewer files of the result dispatcher (caller 1). A block below 1 asks for
// the whole grid, 1..NoBlocks for that block alone.
void writeTecplot2D(int caller, int block);
void writeTecplotFE(int caller);

// ParaView legacy VTK files. The three-dimensional file holds every cell as a
// hexahedron with point-averaged values ("ParaView3U.vtk", numbered
// "paru3_NNNNN.vtk" when P 10 or P 15 ask for it). The plan-view file shows
// one block on the bed: a block below 1 asks for the whole-grid plan
// (numbered "pav2_NNNNN.vtk" when P 10 or the request flag asks for it),
// 1..NoBlocks for that block alone.
void writeParaView3D(int request);
void writeParaView2D(int request, int block);

}  // namespace quelm
