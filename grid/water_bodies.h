// The bodies of water of a grid: the sets of cells joined through their
// faces, and the discharge groups that reach none but their own.
#pragma once

#include <array>
#include <vector>

namespace quelm {

// Each cell's six neighbours (west, south, east, north, top, bottom), 0 or
// a number outside 1..cells for none; element 0 unused.
using CellNeighbours = std::vector<std::array<int, 6>>;

// The body of water of each cell 1..cells (element 0 unused): bodies are
// numbered from 1 in the order of their lowest cell, and two cells share a
// body when a chain of face neighbours joins them.
std::vector<int> waterBodies(const CellNeighbours& neighbours);

// A discharge group whose water has nowhere to go: its faces' cells lie in
// a body that no other group's face reaches. `group` 0 when there is none;
// `cell` the group's first cell in that body.
struct StrandedGroup {
  int group = 0;
  int cell = 0;
};

// The first group g (by number) with a discharge (`carries`[g]) that has a
// face cell in a body holding no face cell of another group;
// `groupCells`[g] lists the cells of group g's faces (element 0 unused).
// A group without a discharge still drains a body (an outflow whose
// discharge the balance sets).
StrandedGroup strandedGroup(const std::vector<int>& bodies, const std::vector<std::vector<int>>& groupCells,
                            const std::vector<bool>& carries);

}  // namespace quelm
