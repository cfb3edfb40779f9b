// Reading the unstruc grid file, versions 0 to 4.
//
// Every count and index the file gives is checked against its table or its
// range before it is used, so a damaged or foreign file is refused with a
// message and never written past an array.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/level_room.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Rows the grid generator keeps free beyond a grid's counts: the cell it
// builds lies below the last row, and before each cell the surface and
// point tables hold six surfaces and eight points more below their last.
constexpr int kBuilderCellMargin = 1, kBuilderSurfaceMargin = 7, kBuilderPointMargin = 9;

// Cells and surfaces the coarse levels add after the grid. The multigrid
// levels of the equation solvers (F 168) number their cells below the
// first capacity; the levels of the multi-level flow solution (F 152) keep
// three rows free below it and make up to six surfaces for each cell, two
// rows below the second capacity. The grid's columns lie within the G 1
// grid lines 1..NoGridI - 1 and 1..NoGridJ - 1, at most one per cell.
struct LevelRoom {
  long cells = 0, surfaces = 0;
};

LevelRoom coarseLevelRoom() {
  const int spanI = std::max(GSets.NoGridI - 1, 1), spanJ = std::max(GSets.NoGridJ - 1, 1);
  const long columns = std::min(static_cast<long>(NoCells), static_cast<long>(spanI) * spanJ);
  if (FSets.NoMultigridLevels > 0)
    return {coarseCellBound(columns, spanI, spanJ, NoBlocks, multigridLevelBound(std::max(spanI, spanJ))) + 1, 0};
  if (FSets.NoFlowLevels > 0) {
    const long cells = coarseCellBound(columns, spanI, spanJ, NoBlocks, FSets.NoFlowLevels);
    return {cells + 3, 6 * cells + 2};
  }
  return {};
}


const char* FileName = "";  // the file being read, for messages
// The file while its records are read, so that a refusal names the line the
// reading stands on; null while the records read are checked together.
std::FILE* Reading = nullptr;

// The line of the file that the reading position stands on: the line of the
// value just read (the reads leave the line end after it unread), or at the
// end of the file its last line.
long readingLine(std::FILE* f) {
  const long at = std::ftell(f);
  if (at < 0) return 0;
  std::rewind(f);
  long line = 1;
  int last = EOF;
  for (long pos = 0; pos < at; ++pos) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    if (last == '\n') ++line;
    last = c;
  }
  return line;
}

// `fmt` ends with a line end; the line of the reading position is put before it.
[[noreturn]] void __attribute__((format(printf, 1, 2))) refuseFile(const char* fmt, ...) {
  char what[400];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(what, sizeof what, fmt, args);
  va_end(args);
  std::string text = what;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (Reading) text += " (line " + std::to_string(readingLine(Reading)) + ")";
  stopRun(-1, "Error reading the '%s' file: %s\n", FileName, text.c_str());
}

// Refuses the file when `value`, named `what` in record `ownerNo` of kind
// `owner`, lies outside 0..last.
void checkRange(int value, int last, const char* what, const char* owner, int ownerNo) {
  if (value < 0 || value > last)
    refuseFile("%s %d of %s %d lies outside 0..%d\n", what, value, owner, ownerNo, last);
}

bool readInt(std::FILE* f, int& value) { return std::fscanf(f, "%d", &value) == 1; }

// Reads the `count` conversions of `fmt`, or refuses the file as ending or
// damaged inside `what` number `n`: a short or damaged file must not leave
// the rest of the grid as it was before.
void __attribute__((format(scanf, 5, 6)))
readRecord(std::FILE* f, int count, const char* what, int n, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int read = std::vfscanf(f, fmt, args);
  va_end(args);
  if (read != count) {
    if (std::feof(f)) refuseFile("the file ends inside %s %d\n", what, n);
    refuseFile("a value of %s %d cannot be read\n", what, n);
  }
}

// Values that are not finite numbers (nan, inf, or beyond the range of a
// double) are refused in every record: they would enter the flow state.
void checkFinite(std::initializer_list<double> values, const char* what, int n) {
  for (double v : values)
    if (!std::isfinite(v)) refuseFile("a value of %s %d is not a finite number\n", what, n);
}

