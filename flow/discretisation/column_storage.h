// The plan area over which a water column of the structured grid stores
// the water it gains under the column volume balance (F 36 = 5 and 6): the
// flow's pressure correction stores a column's gain over it, and the
// surface update raises the column's corners by the gain over it.
//
// The water of a column is its plan area times the mean depth of its four
// corners. A corner at its bed with no water beside it high enough to reach
// it (the dry ground of a bank) takes none of what the column gains, so a
// half-wet bank column rises at its wet corners only: it stores over the
// quarters of the corners that take water. Stored over its whole plan area,
// the flow put into such a column the water of a rise of all of it, which
// its wet corners then held twice over, and a bank's wet edge stood several
// centimetres above the river beside it.
#pragma once

#include <array>
#include <vector>

namespace quelm {

// Depth up to which a corner counts as dry: at its bed.
constexpr double kDryCornerDepth = 1e-6;

// A corner of a water column as the column's storage reads it.
struct StorageCorner {
  bool takesWater = true;  // wet, or at its bed below the water beside it
  double wetShare = 1;     // the share of the plan area around it that columns with cells cover
};

// Whether a corner at `level` over `bed` takes water: wet, or dry with its
// bed below `waterBeside` (waterBesideCorner).
bool cornerTakesWater(double level, double bed, double waterBeside);

// A wet corner of the water columns around a corner.
struct WetCorner {
  double level, bed;
};

// The level of the water beside a dry corner over `bed`: the highest of the
// wet corners around it whose bed lies below its own, the ground the water
// climbs from; the highest of all when none does (water spreading over flat
// ground); -HUGE_VAL when there is none. Wet corners on ground as high as
// its own wet it before the water below reached its bed: along a side wall
// each newly wet corner, standing on its bed above the river, wet the next,
// and rising from there with the river the wall stood centimetres above it.
double waterBesideCorner(double bed, const std::vector<WetCorner>& wetBeside);

// The share of its plan area over which a column stores water: a quarter
// for each corner that takes water, over that corner's wet share, since the
// water at a corner stands over the quarters of the dry columns beside it
// too and only the columns with cells bring it. 1 for a column whose corners
// are all wet with columns with cells all around them.
double columnStorageShare(const std::array<StorageCorner, 4>& corners);

// Plan area (m2) of column (i, j) of a water block that has no cells and a
// corner at its bed (the edge of the wet area, whose wet corners hold the
// water beside it); 0 for any other. A column without cells whose corners
// are all wet is no bank: a nested window's coarse columns, whose water the
// window's cells hold.
double dryColumnArea(int i, int j);

// A nested window (F 130) lies in the grid: its outline has several grid
// points at one place (the coarse point and the fine points moved onto it),
// and its columns differ in area from the coarse ones.
bool nestedWindowInGrid();

// The corners of the structured grid as the storage reads them at the
// levels of the grid as it stands, at index i * (NoGridJ + 2) + j for
// i = 0..NoGridI + 1, j = 0..NoGridJ + 1 (the corner grid of the surface's
// edge limit).
std::vector<StorageCorner> storageCorners();

// The storage share of every column with cells by its bottom cell (1 for
// any other cell), at the levels of the grid as it stands: 1 everywhere in
// a grid that holds a nested window, whose corners take the plan mean.
std::vector<double> columnStorageSharesByCell();

}  // namespace quelm
