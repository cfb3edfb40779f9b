// Suspended sand carried between the columns with the water the surface
// update moves, in the sediment loop of a transient run whose levels follow
// the water each column gains (F 36 = 5 and 6).
//
// The sand equation of a step keeps in each cell the sand of the water the
// fluxes leave there (its volume plus the step's gain; a top cell also the
// water its column stored since the previous update). The surface update
// then spreads each column's gain over the corners it shares with its
// neighbours, so the grid rebuilt at the moved levels gives a column part
// of its neighbours' water and they part of its own. Carried by the grid's
// interpolation alone, the sand stayed where it was while the water moved
// (0.15 to 0.9 % of the suspended sand of a step in other columns than the
// water's, up to 4.6 % of a column's). Here the column differences between
// the water the rebuilt grid holds and the water the fluxes left are met
// by the least exchanges between neighbouring columns (the potential of
// surface/column_contents.h), each carrying the concentration of the top
// cell it leaves, and each column's cells are scaled to the sand it then
// holds. What the bed's move did to a column's water is no exchange.
#pragma once

#include <array>
#include <vector>

namespace quelm {

// The share (m2) of each corner of a plan quadrilateral in the volume over
// it: a column whose level at corner k rises by dz_k, the level bilinear in
// between, gains the sum of share_k dz_k. The corners go round the quad;
// the shares sum to its area (each a quarter of it on a parallelogram).
std::array<double, 4> cornerVolumeShares(const std::array<double, 4>& x, const std::array<double, 4>& y);

// Whether the sediment loop carries the sand by columns: one process whose
// surface stores water in the pressure correction, whose grid is rebuilt at
// every step (F 99 1) and whose sand is solved on the whole grid (F 188 0).
bool carriesColumnSand();

// At the start of a step: the water each column has stored since the
// previous surface update, which the time terms of the step's top cells
// hold.
void takeStoresOfStepStart();

// The water (m3) top cell c holds beyond its volume at the start of the
// step (its column's store then); 0 for other cells and in other runs.
double storedSandWater(int c);

// After the sand solve of the step, before the bed change rebuilds the
// grid: the water (m3) of each cell at the step's end by cell number from
// FirstCell (`water`), and from it each column's water and sand.
void takeColumnSand(const std::vector<double>& water);

// After the grid was rebuilt at the moved bed and levels: moves the sand
// with the water exchanged between the columns and scales each column's
// cells to what it holds, then the whole to each size's recorded total.
// Nothing unless takeColumnSand took the step's columns.
void placeColumnSand();

}  // namespace quelm
