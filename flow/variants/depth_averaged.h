// The depth-averaged layer as the depth-averaged flow solutions see it: its
// block, the pairing of its cells with the water columns of the
// three-dimensional blocks, and the column rules of those solutions. Internal
// to flow/variants/.
#pragma once

#include <array>
#include <vector>

namespace quelm {

// The layer block: the last block of the table when it has block type 1 and
// at least one block comes before it; 0 otherwise.
int depthAveragedLayerBlock();

// The water columns of the plain three-dimensional blocks (blocks before the
// layer with nest level 0 and block type 0), by their top cells in ascending
// block and cell order, each with the layer cell that carries it: the k-th
// top cell goes with the k-th layer cell. Stops at the end of the layer.
struct LayerColumn {
  int layerCell, topCell;
};
std::vector<LayerColumn> layerColumns();

// Ends the process (exit -1) with a log line naming the flow solution
// `solution` when the grid has no layer block, or when the layer does not
// hold exactly one cell per water column of the three-dimensional blocks.
void requireDepthAveragedLayer(const char* solution);

// The cells of the column of top cell `top`, from the top down; an empty
// list when a link leaves the cells or loops.
std::vector<int> columnFromTop(int top);

// What the copy-down gives the cells of every column.
enum class LayerCopy { Pressure, AllFields };

// Copies the layer's values down every column: the pressure, or the
// pressure, U, V, k, epsilon and eddy diffusivity with W = 0.
void copyLayerDown(LayerCopy what);

// Makes the horizontal fluxes of the three-dimensional faces (surfaces
// 1..last3DSurface) between every two water columns add up to the flux of
// the layer face between their layer cells, the difference spread over the
// faces by area. The layer's pressure correction keeps the mass balance, so
// the columns then carry what the layer carries.
void holdColumnFluxesToLayer(int last3DSurface);

// Shifts U and V of every column's cells by one amount each, so that their
// volume-weighted mean equals the velocity of the column's layer cell, and
// returns the shifts, column by column in the order of layerColumns().
struct ColumnShifts {
  std::vector<double> u, v;
};
ColumnShifts holdColumnVelocitiesToLayer();

// Adds `sign` times the shifts to U and V of the columns' cells; nothing when
// the shifts are not one per column.
void shiftColumnVelocities(const ColumnShifts& shifts, double sign);

// Adds to the horizontal inflow of the cells, held in Csource, what the
// discharge-group faces of each column bring in or take out (their fluxes
// are not stored): the column's net inflow through its other faces, with the
// sign turned, spread over its group faces by area.
void addGroupFacesToColumnInflow();

// The vertical fluxes and W of the columns of cells 1..last3D from the
// horizontal inflow of their cells, held in Csource, by `option` (the F 69
// fourth value, 0..4; 5 and above change nothing). Columns of one cell keep
// their fluxes and W; so does a column with a top surface of zero area.
void setVerticalFluxesFromInflow(int option, int last3D);

// Wind speed and direction components at `time`: F 52 without a time
// series; else interpolated between the two series entries around `time`,
// extrapolated from the first interval before the first time, the last
// entry after the last time; a series of one entry holds throughout.
std::array<double, 3> windAtTime(double time);

// The Coriolis source of the U (equation 1) or V (2) equation of a cell of
// `volume` m3 with velocities u, v and Coriolis parameter f.
double coriolisSource(int equation, double u, double v, double f, double volume);

// The buoyancy force (N) of each cell of a column (top first) in the U
// (equation 1) or V (2) equation, from the horizontal differences of
// density times half height integrated down from the surface.
std::vector<double> columnBuoyancyForces(const std::vector<int>& column, int equation);

}  // namespace quelm
