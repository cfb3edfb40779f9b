// Writing the grid in memory as the input of an OpenFOAM case for a
// two-phase (water and air) k-epsilon computation: "blockMeshDict" with one
// hexahedral block of one cell per cell and the boundary patches, the start
// fields "alpha1", "U", "k", "epsilon", "nut" and "p_rgh", and "levels", the
// centre level of every cell.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/log.h"
#include "common/output_file.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "export/block_check.h"
#include "export/export.h"
#include "grid/column_walk.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

// Levels at or above this mean that the F 298 level does not split a side.
constexpr double NoSplitLevel = 1e10;
// Smallest area of a face that goes to a patch; the inlet and outlet1 of the
// block sides ask for a larger one.
constexpr double MinFaceArea = 1e-10;
constexpr double MinEndFaceArea = 1e-8;

const char* const Separator = "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n";

// --- Faces ----------------------------------------------------------------------

// A face as four point numbers from 1, in the order it is written.
using Face = std::array<int, 4>;

// Corners of the cell faces in an order that points out of the cell, the
// cell's surface on that side, and for a side face the bottom corner (1..4)
// it starts from going round the cell (0 at the bed and the top). Sides s,
// e, n, w, b, t.
struct CellSide {
  int corner[4];
  Vec1<int>* surface;
  int from;
};
const CellSide South{{1, 2, 6, 5}, &Csurfs, 1};
const CellSide East{{2, 3, 7, 6}, &Csurfe, 2};
const CellSide North{{4, 8, 7, 3}, &Csurfn, 3};
const CellSide West{{1, 5, 8, 4}, &Csurfw, 4};
const CellSide Bed{{4, 3, 2, 1}, &Csurfb, 0};
const CellSide Top{{5, 6, 7, 8}, &Csurft, 0};
const CellSide* const AllSides[6] = {&South, &East, &North, &West, &Bed, &Top};