// Positions and levels of points and grid line crossings must also lie inside
// the plausible bounds.
void checkPlacement(double x, double y, double z, const char* what, int n) {
  if (!plausiblePoint(x, y, z))
    refuseFile("%s %d lies at x %g, y %g, level %g: beyond %g m in x or y or %g m in level\n", what, n, x, y, z,
               MaxCoordinateMagnitude, MaxLevelMagnitude);
}

// Smallest and largest x and y of the grid line crossings placed.
struct Extent {
  double minX = 1e20, maxX = -1e20, minY = 1e20, maxY = -1e20;
  void take(double x, double y) {
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
};

// Header: the counts, the version and, for version 2, the grid sizes, with
// the checks against the control values and the capacities.
void readHeader(std::FILE* f) {
  if (std::fscanf(f, "%d %d %d %d %d %d %d", &NoPoints, &NoCells, &NoSurface, &NoBlocks, &NoConnections,
                  &NoConnSurfaces, &NoNestBoundSurf) != 7)
    refuseFile("the header line cannot be read\n");
  // A negative block count would otherwise pass for a G 25 error.
  if (NoBlocks < 0) refuseFile("a count in the header is negative\n");

  if (NoBlockGroupEntries > NoBlocks) stopRun(1, "Error on first integer on G 25 data set in control file\n");

  NoBlocks3D = NoBlocks;
  NoCells3D = NoCells;
  NoSurface3D = NoSurface;
  NoConnections3D = NoConnections;
  NoConnSurfaces3D = NoConnSurfaces;

  int sizeI = 0, sizeJ = 0;
  if (NoPoints <= 10) {
    UnstrucVersion = NoPoints;
    if (UnstrucVersion < 0 || UnstrucVersion > 4) refuseFile("unknown version %d\n", UnstrucVersion);
    if (!readInt(f, NoPoints)) refuseFile("the header line cannot be read\n");
    if (UnstrucVersion == 2 && std::fscanf(f, "%d %d", &sizeI, &sizeJ) != 2)
      refuseFile("the header line cannot be read\n");
  } else {
    UnstrucVersion = 0;
  }

  if (UnstrucVersion == 2 && (sizeI != GSets.NoGridI || sizeJ != GSets.NoGridJ)) {
    logWrite("Error: The two first integers on the G 1 data set in the control file\n");
    stopRun(-1, "must be the same as when the unstruc file was created (G 1 %d %d ..).\n", sizeI, sizeJ);
  }

  // Pairs and nested records are numbered from 1 in tables of capacity
  // rows, so one row fewer than the capacity holds records.
  if (NoPoints > FSets.MaxPoints || NoCells > FSets.MaxCeller || NoSurface > FSets.MaxFlater || NoConnSurfaces >= FSets.MaxConnSurfaces ||
      NoNestBoundSurf >= FSets.MaxNestBoundSurf) {
    std::snprintf(StatusText, sizeof StatusText, " Error reading unstruc file - arrays ");
    updateStatus();
    logWrite("Error reading the '%s' file: the allocated arrays are smaller than the \n", FileName);
    logWrite("data in the file. Increase the values on the F 65 data set in the control\n");
    // The header holds the counts: give them as a line to copy. The pair and
    // nested tables need one row more than their records, and at least 2.
    // The grid generator that builds the grid again from the file checks
    // before every cell for room for it, its six surfaces and eight points
    // below the last row, and the coarse levels come after the grid: the
    // line leaves that room.
    const LevelRoom levels = coarseLevelRoom();
    stopRun(-5, "file and try again\nThis grid needs at least: F 65 %ld %ld %d %d %d\n\n",
            std::max({NoCells + static_cast<long>(kBuilderCellMargin), NoCells + levels.cells, long{FSets.MaxCeller}}),
            std::max({NoSurface + static_cast<long>(kBuilderSurfaceMargin), NoSurface + levels.surfaces,
                      long{FSets.MaxFlater}}),
            std::max(NoPoints + kBuilderPointMargin, FSets.MaxPoints),
            std::max(NoNestBoundSurf + 1, FSets.MaxNestBoundSurf), std::max(NoConnSurfaces + 1, FSets.MaxConnSurfaces));
  }

  if (NoPoints < 0 || NoCells < 0 || NoSurface < 0 || NoBlocks < 0 || NoConnections < 0 || NoConnSurfaces < 0 ||
      NoNestBoundSurf < 0)
    refuseFile("a count in the header is negative\n");
  if (NoBlocks > MaxBlocks - 1) refuseFile("%d blocks, at most %d fit\n", NoBlocks, MaxBlocks - 1);
  if (NoConnections > MaxConnections)
    refuseFile("%d block connections, at most %d fit\n", NoConnections, MaxConnections);
}

void readPoints(std::FILE* f) {
  for (int n = 1; n <= NoPoints; ++n) {
    readRecord(f, 3, "point", n, "%lf %lf %lf", &Px[n], &Py[n], &Pz[n]);
    checkPlacement(Px[n], Py[n], Pz[n], "point", n);
  }
}

void readCells(std::FILE* f) {
  Vec1<int>* const fields[20] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7,
                                 &Cpoint8, &Csurfs,  &Csurfe,  &Csurfn,  &Csurfw,  &Csurfb,  &Csurft,
                                 &Ccells,  &Ccelle,  &Ccelln,  &Ccellw,  &Ccellb,  &Ccellt};
  int complete = 0;
  for (int c = 1; c <= NoCells; ++c) {
    int read = 0;
    for (int k = 0; k < 20; ++k) {
      int value = (*fields[k])[c];
      if (!readInt(f, value)) continue;  // an incomplete line is refused below
      ++read;
      if (k < 8)
        checkRange(value, NoPoints, "point", "cell", c);
      else if (k < 14)
        checkRange(value, NoSurface, "surface", "cell", c);
      else
        checkRange(value, NoCells, "neighbour cell", "cell", c);
      (*fields[k])[c] = value;
    }
    if (read == 20) ++complete;
  }
  if (complete != NoCells) refuseFile("read %d complete cell lines, expected %d\n", complete, NoCells);
}

