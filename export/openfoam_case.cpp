// Writing the grid in memory as the input of an OpenFOAM case for a
// two-phase (water and air) k-epsilon computation: "blockMeshDict" with one
// hexahedral block of one cell per cell and the boundary patches, the start
// fields "alpha1", "U", "k", "epsilon", "nut" and "p_rgh", and "levels", the
// centre level of every cell.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "export/export.h"
#include "grid/column_walk.h"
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

bool isSurface(long s) { return s >= 1 && s <= NoSurface; }

// --- Faces ----------------------------------------------------------------------

// A face as four point numbers from 1, in the order it is written.
using Face = std::array<int, 4>;

// Corners of the cell faces in an order that points out of the cell, and the
// cell's surface on that side. Sides s, e, n, w, b, t.
struct CellSide {
  int corner[4];
  Vec1<int>* surface;
};
const CellSide South{{1, 2, 6, 5}, &Csurfs};
const CellSide East{{2, 3, 7, 6}, &Csurfe};
const CellSide North{{4, 8, 7, 3}, &Csurfn};
const CellSide West{{1, 5, 8, 4}, &Csurfw};
const CellSide Bed{{4, 3, 2, 1}, &Csurfb};
const CellSide Top{{5, 6, 7, 8}, &Csurft};
const CellSide* const AllSides[6] = {&South, &East, &North, &West, &Bed, &Top};