int cornerPoint(int c, int corner) {
  Vec1<int>* const p[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return (*p[corner])[c];
}

// The surface of cell c on `side`, 0 when it has none.
int sideSurface(int c, const CellSide& side) {
  const int s = (*side.surface)[c];
  return isSurface(s) ? s : 0;
}

double sideArea(int c, const CellSide& side) {
  const int s = sideSurface(c, side);
  return s ? Fareas[s] : 0.0;
}

bool sideIsWall(int c, const CellSide& side) {
  const int s = sideSurface(c, side);
  return s && Fflagflow[s] == -1;
}

double cellBottomLevel(int c) { return Pz[Cpoint1[c]]; }

// --- Blocks ---------------------------------------------------------------------

// A block of the mesh: eight point numbers from 1 in hex order (1-4 at the
// bottom, 5-8 above them) and the grid cell it comes from.
struct Block8 {
  int cell;
  std::array<int, 8> corner;
};

// blockMesh merges the points of a block that lie at one place, also when
// they are different points of the grid (the generator may give a corner
// line without height a second point at the same place), and so must the
// faces the patches list, or two faces it merges into one are both listed.
// The blocks and faces are therefore written with the first point at each
// place as written. blockMesh then needs a merged cell to be a shape it
// knows: a cell whose zero-height corner lines (bed and top at one place,
// as at a dry corner) are one, two side by side or three becomes a wedge, a
// prism or a tet-wedge; one whose two zero-height lines stand at opposite
// corners of a diagonal is two pieces meeting along that diagonal and fits
// no shape. The column of such a cell is written as two blocks per cell,
// cut along that diagonal: each piece keeps two side faces of the cell, and
// the cells above and below are cut the same way so that their faces
// match. A piece without height at all three corners holds no volume and
// is left out. Every block is then checked as blockMesh checks it, on the
// coordinates as written: a side face whose two corner lines both lack
// height has no area but rounding noise, which blockMesh may take as
// pointing inwards, so such a block is written with its corners numbered
// from another corner of the cell (the same cell, its faces starting
// elsewhere) where that passes.
class Blocks8 {
 public:
  // Builds the blocks; a grid that cannot be written ends the process
  // naming the cell and why.
  Blocks8() {
    samePlace_.assign(static_cast<std::size_t>(NoPoints) + 1, 0);
    written_.assign(static_cast<std::size_t>(NoPoints) + 1, FoamPoint{0, 0, 0});
    std::unordered_map<std::string, int> first;
    for (int p = 1; p <= NoPoints; ++p) {
      char text[96];
      std::snprintf(text, sizeof text, "%lf %lf %lf", Px[p], Py[p], Pz[p]);
      samePlace_[p] = first.emplace(text, p).first->second;
      std::sscanf(text, "%lf %lf %lf", &written_[p][0], &written_[p][1], &written_[p][2]);
    }
    cut_.assign(static_cast<std::size_t>(NoCells) + 1, 0);
    findCutColumns();
    for (int c = 1; c <= NoCells; ++c) {
      addBlocks(c);
      for (int k = 1; k <= 4; ++k) collapsed_ = collapsed_ || flat(c, k);
    }
    for (Block8& b : blocks_) numberForBlockMesh(b);
    // With collapsed cells, from the last cell to the first: blockMesh
    // merges the corners of a collapsed block through the faces it shares
    // with others, in the order it meets them, and where the cells of a
    // column are collapsed at the same two corners over several layers it
    // left corners unmerged (a face of no area) when the blocks ran from the
    // bottom cells up.
    if (collapsed_) std::reverse(blocks_.begin(), blocks_.end());
  }

  // Whether a cell has no height at a corner, and so the blocks run from
  // the last cell to the first.
  bool collapsed() const { return collapsed_; }

  const std::vector<Block8>& blocks() const { return blocks_; }

  // Point p as blockMesh reads it.
  const FoamPoint& written(int p) const { return written_[p]; }

  // The first point at the place of point p, as written.
  int merged(int p) const { return isPoint(p) ? samePlace_[p] : p; }

  // The faces of the blocks of cell c on `side`: the cell's own face, or
  // for a cut cell the face of the piece that holds it (none when that
  // piece is left out), and at its bed and top the faces of both pieces.
  std::vector<Face> sideFaces(int c, const CellSide& side) const;

  int cutColumns() const { return cutColumns_; }
  int firstCutCell() const { return firstCutCell_; }

 private:
  int point(int c, int corner) const { return merged(cornerPoint(c, corner)); }
  Face face(int c, const CellSide& side) const {
    return {point(c, side.corner[0]), point(c, side.corner[1]), point(c, side.corner[2]), point(c, side.corner[3])};
  }
  // True when corner line k (1..4) of cell c has no height: its bed and top
  // corners lie at one place.
  bool flat(int c, int k) const { return point(c, k) == point(c, k + 4); }
  // The diagonal along which cell c must be cut: 1 for corners 1 and 3, 2
  // for corners 2 and 4, 0 when it fits a shape blockMesh knows.
  int pinchedDiagonal(int c) const;
  void findCutColumns();
  void addBlocks(int c);
  // Renumbers the corners of block b so that blockMesh accepts it; a block
  // that no numbering makes acceptable ends the process naming its cell.
  void numberForBlockMesh(Block8& b) const;
  // The corners of piece `piece` (0 or 1) of a cell cut along diagonal d,
  // as corner numbers 1..4 of the cell in counter-clockwise order.
  static std::array<int, 3> pieceCorners(int d, int piece) {
    const auto wrap = [](int k) { return (k - 1) % 4 + 1; };
    return piece == 0 ? std::array<int, 3>{d, wrap(d + 1), wrap(d + 2)}
                      : std::array<int, 3>{wrap(d + 2), wrap(d + 3), d};
  }
  bool pieceHasVolume(int c, int d, int piece) const {
    for (int k : pieceCorners(d, piece))
      if (!flat(c, k)) return true;
    return false;
  }
  Block8 piece(int c, int d, int piece) const {
    const auto [a, b, e] = pieceCorners(d, piece);
    return {c, {point(c, a), point(c, b), point(c, e), point(c, e), point(c, a + 4), point(c, b + 4), point(c, e + 4),
                point(c, e + 4)}};
  }

  std::vector<int> samePlace_;        // merged(p) for each point
  std::vector<FoamPoint> written_;    // each point as blockMesh reads it
  std::vector<int> cut_;              // diagonal each cell is cut along, 0 none
  std::vector<Block8> blocks_;
  int cutColumns_ = 0, firstCutCell_ = 0;
  bool collapsed_ = false;
};

int Blocks8::pinchedDiagonal(int c) const {
  const bool f1 = flat(c, 1), f2 = flat(c, 2), f3 = flat(c, 3), f4 = flat(c, 4);
  if (f1 && f2 && f3 && f4)
    stopRun(-1,
            "Error: the OpenFOAM case is not written: cell %d has no height at any of its four corners, so "
            "blockMesh would take it for a block without volume\n",
            c);
  if (f1 && f3 && !f2 && !f4) return 1;
  if (f2 && f4 && !f1 && !f3) return 2;
  return 0;
}

// Walks every column from its bottom cell (no cell below) up through
// Ccellt and marks it for cutting when one of its cells has its two
// zero-height corner lines on a diagonal.
void Blocks8::findCutColumns() {
  for (int bottom = 1; bottom <= NoCells; ++bottom) {
    if (isCell(Ccellb[bottom])) continue;
    int diagonal = 0, pinched = 0;
    for (int c = bottom, steps = 0; isCell(c) && steps < NoCells; c = Ccellt[c], ++steps) {
      const int d = pinchedDiagonal(c);
      if (d == 0) continue;
      if (diagonal != 0 && d != diagonal)
        stopRun(-1,
                "Error: the OpenFOAM case is not written: cells %d and %d of one water column have no height at "
                "the opposite corners of different diagonals, so the column cannot be cut into blocks that "
                "blockMesh accepts\n",
                pinched, c);
      diagonal = d;
      pinched = c;
    }
    if (diagonal == 0) continue;
    for (int c = bottom, steps = 0; isCell(c) && steps < NoCells; c = Ccellt[c], ++steps) {
      const int above = Ccellt[c];
      if (isCell(above))
        for (int k = 1; k <= 4; ++k)
          if (point(above, k) != point(c, k + 4))
            stopRun(-1,
                    "Error: the OpenFOAM case is not written: cell %d has no height at two opposite corners and "
                    "its column must be cut along that diagonal, but cell %d above cell %d does not stand on its "
                    "top corners\n",
                    pinched, above, c);
      cut_[c] = diagonal;
    }
    if (cutColumns_++ == 0) firstCutCell_ = pinched;
  }
}

void Blocks8::addBlocks(int c) {
  const int d = cut_[c];
  if (d == 0) {
    Block8 b{c, {}};
    for (int k = 0; k < 8; ++k) b.corner[k] = point(c, k + 1);
    blocks_.push_back(b);
    return;
  }
  for (int p = 0; p < 2; ++p)
    if (pieceHasVolume(c, d, p)) blocks_.push_back(piece(c, d, p));
}

void Blocks8::numberForBlockMesh(Block8& b) const {
  const auto cornersOf = [&](const Block8& block) {
    BlockCorners corners;
    for (int k = 0; k < 8; ++k) corners[k] = written_[block.corner[k]];
    return corners;
  };
  const int inward = inwardFace(cornersOf(b));
  if (inward < 0) return;
  for (const CornerOrder& order : hexRotations()) {
    Block8 turned{b.cell, {}};
    for (int k = 0; k < 8; ++k) turned.corner[k] = b.corner[order[k]];
    if (inwardFace(cornersOf(turned)) < 0) {
      b = turned;
      return;
    }
  }
  const int* face = HexFaces[inward];
  stopRun(-1,
          "Error: the OpenFOAM case is not written: a block of cell %d has a face (points %d %d %d %d of "
          "blockMeshDict) that points into the cell however its corners are numbered, and blockMesh would refuse "
          "it\n",
          b.cell, b.corner[face[0]] - 1, b.corner[face[1]] - 1, b.corner[face[2]] - 1, b.corner[face[3]] - 1);
}

std::vector<Face> Blocks8::sideFaces(int c, const CellSide& side) const {
  const int d = cut_[c];
  if (d == 0) return {face(c, side)};
  std::vector<Face> faces;
  if (side.from == 0) {
    for (int p = 0; p < 2; ++p) {
      if (!pieceHasVolume(c, d, p)) continue;
      const Block8 b = piece(c, d, p);
      faces.push_back(&side == &Bed ? Face{b.corner[3], b.corner[2], b.corner[1], b.corner[0]}
                                    : Face{b.corner[4], b.corner[5], b.corner[6], b.corner[7]});
    }
    return faces;
  }
  // Piece 0 holds the sides from corners d and d + 1, piece 1 the others.
  const int piece = (side.from - d + 4) % 4 < 2 ? 0 : 1;
  if (pieceHasVolume(c, d, piece)) faces.push_back(face(c, side));
  return faces;
}

// The faces of the block mesh. blockMesh joins two blocks through the face
// whose four points both have, so a face that only one block has is a
// boundary face, and each boundary face must belong to exactly one patch:
// a face inside the grid or listed twice is refused, and one that no patch
// takes falls to the default patch, which is empty and cannot hold faces.
class BoundaryFaces {
 public:
  explicit BoundaryFaces(const std::vector<Block8>& blocks) {
    for (const Block8& b : blocks)
      for (const CellSide* side : AllSides) ++faces_[key(blockFace(b, *side))].cells;
  }

  // Marks the face as held and returns true when it is a boundary face that
  // no patch holds yet.
  bool take(const Face& face) {
    const auto found = faces_.find(key(face));
    if (found == faces_.end() || found->second.cells != 1 || found->second.held) return false;
    found->second.held = true;
    return true;
  }

  static Face blockFace(const Block8& b, const CellSide& side) {
    return {b.corner[side.corner[0] - 1], b.corner[side.corner[1] - 1], b.corner[side.corner[2] - 1],
            b.corner[side.corner[3] - 1]};
  }

 private:
  struct State {
    int cells = 0;
    bool held = false;
  };
  static Face key(Face face) {
    std::sort(face.begin(), face.end());
    return face;
  }
  std::map<Face, State> faces_;
};

// --- Patches --------------------------------------------------------------------

struct Patch {
  const char* head;  // head line in blockMeshDict
  const char* name;  // name of the field entries
  std::vector<Face> faces;
};

// The blocks and which of their boundary faces the patches hold.
struct Mesh {
  Blocks8 blocks;
  BoundaryFaces faces{blocks.blocks()};

  // A face of a block collapsed at a zero-height corner may have fewer
  // than three distinct points; blockMesh still counts it as a face of its
  // block, so it is listed like any other.
  void add(Patch& patch, Face face) {
    for (int& p : face) p = blocks.merged(p);
    if (faces.take(face)) patch.faces.push_back(face);
  }
  // The faces of the blocks of cell c on `side`.
  void addSide(Patch& patch, int c, const CellSide& side) {
    for (const Face& face : blocks.sideFaces(c, side)) add(patch, face);
  }
};

bool outlet2Exists() { return FSets.FoamOutletLevel < NoSplitLevel; }

// Calls visit(c) for the cells of the columns (i, j) of grid line i of
// block 1, j from its first to its last line, each from the bottom upwards.
template <class Visit>
void forEachSideCell(int i, Visit visit) {
  const Block& block = Blocks[1];
  for (int j = block.jFirst; j <= block.jLast; ++j) forEachColumnCell(i, j, visit);
}

// The surfaces of discharge group g whose first point lies below (or above)
// the level, with an area above MinFaceArea, as (Fpoint1 .. Fpoint4) or
// reversed.
void addGroupFaces(Patch& patch, Mesh& mesh, int g, bool below, double level, bool reversed) {
  const DischargeGroup& group = DischargeGroups[g];
  const long count = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
  for (long m = 0; m < count; ++m) {
    const int s = group.surfaceList[m];
    if (!isSurface(s) || Fareas[s] <= MinFaceArea) continue;
    const double z = Pz[Fpoint1[s]];
    if (below ? !(z < level) : !(z > level)) continue;
    const Face face{Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    mesh.add(patch, reversed ? Face{face[3], face[2], face[1], face[0]} : face);
  }
}

// The faces of `side` of the cells of grid line i of block 1 whose bottom
// corner lies below (or above) the level, whose surface there is no wall and
// has an area above minArea.
void addSideFaces(Patch& patch, Mesh& mesh, int i, const CellSide& side, bool below, double level,
                  double minArea) {
  forEachSideCell(i, [&](int c) {
    const double z = cellBottomLevel(c);
    if (below ? !(z < level) : !(z > level)) return;
    if (sideIsWall(c, side) || sideArea(c, side) <= minArea) return;
    mesh.addSide(patch, c, side);
  });
}

void addFreeSurface(Patch& patch, Mesh& mesh) {
  for (int c = 1; c <= NoCells; ++c)
    if (!isCell(Ccellt[c])) mesh.addSide(patch, c, Top);
}

void addInlet(Patch& patch, Mesh& mesh) {
  if (FSets.FoamBoundaryMode == kFoamGroupPatches)
    addGroupFaces(patch, mesh, 1, true, FSets.FoamInletLevel, true);
  else
    addSideFaces(patch, mesh, Blocks[1].iFirst, West, true, FSets.FoamInletLevel, MinEndFaceArea);
}

void addOutlet(Patch& patch, Mesh& mesh, bool lower) {
  if (FSets.FoamBoundaryMode == kFoamGroupPatches)
    addGroupFaces(patch, mesh, 2, lower, FSets.FoamOutletLevel, false);
  else
    addSideFaces(patch, mesh, Blocks[1].iLast, East, lower, FSets.FoamOutletLevel, lower ? MinEndFaceArea : MinFaceArea);
}

// The bed faces of block 1, its wall faces on the south and north sides,
// and the west faces above the inlet level; with FoamBoundaryMode 2 every
// wall surface instead. Then every other wall face of the grid.
void addFixedBedSides(Patch& patch, Mesh& mesh) {
  if (FSets.FoamBoundaryMode == kFoamGroupPatches) {
    for (int s = 1; s <= NoSurface; ++s)
      if (Fflagflow[s] == -1) mesh.add(patch, Face{Fpoint4[s], Fpoint3[s], Fpoint2[s], Fpoint1[s]});
  } else {
    const Block& block = Blocks[1];
    for (int i = block.iFirst; i <= block.iLast; ++i) {
      for (int j = block.jFirst; j <= block.jLast; ++j) {
        const int bottom = columnFirstCell(i, j);
        if (!bottom) continue;
        mesh.addSide(patch, bottom, Bed);
        forEachColumnCell(i, j, [&](int c) {
          if (sideIsWall(c, South)) mesh.addSide(patch, c, South);
          if (sideIsWall(c, North)) mesh.addSide(patch, c, North);
        });
      }
    }
    if (FSets.FoamInletLevel < NoSplitLevel) {
      forEachSideCell(block.iFirst, [&](int c) {
        if (cellBottomLevel(c) > FSets.FoamInletLevel && sideArea(c, West) > MinFaceArea) mesh.addSide(patch, c, West);
      });
    }
  }
  for (int c = 1; c <= NoCells; ++c)
    for (const CellSide* side : AllSides)
      if (sideIsWall(c, *side)) mesh.addSide(patch, c, *side);
}

// FoamBoundaryMode 1: the south and north faces of the cells of the first j
// row of block 1 that are boundary faces no other patch holds.
void addFreeSides(Patch& patch, Mesh& mesh) {
  const Block& block = Blocks[1];
  for (int i = block.iFirst; i <= block.iLast; ++i) {
    forEachColumnCell(i, block.jFirst, [&](int c) {
      if (sideArea(c, South) > MinFaceArea) mesh.addSide(patch, c, South);
      if (sideArea(c, North) > MinFaceArea) mesh.addSide(patch, c, North);
    });
  }
}

// Every boundary face still without a patch: a closed boundary.
void addRemainingFaces(Patch& patch, Mesh& mesh) {
  for (const Block8& b : mesh.blocks.blocks())
    for (const CellSide* side : AllSides) mesh.add(patch, BoundaryFaces::blockFace(b, *side));
}

// The patches in the order written. The water surface and freeSides are
// written as "symmetry", the form of a symmetry plane whose faces need not
// lie in one plane: a real water surface slopes, and a side line of the
// grid may bend.
std::vector<Patch> buildPatches(Mesh& mesh) {
  Patch freeSurface{"symmetry freeSurface", "freeSurface", {}};
  Patch inlet{"patch inlet", "inlet", {}};
  Patch outlet1{"patch outlet1", "outlet1", {}};
  Patch outlet2{"patch outlet2", "outlet2", {}};
  Patch fixedBedSides{"wall fixedBedSides ", "fixedBedSides", {}};
  Patch freeSides{"symmetry freeSides ", "freeSides", {}};

  addFreeSurface(freeSurface, mesh);
  addInlet(inlet, mesh);
  addOutlet(outlet1, mesh, true);
  if (outlet2Exists()) addOutlet(outlet2, mesh, false);
  addFixedBedSides(fixedBedSides, mesh);
  if (FSets.FoamBoundaryMode == kFoamFreeSides) addFreeSides(freeSides, mesh);
  addRemainingFaces(fixedBedSides, mesh);

  std::vector<Patch> patches{freeSurface, inlet, outlet1};
  if (outlet2Exists()) patches.push_back(outlet2);
  patches.push_back(fixedBedSides);
  if (FSets.FoamBoundaryMode == kFoamFreeSides) patches.push_back(freeSides);
  return patches;
}

// --- Files ----------------------------------------------------------------------

const char* title() { return TSets.Title + 1; }

// Opens one case file; one that cannot be opened ends the process with exit
// code -3 and `shownName` in the status text. Files written before stay.
std::FILE* openCaseFile(const char* name, const char* shownName) {
  std::FILE* f = openReplacement(name);
  if (f) return f;
  const int error = errno;
  const std::string advice = readOnlyAdvice(name);
  std::snprintf(StatusText, sizeof StatusText, "cannot open file '%s' ", shownName);
  updateStatus();
  stopRun(-3, "Error, cannot open file '%s' (%s)%s\n", name, std::strerror(error), advice.c_str());
}

void closeCaseFile(std::FILE* f, const char* name) {
  const char* reason = "";
  if (!commitReplacement(f, &reason)) stopRun(-3, "Error, could not write file '%s' (%s)\n", name, reason);
}

void writeBlockMeshDict(const std::vector<Block8>& blocks, const std::vector<Patch>& patches) {
  std::FILE* f = openCaseFile("blockMeshDict", "polyMeshDict");
  std::fprintf(f, "/* OpenFOAM grid file from QUELM 2 %s */\n\n", title());
  std::fprintf(f, "FoamFile \n{\n");
  std::fprintf(f, "    version      2.0;\n");
  std::fprintf(f, "    format       ascii;\n\n");
  std::fprintf(f, "    root         %c%c;\n", '"', '"');
  std::fprintf(f, "    case         %c%c;\n", '"', '"');
  std::fprintf(f, "    instance     %c%c;\n", '"', '"');
  std::fprintf(f, "    local        %c%c;\n\n", '"', '"');
  std::fprintf(f, "    class        dictionary;\n");
  std::fprintf(f, "    object       blockMeshDict;\n}\n\n");
  std::fputs(Separator, f);
  std::fprintf(f, "convertToMeters 1.0;\n\n");

  std::fprintf(f, "vertices        \n%c\n", '(');
  for (int p = 1; p <= NoPoints; ++p) std::fprintf(f, "     %c%lf %lf %lf%c\n", '(', Px[p], Py[p], Pz[p], ')');
  std::fprintf(f, "%c%c\n\n", ')', ';');

  std::fprintf(f, "blocks      \n(\n");
  for (const Block8& b : blocks) {
    const auto& p = b.corner;
    std::fprintf(f, "     hex (%d %d %d %d %d %d %d %d)  (1 1 1) simpleGrading (1 1 1)\n", p[0] - 1, p[1] - 1, p[2] - 1,
                 p[3] - 1, p[4] - 1, p[5] - 1, p[6] - 1, p[7] - 1);
  }
  std::fprintf(f, "%c%c\n\n", ')', ';');

  std::fprintf(f, "edges \n%c\n%c%c\n\n", '(', ')', ';');

  std::fprintf(f, "patches    \n%c\n", '(');
  for (const Patch& patch : patches) {
    std::fprintf(f, "        %s\n        %c\n", patch.head, '(');
    for (const Face& face : patch.faces)
      std::fprintf(f, "          (%d %d %d %d)\n", face[0] - 1, face[1] - 1, face[2] - 1, face[3] - 1);
    std::fprintf(f, "        %c\n", ')');
  }
  std::fprintf(f, "%c%c\n\n", ')', ';');

  std::fprintf(f, "mergePatchPairs\n%c\n%c%c\n\n", '(', ')', ';');
  std::fprintf(f, "\n\n");
  std::fprintf(f, "//**************************************************************//\n\n");
  closeCaseFile(f, "blockMeshDict");
}

// One boundary entry of a field: the patch name, its type and the lines
// after the type line.
struct Entry {
  const char* patch;
  const char* type;
  const char* lines;
};

struct Field {
  const char* name;
  const char* fieldClass;
  const char* dimensions;
  const char* internalField;  // the uniform value; alpha1 writes its list
  std::vector<Entry> entries;
};

const char* const ZeroVector = "        value           uniform (0 0 0);\n";
const char* const InflowVector = "        value           uniform (0.3 0 0);\n";
const char* const KValue = "        value           uniform 0.375;\n";
const char* const ZeroValue = "        value           uniform 0;\n";
const Entry FreeSurface{"freeSurface", "symmetry", ""};

const Field Alpha1{"alpha1",
                   "volScalarField",
                   "[0 0 0 0 0 0 0]",
                   nullptr,
                   {{"fixedBedSides", "zeroGradient", ""},
                    FreeSurface,
                    {"inlet", "inletOutlet", "        inletValue      uniform 1;\n        value           uniform 1;\n"},
                    {"outlet1", "zeroGradient", ""},
                    {"outlet2", "zeroGradient", ""}}};
const Field Velocity{"U",
                     "volVectorField",
                     "[0 1 -1 0 0 0 0]",
                     "(0.01 0 0)",
                     {FreeSurface,
                      {"fixedBedSides", "fixedValue", ZeroVector},
                      {"inlet", "fixedValue", InflowVector},
                      {"outlet1", "fixedValue", InflowVector},
                      {"outlet2", "fixedValue", InflowVector}}};
const Field TurbulentEnergy{"k",
                            "volScalarField",
                            "[0 2 -2 0 0 0 0]",
                            "0.375",
                            {{"fixedBedSides", "kqRWallFunction", KValue},
                             FreeSurface,
                             {"inlet", "fixedValue", KValue},
                             {"outlet1", "zeroGradient", ""},
                             {"outlet2", "zeroGradient", ""}}};
const Field Dissipation{"epsilon",
                        "volScalarField",
                        "[0 2 -3 0 0 0 0]",
                        "14.0",
                        {{"fixedBedSides", "epsilonWallFunction", KValue},
                         FreeSurface,
                         {"inlet", "fixedValue", "        value           uniform 14.0;\n"},
                         {"outlet1", "zeroGradient", ""},
                         {"outlet2", "zeroGradient", ""}}};
const Field EddyViscosity{"nut",
                          "volScalarField",
                          "[0 2 -1 0 0 0 0]",
                          "0",
                          {{"fixedBedSides", "nutkWallFunction", ZeroValue},
                           FreeSurface,
                           {"inlet", "calculated", ZeroValue},
                           {"outlet1", "calculated", ZeroValue},
                           {"outlet2", "calculated", ZeroValue}}};
// The pressure above hydrostatic has a fixed flux on every patch but the
// water surface: the gradient that makes the face flux match the velocity
// condition, buoyancy included.
const Field Pressure{"p_rgh",
                     "volScalarField",
                     "[1 -1 -2 0 0 0 0]",
                     "0",
                     {{"fixedBedSides", "fixedFluxPressure", ZeroValue},
                      FreeSurface,
                      {"inlet", "fixedFluxPressure", ZeroValue},
                      {"outlet1", "fixedFluxPressure", ZeroValue},
                      {"outlet2", "fixedFluxPressure", ZeroValue}}};

// The sums of the x and y areas of the west surfaces of the inlet cells and
// of the east surfaces of the two outlet parts, over the sides of block 1.
struct EndAreas {
  double inletX = 0, inletY = 0;
  double outlet1X = 0, outlet1Y = 0;
  double outlet2X = 0, outlet2Y = 0;
};

EndAreas endAreas() {
  EndAreas a;
  forEachSideCell(Blocks[1].iFirst, [&](int c) {
    const int s = sideSurface(c, West);
    if (s && cellBottomLevel(c) < FSets.FoamInletLevel) a.inletX += Fareax[s], a.inletY += Fareay[s];
  });
  forEachSideCell(Blocks[1].iLast, [&](int c) {
    const int s = sideSurface(c, East);
    if (!s) return;
    if (cellBottomLevel(c) < FSets.FoamOutletLevel) a.outlet1X += Fareax[s], a.outlet1Y += Fareay[s];
    if (cellBottomLevel(c) > FSets.FoamOutletLevel) a.outlet2X += Fareax[s], a.outlet2Y += Fareay[s];
  });
  return a;
}

// The mean outward normal of a patch and its area along it: the sum of the
// area vectors of its faces (as written, pointing out of the mesh), its
// direction and its length. A uniform velocity of Q / area along the normal
// carries exactly Q out through the faces, flat or not.
struct PatchDirection {
  double area = 0;
  FoamPoint normal{0, 0, 0};
};

PatchDirection patchDirection(const Patch& patch, const Blocks8& blocks) {
  PatchDirection d;
  FoamPoint sum{0, 0, 0};
  for (const Face& face : patch.faces) {
    std::array<FoamPoint, 4> points;
    for (int n = 0; n < 4; ++n) points[n] = blocks.written(face[n]);
    const FoamPoint a = faceAreaVector(points);
    for (int n = 0; n < 3; ++n) sum[n] += a[n];
  }
  d.area = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  if (d.area > 0)
    for (int n = 0; n < 3; ++n) d.normal[n] = sum[n] / d.area;
  return d;
}

// The areas of the inlet and outlet sides, then for every inlet and outlet
// patch its mean outward normal and its area along it, with nine decimals:
// interFoam with a fixed velocity at every end asks the inflow and outflow
// to agree to 1e-8.
void writeAreaComment(std::FILE* f, const std::vector<Patch>& patches, const Blocks8& blocks) {
  const EndAreas a = endAreas();
  std::fprintf(f, "/* Inlet area_x: %lf m2, area_y: %lf m2 */\n", a.inletX, a.inletY);
  std::fprintf(f, "/* Outlet area1_x: %lf m2, outlet area1_y: %lf m2 (lower) */\n", a.outlet1X, a.outlet1Y);
  std::fprintf(f, "/* Outlet area2_x: %lf m2, outlet area2_y: %lf m2 (upper) */\n", a.outlet2X, a.outlet2Y);
  std::fprintf(f, "/* Use the area information when giving the velocities in the inlet and outlet */\n");
  std::fprintf(f, "/* sections below, by computing the velocity as discharge divided by area.     */\n\n");
  for (const Patch& patch : patches) {
    const std::string_view name = patch.name;
    if (name != "inlet" && name != "outlet1" && name != "outlet2") continue;
    const PatchDirection d = patchDirection(patch, blocks);
    std::fprintf(f, "/* Patch %s: area %.9f m2 along its mean outward normal (%.9f %.9f %.9f) */\n", patch.name,
                 d.area, d.normal[0], d.normal[1], d.normal[2]);
  }
  std::fprintf(f, "\n");
}

// The level below which the cells start as water: the highest centre of the
// bottom cells plus the half height of cell 1.
double waterLevel() {
  double highest = -1e20;
  for (int c = 1; c <= NoCells; ++c)
    if (!isCell(Ccellb[c])) highest = std::max(highest, Czcenter[c]);
  return highest + (NoCells >= 1 ? Ckdist[1] : 0.0);
}

// Water (1) in the blocks of the cells below the water level numbered below
// half the cell count; air (0) elsewhere.
void writeWaterFraction(std::FILE* f, const std::vector<Block8>& blocks) {
  const double level = waterLevel();
  std::fprintf(f, "internalField   nonuniform List<scalar>\n%zu\n(", blocks.size());
  for (const Block8& b : blocks)
    std::fprintf(f, (b.cell < NoCells / 2 && Czcenter[b.cell] < level) ? "\n1" : "\n0");
  std::fprintf(f, ")\n;\n\n");
}

void writeEntry(std::FILE* f, const Entry& e) {
  std::fprintf(f, "    %s\n    {\n        type            %s;\n%s    }\n", e.patch, e.type, e.lines);
}

void writeField(const Field& field, const Mesh& mesh, const std::vector<Patch>& patches) {
  const std::vector<Block8>& blocks = mesh.blocks.blocks();
  std::FILE* f = openCaseFile(field.name, field.name);
  const bool velocity = &field == &Velocity;
  std::fprintf(f, "/* OpenFOAM %s file from QUELM 2 %s */\n\n", field.name, title());
  if (velocity) writeAreaComment(f, patches, mesh.blocks);
  std::fprintf(f, "FoamFile \n{\n");
  std::fprintf(f, "    version      2.0;\n");
  std::fprintf(f, "    format       ascii;\n");
  std::fprintf(f, "    class        %s;\n", field.fieldClass);
  if (!velocity) std::fprintf(f, "    location     %c0%c;\n", '"', '"');
  std::fprintf(f, "    object       %s;\n}\n\n", field.name);
  std::fputs(Separator, f);
  std::fprintf(f, "dimensions      %s;\n\n", field.dimensions);
  if (field.internalField)
    std::fprintf(f, "internalField   uniform %s;\n\n", field.internalField);
  else
    writeWaterFraction(f, blocks);

  std::fprintf(f, "boundaryField\n{\n");
  for (const Entry& e : field.entries)
    if (outlet2Exists() || std::string_view(e.patch) != "outlet2") writeEntry(f, e);
  if (FSets.FoamBoundaryMode == kFoamFreeSides) writeEntry(f, Entry{"freeSides", "symmetry", ""});
  std::fprintf(f, "    defaultFaces\n    {\n        type            empty;\n    }\n}\n");
  std::fprintf(f, "\n%s", Separator);
  closeCaseFile(f, field.name);
}

// The centre level of the cell of every block, one line per block.
void writeLevels(const std::vector<Block8>& blocks) {
  std::FILE* f = openCaseFile("levels", "levels");
  std::fprintf(f, "Cell no.     levels[m]\n");
  for (const Block8& b : blocks) std::fprintf(f, "%d    %lf\n", b.cell, Czcenter[b.cell]);
  closeCaseFile(f, "levels");
}

}  // namespace

void refuseKeptOpenFoamCaseFiles() {
  for (const char* name : {"blockMeshDict", "alpha1", "U", "k", "epsilon", "nut", "p_rgh", "levels"}) {
    const int refused = replaceableOutput(name);
    if (refused == 0) continue;
    errno = refused;
    stopOnOpen("cannot open file '%s' ", name);
  }
}

void writeOpenFoamCase() {
  if (NoCells < 1) {
    logWrite("The OpenFOAM case is not written: there is no grid in memory\n");
    return;
  }
  Mesh mesh;
  const std::vector<Block8>& blocks = mesh.blocks.blocks();
  if (mesh.blocks.collapsed())
    logWrite("The OpenFOAM case has cells without height at some corners: its blocks run from the last cell to "
             "the first, and the file levels names the cell of every block\n");
  if (mesh.blocks.cutColumns() > 0)
    logWrite("The OpenFOAM case cuts %d water columns in two along a diagonal (the first at cell %d, which has no "
             "height at two opposite corners): their cells are written as two blocks each, %zu blocks for %d "
             "cells\n",
             mesh.blocks.cutColumns(), mesh.blocks.firstCutCell(), blocks.size(), NoCells);
  const std::vector<Patch> patches = buildPatches(mesh);
  writeBlockMeshDict(blocks, patches);
  for (const Field* field : {&Alpha1, &Velocity, &TurbulentEnergy, &Dissipation, &EddyViscosity, &Pressure})
    writeField(*field, mesh, patches);
  writeLevels(blocks);
  // The start fields are a template, not the run's flow: the log says so,
  // with the files written.
  logWrite("The OpenFOAM case is written: blockMeshDict (%zu blocks for %d cells), alpha1, U, k, epsilon, nut, p_rgh "
           "and levels. Its fields hold fixed start values, not this run's flow: k 0.375 m2/s2 and epsilon 14.0 "
           "m2/s3 inside and at the inlet, U (0.01 0 0) m/s inside and (0.3 0 0) m/s at the inlet and outlets; set "
           "them for the case before running it (docs/viewers.md)\n",
           blocks.size(), NoCells);
}

}  // namespace quelm
