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
void writeParaView3D(int caller);
void writeParaView2D(int caller, int block);

}  // namespace quelm