int cornerPoint(int c, int corner) {
  Vec1<int>* const p[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return (*p[corner])[c];
}

Face cellFace(int c, const CellSide& side) {
  return {cornerPoint(c, side.corner[0]), cornerPoint(c, side.corner[1]), cornerPoint(c, side.corner[2]),
          cornerPoint(c, side.corner[3])};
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

// The faces of the block mesh. blockMesh joins two blocks through the face
// whose four points both have, so a face that only one cell has is a
// boundary face, and each boundary face must belong to exactly one patch:
// a face inside the grid or listed twice is refused, and one that no patch
// takes falls to the default patch, which is empty and cannot hold faces.
class BoundaryFaces {
 public:
  BoundaryFaces() {
    for (int c = 1; c <= NoCells; ++c)
      for (const CellSide* side : AllSides) ++faces_[key(cellFace(c, *side))].cells;
  }

  // Marks the face as held and returns true when it is a boundary face that
  // no patch holds yet.
  bool take(const Face& face) {
    const auto found = faces_.find(key(face));
    if (found == faces_.end() || found->second.cells != 1 || found->second.held) return false;
    found->second.held = true;
    return true;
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

// A face of a cell collapsed at a dry corner may have fewer than three
// distinct points; blockMesh still counts it as a face of its block, so it
// is listed like any other.
void add(Patch& patch, BoundaryFaces& faces, const Face& face) {
  if (faces.take(face)) patch.faces.push_back(face);
}

bool outlet2Exists() { return FoamOutletLevel < NoSplitLevel; }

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
void addGroupFaces(Patch& patch, BoundaryFaces& faces, int g, bool below, double level, bool reversed) {
  const DischargeGroup& group = DischargeGroups[g];
  const long count = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
  for (long m = 0; m < count; ++m) {
    const int s = group.surfaceList[m];
    if (!isSurface(s) || Fareas[s] <= MinFaceArea) continue;
    const double z = Pz[Fpoint1[s]];
    if (below ? !(z < level) : !(z > level)) continue;
    const Face face{Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    add(patch, faces, reversed ? Face{face[3], face[2], face[1], face[0]} : face);
  }
}

// The faces of `side` of the cells of grid line i of block 1 whose bottom
// corner lies below (or above) the level, whose surface there is no wall and
// has an area above minArea.
void addSideFaces(Patch& patch, BoundaryFaces& faces, int i, const CellSide& side, bool below, double level,
                  double minArea) {
  forEachSideCell(i, [&](int c) {
    const double z = cellBottomLevel(c);
    if (below ? !(z < level) : !(z > level)) return;
    if (sideIsWall(c, side) || sideArea(c, side) <= minArea) return;
    add(patch, faces, cellFace(c, side));
  });
}

void addFreeSurface(Patch& patch, BoundaryFaces& faces) {
  for (int c = 1; c <= NoCells; ++c)
    if (!isCell(Ccellt[c])) add(patch, faces, cellFace(c, Top));
}

void addInlet(Patch& patch, BoundaryFaces& faces) {
  if (FoamBoundaryMode == kFoamGroupPatches)
    addGroupFaces(patch, faces, 1, true, FoamInletLevel, true);
  else
    addSideFaces(patch, faces, Blocks[1].iFirst, West, true, FoamInletLevel, MinEndFaceArea);
}

void addOutlet(Patch& patch, BoundaryFaces& faces, bool lower) {
  if (FoamBoundaryMode == kFoamGroupPatches)
    addGroupFaces(patch, faces, 2, lower, FoamOutletLevel, false);
  else
    addSideFaces(patch, faces, Blocks[1].iLast, East, lower, FoamOutletLevel, lower ? MinEndFaceArea : MinFaceArea);
}

// The bed faces of block 1, its wall faces on the south and north sides,
// and the west faces above the inlet level; with FoamBoundaryMode 2 every
// wall surface instead. Then every other wall face of the grid.
void addFixedBedSides(Patch& patch, BoundaryFaces& faces) {
  if (FoamBoundaryMode == kFoamGroupPatches) {
    for (int s = 1; s <= NoSurface; ++s)
      if (Fflagflow[s] == -1) add(patch, faces, Face{Fpoint4[s], Fpoint3[s], Fpoint2[s], Fpoint1[s]});
  } else {
    const Block& block = Blocks[1];
    for (int i = block.iFirst; i <= block.iLast; ++i) {
      for (int j = block.jFirst; j <= block.jLast; ++j) {
        const int bottom = columnFirstCell(i, j);
        if (!bottom) continue;
        add(patch, faces, cellFace(bottom, Bed));
        forEachColumnCell(i, j, [&](int c) {
          if (sideIsWall(c, South)) add(patch, faces, cellFace(c, South));
          if (sideIsWall(c, North)) add(patch, faces, cellFace(c, North));
        });
      }
    }
    if (FoamInletLevel < NoSplitLevel) {
      forEachSideCell(block.iFirst, [&](int c) {
        if (cellBottomLevel(c) > FoamInletLevel && sideArea(c, West) > MinFaceArea)
          add(patch, faces, cellFace(c, West));
      });
    }
  }
  for (int c = 1; c <= NoCells; ++c)
    for (const CellSide* side : AllSides)
      if (sideIsWall(c, *side)) add(patch, faces, cellFace(c, *side));
}

// FoamBoundaryMode 1: the south and north faces of the cells of the first j
// row of block 1 that are boundary faces no other patch holds.
void addFreeSides(Patch& patch, BoundaryFaces& faces) {
  const Block& block = Blocks[1];
  for (int i = block.iFirst; i <= block.iLast; ++i) {
    forEachColumnCell(i, block.jFirst, [&](int c) {
      if (sideArea(c, South) > MinFaceArea) add(patch, faces, cellFace(c, South));
      if (sideArea(c, North) > MinFaceArea) add(patch, faces, cellFace(c, North));
    });
  }
}

// Every boundary face still without a patch: a closed boundary.
void addRemainingFaces(Patch& patch, BoundaryFaces& faces) {
  for (int c = 1; c <= NoCells; ++c)
    for (const CellSide* side : AllSides) add(patch, faces, cellFace(c, *side));
}

// The patches in the order written. The water surface and freeSides are
// written as "symmetry", the form of a symmetry plane whose faces need not
// lie in one plane: a real water surface slopes, and a side line of the
// grid may bend.
std::vector<Patch> buildPatches() {
  Patch freeSurface{"symmetry freeSurface", "freeSurface", {}};
  Patch inlet{"patch inlet", "inlet", {}};
  Patch outlet1{"patch outlet1", "outlet1", {}};
  Patch outlet2{"patch outlet2", "outlet2", {}};
  Patch fixedBedSides{"wall fixedBedSides ", "fixedBedSides", {}};
  Patch freeSides{"symmetry freeSides ", "freeSides", {}};

  BoundaryFaces faces;
  addFreeSurface(freeSurface, faces);
  addInlet(inlet, faces);
  addOutlet(outlet1, faces, true);
  if (outlet2Exists()) addOutlet(outlet2, faces, false);
  addFixedBedSides(fixedBedSides, faces);
  if (FoamBoundaryMode == kFoamFreeSides) addFreeSides(freeSides, faces);
  addRemainingFaces(fixedBedSides, faces);

  std::vector<Patch> patches{freeSurface, inlet, outlet1};
  if (outlet2Exists()) patches.push_back(outlet2);
  patches.push_back(fixedBedSides);
  if (FoamBoundaryMode == kFoamFreeSides) patches.push_back(freeSides);
  return patches;
}

// --- Files ----------------------------------------------------------------------

const char* title() { return Title + 1; }

// Opens one case file; one that cannot be opened ends the process with exit
// code -3 and `shownName` in the status text. Files written before stay.
std::FILE* openCaseFile(const char* name, const char* shownName) {
  std::FILE* f = openReplacement(name);
  if (f) return f;
  const int error = errno;
  std::snprintf(StatusText, sizeof StatusText, "cannot open file '%s' ", shownName);
  updateStatus();
  stopRun(-3, "Error, cannot open file '%s' (%s)\n", name, std::strerror(error));
}

void closeCaseFile(std::FILE* f, const char* name) {
  const char* reason = "";
  if (!commitReplacement(f, &reason)) stopRun(-3, "Error, could not write file '%s' (%s)\n", name, reason);
}

void writeBlockMeshDict(const std::vector<Patch>& patches) {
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
  for (int c = 1; c <= NoCells; ++c)
    std::fprintf(f, "     hex (%d %d %d %d %d %d %d %d)  (1 1 1) simpleGrading (1 1 1)\n", Cpoint1[c] - 1,
                 Cpoint2[c] - 1, Cpoint3[c] - 1, Cpoint4[c] - 1, Cpoint5[c] - 1, Cpoint6[c] - 1, Cpoint7[c] - 1,
                 Cpoint8[c] - 1);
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
    if (s && cellBottomLevel(c) < FoamInletLevel) a.inletX += Fareax[s], a.inletY += Fareay[s];
  });
  forEachSideCell(Blocks[1].iLast, [&](int c) {
    const int s = sideSurface(c, East);
    if (!s) return;
    if (cellBottomLevel(c) < FoamOutletLevel) a.outlet1X += Fareax[s], a.outlet1Y += Fareay[s];
    if (cellBottomLevel(c) > FoamOutletLevel) a.outlet2X += Fareax[s], a.outlet2Y += Fareay[s];
  });
  return a;
}

void writeAreaComment(std::FILE* f) {
  const EndAreas a = endAreas();
  std::fprintf(f, "/* Inlet area_x: %lf m2, area_y: %lf m2 */\n", a.inletX, a.inletY);
  std::fprintf(f, "/* Outlet area1_x: %lf m2, outlet area1_y: %lf m2 (lower) */\n", a.outlet1X, a.outlet1Y);
  std::fprintf(f, "/* Outlet area2_x: %lf m2, outlet area2_y: %lf m2 (upper) */\n", a.outlet2X, a.outlet2Y);
  std::fprintf(f, "/* Use the area information when giving the velocities in the inlet and outlet */\n");
  std::fprintf(f, "/* sections below, by computing the velocity as discharge divided by area.     */\n\n");
}

// The level below which the cells start as water: the highest centre of the
// bottom cells plus the half height of cell 1.
double waterLevel() {
  double highest = -1e20;
  for (int c = 1; c <= NoCells; ++c)
    if (!isCell(Ccellb[c])) highest = std::max(highest, Czcenter[c]);
  return highest + (NoCells >= 1 ? Ckdist[1] : 0.0);
}

// Water (1) in the cells below the water level numbered below half the cell
// count; air (0) elsewhere.
void writeWaterFraction(std::FILE* f) {
  const double level = waterLevel();
  std::fprintf(f, "internalField   nonuniform List<scalar>\n%d\n(", NoCells);
  for (int c = 1; c <= NoCells; ++c) std::fprintf(f, (c < NoCells / 2 && Czcenter[c] < level) ? "\n1" : "\n0");
  std::fprintf(f, ")\n;\n\n");
}

void writeEntry(std::FILE* f, const Entry& e) {
  std::fprintf(f, "    %s\n    {\n        type            %s;\n%s    }\n", e.patch, e.type, e.lines);
}

void writeField(const Field& field) {
  std::FILE* f = openCaseFile(field.name, field.name);
  const bool velocity = &field == &Velocity;
  std::fprintf(f, "/* OpenFOAM %s file from QUELM 2 %s */\n\n", field.name, title());
  if (velocity) writeAreaComment(f);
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
    writeWaterFraction(f);

  std::fprintf(f, "boundaryField\n{\n");
  for (const Entry& e : field.entries)
    if (outlet2Exists() || std::string_view(e.patch) != "outlet2") writeEntry(f, e);
  if (FoamBoundaryMode == kFoamFreeSides) writeEntry(f, Entry{"freeSides", "symmetry", ""});
  std::fprintf(f, "    defaultFaces\n    {\n        type            empty;\n    }\n}\n");
  std::fprintf(f, "\n%s", Separator);
  closeCaseFile(f, field.name);
}

void writeLevels() {
  std::FILE* f = openCaseFile("levels", "levels");
  std::fprintf(f, "Cell no.     levels[m]\n");
  for (int c = 1; c <= NoCells; ++c) std::fprintf(f, "%d    %lf\n", c, Czcenter[c]);
  closeCaseFile(f, "levels");
}

}  // namespace

void writeOpenFoamCase() {
  if (NoCells < 1) {
    logWrite("The OpenFOAM case is not written: there is no grid in memory\n");
    return;
  }
  writeBlockMeshDict(buildPatches());
  for (const Field* field : {&Alpha1, &Velocity, &TurbulentEnergy, &Dissipation, &EddyViscosity, &Pressure})
    writeField(*field);
  writeLevels();
}

}  // namespace quelm