// Neighbour links must be mutual: the cell above a cell names it as the cell
// below, and a horizontal neighbour names it on the opposite side, or, where
// blocks are joined (block connections in the header), on any side of its
// own, as the joining links cells of blocks with turned grid lines. A link to
// the cell itself or one that is not returned would carry fluxes one way only.
void checkLinks() {
  struct Side {
    const char* name;
    const Vec1<int>* own;
    const Vec1<int>* back;
  };
  const Side sides[6] = {{"south", &Ccells, &Ccelln}, {"east", &Ccelle, &Ccellw}, {"north", &Ccelln, &Ccells},
                         {"west", &Ccellw, &Ccelle},  {"bottom", &Ccellb, &Ccellt}, {"top", &Ccellt, &Ccellb}};
  auto namesOnSomeSide = [&](int d, int c) {
    for (int k = 0; k < 4; ++k)
      if ((*sides[k].own)[d] == c) return true;
    return false;
  };
  for (int c = 1; c <= NoCells; ++c) {
    for (int k = 0; k < 6; ++k) {
      const int d = (*sides[k].own)[c];
      if (d == 0) continue;
      if (d == c) refuseFile("cell %d is its own %s neighbour\n", c, sides[k].name);
      if ((*sides[k].back)[d] == c) continue;
      if (k < 4 && NoConnections > 0 && namesOnSomeSide(d, c)) continue;
      refuseFile("cell %d names cell %d as its %s neighbour, but cell %d does not name cell %d back\n", c, d,
                 sides[k].name, d, c);
    }
  }
}

void readSurfaces(std::FILE* f) {
  Vec1<int>* const fields[6] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4, &Fcell1, &Fcell2};
  for (int s = 1; s <= NoSurface; ++s) {
    for (int k = 0; k < 6; ++k) {
      int value = 0;
      readRecord(f, 1, "surface", s, "%d", &value);
      if (k < 4)
        checkRange(value, NoPoints, "point", "surface", s);
      else
        checkRange(value, NoCells, "cell", "surface", s);
      (*fields[k])[s] = value;
    }
  }
}

