// Files for viewers and other programs.
#pragma once

#include <string>

namespace quelm {

void writeKoosurfMpi();     // letter A
// The OpenFOAM case of the grid in memory (F 298): blockMeshDict, the start
// fields and the cell levels.
void writeOpenFoamCase();
// Ends the run with -3, naming the file, when a file of the OpenFOAM case is
// one the run must keep (read-only) or cannot replace (a directory): called
// at the start, before the run changes any file, so that a case is never
// written in part over earlier files.
void refuseKeptOpenFoamCaseFiles();


// Tecplot files of the result dispatcher (caller 1, which the writers do not
// use). The plan view shows one block at the P 3 level as an ordered zone:
// a block below 1 asks for the whole-grid plan (block F 268 when it has
// cells, else block 1; "tecplot2.dat", numbered "tec2_NNNNN.dat" when P 10
// or P 15 ask for it), 1..NoBlocks for that block alone ("tecplot2_nB.dat",
// numbered "tec2_nB_NNNNN.dat"). The finite-element file holds the blocks
// F 268 chooses as one zone of bricks with node-averaged values
// ("tecplfe.dat", numbered "tec3_NNNNN.dat").
void writeTecplot2D(int caller, int block);
void writeTecplotFE(int caller);

// ParaView legacy VTK files. The three-dimensional file holds every cell as a
// hexahedron with point-averaged values ("ParaView3U.vtk", numbered
// "paru3_NNNNN.vtk" when P 10 or P 15 ask for it). The plan-view file shows
// one block on the bed: a block below 1 asks for the whole-grid plan
// ("ParaView2.vtk", numbered "pav2_NNNNN.vtk" when P 10 asks for a series),
// 1..NoBlocks for that block alone.
void writeParaView3D(int request);
void writeParaView2D(int request, int block);
// The viewer files of the whole grid, and the name each is written under
// when P 10 or P 15 does not number it (empty when numbered).
enum class ViewerFile { TecplotPlan, TecplotCells, ParaView3D, ParaViewPlan };
std::string plainViewerFileName(ViewerFile file);

// The name of the file that writeParaView2D(request, block) would write now;
// empty when it would write none.
std::string paraView2DFileName(int request, int block);
// The name of the plan view of the whole grid written last (empty before).
inline char LastPlanViewFileName[96] = {0};

}  // namespace quelm
