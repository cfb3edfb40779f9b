// The test blockMesh applies to every block it reads before it builds the
// mesh: each of the six faces of the hexahedron, taken in blockMesh's own
// order and arithmetic, must point out of the block, or have no area. A face
// whose points stand on one line (a block with two zero-height corner lines
// side by side) has an area of rounding noise only, and blockMesh refuses the
// block when that noise happens to point inwards. A pure kernel: the writer
// of the OpenFOAM case uses it to choose, for every block, a numbering of its
// corners that blockMesh accepts.
#pragma once

#include <array>
#include <vector>

namespace quelm {

using FoamPoint = std::array<double, 3>;
// The eight corners of a block in hex order: 0-3 at the bottom, 4-7 above
// them.
using BlockCorners = std::array<FoamPoint, 8>;
// New corner k of a block is old corner order[k].
using CornerOrder = std::array<int, 8>;

// The faces of a hexahedron as blockMesh lists them, by corner number.
inline constexpr int HexFaces[6][4] = {{0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4},
                                       {3, 7, 6, 2}, {0, 3, 2, 1}, {4, 5, 6, 7}};

// The first face (0..5) of the block that blockMesh takes as pointing into
// it while another points out, or -1 when blockMesh accepts the block. A
// block whose faces all point inwards is turned round by blockMesh and so
// accepted.
int inwardFace(const BlockCorners& corners);

// The area vector of a face of four points as blockMesh computes it: the sum
// of the triangles from each edge to the mean of the points; it points to
// the side from which the points run anticlockwise.
FoamPoint faceAreaVector(const std::array<FoamPoint, 4>& points);

// The 24 numberings of the corners of a hexahedron that turn it without
// mirroring it, the unchanged one first: each describes the same cell with
// the same faces, each face starting at another corner.
const std::vector<CornerOrder>& hexRotations();

}  // namespace quelm