// A block's number ranges must lie inside the grid they belong to.
void checkBlockSpan(int first, int last, int count, const char* what, int b) {
  if (last >= first && (first < 0 || last > count))
    refuseFile("%s %d..%d of block %d lie outside 0..%d\n", what, first, last, b, count);
}

// A grid file whose blocks reach beyond the G 1 grid sizes: the log names
// the sizes that G 1 needs for every block line of the file.
int refuseGridSizes(std::FILE* f, int first, int code) {
  int needI = 0, needJ = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    Block& k = Blocks[b];
    if (b > first)
      readRecord(f, 19, "block line", b, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf", &k.iFirst,
                 &k.iLast, &k.jFirst, &k.jLast, &k.nestLevel, &k.zLevelFlag, &k.uniformLevels, &k.storedInt1,
                 &k.storedInt2, &k.storedInt3, &k.firstCell, &k.lastCell, &k.firstSurface, &k.lastSurface,
                 &k.firstPoint, &k.lastPoint, &k.blockType, &k.uniformThickness, &k.uniformTop);
    needI = std::max(needI, k.iLast + 1);
    needJ = std::max(needJ, k.jLast + 1);
  }
  char text[400];
  std::snprintf(text, sizeof text,
                "Error: the blocks of the grid file reach grid lines i %d and j %d, beyond the grid of G 1 (%d %d %d %d); "
                "G 1 needs at least %d %d for its first two values\n",
                needI - 1, needJ - 1, GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes, std::max(needI, GSets.NoGridI),
                std::max(needJ, GSets.NoGridJ));
  logWrite("%s", text);
  // The run ends on the driver's shorter line; the sizes go to the
  // standard error as well.
  std::fputs(text, stderr);
  return code;
}

// Block lines; returns -54 or -55 at the first block outside the G 1 grid,
// after logging the sizes G 1 needs.
int readBlocks(std::FILE* f) {
  for (int b = 1; b <= NoBlocks; ++b) {
    Block& k = Blocks[b];
    readRecord(f, 19, "block line", b, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf", &k.iFirst,
               &k.iLast, &k.jFirst, &k.jLast, &k.nestLevel, &k.zLevelFlag, &k.uniformLevels, &k.storedInt1,
               &k.storedInt2, &k.storedInt3, &k.firstCell, &k.lastCell, &k.firstSurface, &k.lastSurface, &k.firstPoint,
               &k.lastPoint, &k.blockType, &k.uniformThickness, &k.uniformTop);
    checkFinite({k.uniformThickness, k.uniformTop}, "block line", b);
    if (k.iLast > 2) k.activeFlag = 1;
    if (k.jLast > GSets.NoGridJ - 1) return refuseGridSizes(f, b, -54);
    if (k.iLast > GSets.NoGridI - 1) return refuseGridSizes(f, b, -55);
    // The block's columns begin one grid line after its first line.
    if (k.iFirst < 1 || k.jFirst < 1)
      refuseFile("block %d begins at grid line i %d, j %d; the first line is 1\n", b, k.iFirst, k.jFirst);
    if (k.iLast < k.iFirst || k.jLast < k.jFirst)
      refuseFile("block %d has no columns: i %d..%d, j %d..%d\n", b, k.iFirst, k.iLast, k.jFirst, k.jLast);
    checkBlockSpan(k.firstCell, k.lastCell, NoCells, "cells", b);
    checkBlockSpan(k.firstSurface, k.lastSurface, NoSurface, "surfaces", b);
    checkBlockSpan(k.firstPoint, k.lastPoint, NoPoints, "points", b);
  }
  return 0;
}

void readJoints(std::FILE* f) {
  for (int r = 0; r < NoConnections; ++r)
    readRecord(f, 4, "block connection", r + 1, "%d %d %d %d", &Connections[r].i1, &Connections[r].i2,
               &Connections[r].j1, &Connections[r].j2);
  for (int p = 1; p <= NoConnSurfaces; ++p) {
    Row<int> pair = ConnSurfPair[p];
    readRecord(f, 2, "joined pair", p, "%d %d", &pair[0], &pair[1]);
    checkRange(pair[0], NoSurface, "surface", "joined pair", p);
    checkRange(pair[1], NoSurface, "surface", "joined pair", p);
  }
}

// A group whose top level lies below the surface is raised to it (F 276 1),
// or, when it carries a discharge, warned about.
void checkGroupTopLevel(DischargeGroup& group, int g) {
  if (group.toLevel < GSets.NoGridK && FSets.UnstrucGroupLevels == kUnstrucGroupLevelsSet) {
    group.toLevel = GSets.NoGridK;
  } else if (group.toLevel <= GSets.NoGridK && group.discharge > 1e-20) {
    logWrite("Warning, low value on TO integer in dialog box for discharge group %d\n", g);
    if (UnstrucVersion == 0) {
      logWrite("Advice: if you are not sure what you are doing: increase number to at least %d,\n", GSets.NoGridK + 2);
      logWrite("Regenerate the discharge groups and make a new unstruc file\n\n");
    } else {
      logWrite("Advice: if you are not sure what you are doing: increase number to at least %d \n", GSets.NoGridK + 2);
    }
  }
}

void readGroups(std::FILE* f) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    if (UnstrucVersion == 0)
      readRecord(f, 8, "discharge group", g, "%d %d %d %d %d %d %lf %lf", &group.groupKind, &group.boundaryType,
                 &group.componentNo, &group.fromLevel, &group.toLevel, &group.surfaceCount, &group.discharge,
                 &group.componentValue);
    else
      readRecord(f, 9, "discharge group", g, "%d %d %d %d %d %d %d %lf %lf", &group.groupKind, &group.boundaryType,
                 &group.componentNo, &group.fromLevel, &group.toLevel, &group.surfaceCount, &group.xyCount,
                 &group.discharge, &group.componentValue);
    checkFinite({group.discharge, group.componentValue}, "discharge group", g);
    const int surfaceRoom = static_cast<int>(group.surfaceList.size());
    if (group.surfaceCount < 0 || group.surfaceCount > surfaceRoom)
      refuseFile("discharge group %d has %d surfaces, at most %d fit\n", g, group.surfaceCount, surfaceRoom);
    if (group.xyCount < 0 || group.xyCount > MaxGroupPolygonPoints)
      refuseFile("discharge group %d has %d polygon points, at most %d fit\n", g, group.xyCount,
                 MaxGroupPolygonPoints);

    checkGroupTopLevel(group, g);

    for (int n = 0; n < group.surfaceCount; ++n) {
      readRecord(f, 1, "discharge group", g, "%d", &group.surfaceList[n]);
      // Surface 0 is no face: a group holding it leaves part of its
      // discharge nowhere.
      if (!isSurface(group.surfaceList[n]))
        refuseFile("surface %d of discharge group %d lies outside 1..%d\n", group.surfaceList[n], g, NoSurface);
    }
    if (UnstrucVersion >= 1)
      for (int n = 0; n < group.xyCount; ++n)
      {
        readRecord(f, 2, "discharge group", g, "%lf %lf", &group.polygonX[n], &group.polygonY[n]);
        checkFinite({group.polygonX[n], group.polygonY[n]}, "discharge group", g);
      }
  }
}

void readCellLists(std::FILE* f) {
  for (int l = 0; l < NoCellLists; ++l) {
    CellList& list = CellLists[l];
    readRecord(f, 3, "cell list", l, "%d %d %lf", &list.listId, &list.cellCount, &list.listValue);
    checkFinite({list.listValue}, "cell list", l);
    if (list.cellCount < 0 || list.cellCount > MaxListCells)
      refuseFile("cell list %d has %d cells, at most %d fit\n", l, list.cellCount, MaxListCells);
    for (int n = 0; n < list.cellCount; ++n) {
      readRecord(f, 1, "cell list", l, "%d", &list.listCells[n]);
      checkRange(list.listCells[n], NoCells, "cell", "cell list", l);
    }
  }
}

// The first cells of the columns: each in range, a bottom cell where the
// cells were read, and first cell of one column only.
class FirstCells {
 public:
  explicit FirstCells(bool cellsRead) : cellsRead_(cellsRead), column_(NoCells + 1L, Column{-1, -1}) {}

  void check(int cell, int i, int j) {
    if (cell < 0 || cell > NoCells)
      refuseFile("first cell %d of column (%d,%d) lies outside 0..%d\n", cell, i, j, NoCells);
    if (cell == 0) return;
    if (cellsRead_ && Ccellb[cell] != 0)
      refuseFile("first cell %d of column (%d,%d) is not a bottom cell: cell %d lies below it\n", cell, i, j,
                 Ccellb[cell]);
    // Blocks that meet give their shared line of columns twice.
    const Column& earlier = column_[cell];
    if (earlier.i >= 0 && (earlier.i != i || earlier.j != j))
      refuseFile("first cell %d of column (%d,%d) is also the first cell of column (%d,%d)\n", cell, i, j,
                 earlier.i, earlier.j);
    column_[cell] = Column{i, j};
  }

 private:
  struct Column {
    int i, j;
  };
  bool cellsRead_;
  std::vector<Column> column_;  // per cell: the column it is first cell of, i = -1 for none
};

// Places the four crossings of column (i, j) from the bottom points of its
// first cell, and their water levels from the top points of its top cell.
void placeColumn(int i, int j, int cell, Extent& extent) {
  const int ci[4] = {i - 1, i, i, i - 1};
  const int cj[4] = {j - 1, j - 1, j, j};
  const int bottom[4] = {Cpoint1[cell], Cpoint2[cell], Cpoint3[cell], Cpoint4[cell]};
  for (int k = 0; k < 4; ++k) {
    const int p = bottom[k];
    GridX[ci[k]][cj[k]] = Px[p];
    GridY[ci[k]][cj[k]] = Py[p];
    GridZ[ci[k]][cj[k]][1] = Pz[p];
    Grid2D[grid2d::initialBedLevel][ci[k]][cj[k]] = Pz[p];
  }
  extent.take(GridX[i][j], GridY[i][j]);

  // A column has fewer cells than the grid, so a longer walk is a loop.
  int top = cell;
  for (int steps = 0; Ccellt[top] != 0; ++steps) {
    if (steps >= NoCells) refuseFile("the cells above cell %d of column (%d,%d) form a loop\n", cell, i, j);
    top = Ccellt[top];
  }
  const int upper[4] = {Cpoint5[top], Cpoint6[top], Cpoint7[top], Cpoint8[top]};
  for (int k = 0; k < 4; ++k) {
    GridZ[ci[k]][cj[k]][GSets.NoGridK] = Pz[upper[k]];
    GridZ[ci[k]][cj[k]][GSets.NoGridK + 1] = Pz[upper[k]];
  }
}

// Column map of versions 0 to 2: one row per grid line i, a line end ends a
// row early; entries not read are 0.
Extent readColumnMap(std::FILE* f) {
  Extent extent;
  FirstCells firstCells(UnstrucVersion != 4);
  bool fileEnded = false;
  for (int i = 1; i <= GSets.NoGridI + 1; ++i) {
    bool rowEnded = false;
    for (int j = 1; j <= GSets.NoGridJ + 1; ++j) {
      int cell = 0;
      if (!fileEnded && !rowEnded) {
        if (!readInt(f, cell)) {
          // Only the end of the file ends the map early; anything else
          // there is damage.
          if (!std::feof(f)) refuseFile("an entry of row %d of the column map cannot be read\n", i);
          cell = 0;
          fileEnded = true;
        } else {
          const int ch = std::fgetc(f);
          if (ch == '\n') {
            rowEnded = true;
          } else if (ch == '\r') {  // a line end written as CR LF
            rowEnded = true;
            const int next = std::fgetc(f);
            if (next != '\n' && next != EOF) std::ungetc(next, f);
          }
        }
      }
      firstCells.check(cell, i, j);
      GridZ[i][j][0] = cell;
      if (cell > 0) placeColumn(i, j, cell, extent);
    }
  }
  return extent;
}

// Column lines of versions 3 and 4, block by block; the extent is that of
// the last block.
Extent readColumnLines(std::FILE* f) {
  Extent extent;
  FirstCells firstCells(UnstrucVersion != 4);
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    extent = Extent{};
    for (int i = k.iFirst - 1; i <= k.iLast; ++i) {
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
        int cell = static_cast<int>(GridZ[i][j][0]);
        double bed = GridZ[i][j][1], water = GridZ[i][j][GSets.NoGridK], x = GridX[i][j], y = GridY[i][j];
        readRecord(f, 5, "the column lines of block", b, "%d %lf %lf %lf %lf", &cell, &bed, &water, &x, &y);
        firstCells.check(cell, i, j);
        checkFinite({bed, water, x, y}, "the column lines of block", b);
        if (!plausibleLevel(bed) || !plausibleLevel(water) || !plausibleCoordinate(x) || !plausibleCoordinate(y))
          refuseFile("column (%d,%d) of block %d lies at x %g, y %g, levels %g and %g: beyond %g m in x or y or "
                     "%g m in level\n",
                     i, j, b, x, y, bed, water, MaxCoordinateMagnitude, MaxLevelMagnitude);
        GridZ[i][j][0] = cell;
        GridZ[i][j][1] = bed;
        GridZ[i][j][GSets.NoGridK] = water;
        GridX[i][j] = x;
        GridY[i][j] = y;
        extent.take(x, y);
      }
    }
  }
  return extent;
}

void readNestedRecords(std::FILE* f) {
  for (int r = 1; r <= NoNestBoundSurf; ++r) {
    readRecord(f, 5, "nested-block record", r, "%d %d %d %d %lf", &NestBoundFileInt[r], &NestBoundSurf[r],
               &NestBoundCell[r], &NestBoundBlock[r], &NestBoundFlux[r]);
    checkFinite({NestBoundFlux[r]}, "nested-block record", r);
    checkRange(NestBoundSurf[r], NoSurface, "surface", "nested-block record", r);
    checkRange(NestBoundCell[r], NoCells, "cell", "nested-block record", r);
    checkRange(NestBoundBlock[r], NoBlocks, "block", "nested-block record", r);
    for (int d = 0; d < 4; ++d) {
      readRecord(f, 5, "nested-block record", r, "%d %lf %lf %lf %lf", &NestDonorCell[r][d], &NestDonorWeight[r][d],
                 &NestDonorDir[r][d][0], &NestDonorDir[r][d][1], &NestDonorDir[r][d][2]);
    checkFinite({NestDonorWeight[r][d], NestDonorDir[r][d][0], NestDonorDir[r][d][1], NestDonorDir[r][d][2]},
                "nested-block record", r);
      checkRange(NestDonorCell[r][d], NoCells, "donor cell", "nested-block record", r);
    }
  }
}

}  // namespace

int readUnstrucFile(std::FILE* file, const char* fileName) {
  FileName = fileName;
  Reading = file;
  readHeader(file);
  if (UnstrucVersion != 4) {
    readPoints(file);
    readCells(file);
    Reading = nullptr;
    checkLinks();
    Reading = file;
    readSurfaces(file);
  }
  if (const int result = readBlocks(file); result < 0) {
    Reading = nullptr;
    std::fclose(file);
    return result;
  }
  readJoints(file);
  readGroups(file);
  readCellLists(file);
  const Extent extent = UnstrucVersion <= 2 ? readColumnMap(file) : readColumnLines(file);
  UnstrucExtentX = extent.maxX - extent.minX;
  UnstrucExtentY = extent.maxY - extent.minY;
  if (UnstrucVersion != 4) readNestedRecords(file);
  // Every section has a known length, so data after the last one means
  // that lines were added or repeated and the sections read were shifted.
  if (moreDataInFile(file)) refuseFile("the file holds more data after its last record\n");
  Reading = nullptr;
  std::fclose(file);
  return 0;
}

}  // namespace quelm
