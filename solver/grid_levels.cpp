// The grid levels of the multi-level flow solution: coarse cells with corner
// points and surfaces, appended as blocks after the 3D grid (NoBlocks grows),
// so that the geometry and the discretisation work on them as on the fine
// grid. The first level has one cell per water column, reaching from the
// bottom of its bottom cell to the top of its top cell; each further level
// joins 2 x 2 cells of the level below where all four exist.
#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/levels.h"
#include "solver/solver.h"

namespace quelm {

using namespace solver;

namespace {

// Appends a message to the process log and to the shared log; when the
// shared log cannot be opened the status text says so.
void reportToSharedLog(const char* fmt, int points, int surfaces, int cells) {
  logWrite(fmt, points, surfaces, cells);
  if (!appendToFile("rezizo", fmt, points, surfaces, cells))
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'rezizo' ");
}

const char* const kSurfacesFullColumns =
    "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n"
    " \t\t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";
const char* const kSurfacesFullGroups =
    "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n"
    " \t\t\t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";
const char* const kCellsFull =
    "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n"
    " \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";

// Room for one more cell; the limit of the group levels holds for the column
// level as well.
bool roomForCell() {
  if (NoCells + 1 <= FSets.MaxCeller - 3) return true;
  reportToSharedLog(kCellsFull, NoPoints, NoSurface, NoCells);
  return false;
}

// Room for the (at most six) surfaces of one cell: checked before they are
// made, so none is written past the surface arrays, and after, as the limit
// of the surface count.
bool roomForSurfaces(const char* message, int more) {
  if (NoSurface + more < FSets.MaxFlater - 1) return true;
  reportToSharedLog(message, NoPoints, NoSurface, NoCells);
  return false;
}

// The grid cell at (i, j) of a level slot; a position outside the table
// counts as no cell.
int cellAt(int i, int j, int slot) {
  if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= GridCell.size0() || static_cast<std::size_t>(j) >= GridCell.size1() ||
      static_cast<std::size_t>(slot) >= GridCell.size2())
    return 0;
  return GridCell[i][j][slot];
}

// The top cell of the column that starts at fine cell a.
int topOfColumn(int a) {
  int top = a;
  for (int f = Ccellt[a], steps = 0; f > 0 && steps < FSets.MaxCeller; f = Ccellt[f], ++steps) top = f;
  return top;
}

// A new coarse cell, all its links empty.
int newCell() {
  const int c = ++NoCells;
  Ckind[c] = 0;
  Ccelle[c] = Ccellw[c] = Ccelln[c] = Ccells[c] = Ccellt[c] = Ccellb[c] = 0;
  Csurfe[c] = Csurfw[c] = Csurfn[c] = Csurfs[c] = Csurft[c] = Csurfb[c] = 0;
  for (std::size_t k = 0; k < CmgLinks.cols(); ++k) CmgLinks[c][k] = 0;
  return c;
}

int newSurface(int first, int second, int p1, int p2, int p3, int p4) {
  const int s = ++NoSurface;
  Fcell1[s] = first, Fcell2[s] = second;
  Fpoint1[s] = p1, Fpoint2[s] = p2, Fpoint3[s] = p3, Fpoint4[s] = p4;
  return s;
}

// The surfaces of cell c: the lateral ones that its neighbours made earlier
// are kept, the bottom and top ones are its own.
void makeSurfaces(int c) {
  if (Csurfe[c] == 0) {
    Csurfe[c] = newSurface(c, Ccelle[c], Cpoint2[c], Cpoint3[c], Cpoint7[c], Cpoint6[c]);
    if (Ccelle[c] > 0) Csurfw[Ccelle[c]] = Csurfe[c];
  }
  if (Csurfw[c] == 0) {
    Csurfw[c] = newSurface(Ccellw[c], c, Cpoint1[c], Cpoint4[c], Cpoint8[c], Cpoint5[c]);
    if (Ccellw[c] > 0) Csurfe[Ccellw[c]] = Csurfw[c];
  }
  if (Csurfs[c] == 0) {
    Csurfs[c] = newSurface(Ccells[c], c, Cpoint2[c], Cpoint1[c], Cpoint5[c], Cpoint6[c]);
    if (Ccells[c] > 0) Csurfn[Ccells[c]] = Csurfs[c];
  }
  if (Csurfn[c] == 0) {
    Csurfn[c] = newSurface(c, Ccelln[c], Cpoint3[c], Cpoint4[c], Cpoint8[c], Cpoint7[c]);
    if (Ccelln[c] > 0) Csurfs[Ccelln[c]] = Csurfn[c];
  }
  Csurfb[c] = newSurface(0, c, Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]);
  Csurft[c] = newSurface(c, 0, Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]);
}

// Opens the block of the next level.
Block* openLevel(int level) {
  if (NoBlocks + 1 >= MaxBlocks) {
    logWrite("Grid levels: level %d does not fit the block table (%d blocks)\n", level, MaxBlocks - 1);
    return nullptr;
  }
  Block& b = Blocks[NoBlocks + 1];
  b = Block{};
  b.firstCell = NoCells + 1;
  b.firstSurface = NoSurface + 1;
  b.firstPoint = NoPoints;
  b.skipFlag = level;
  return &b;
}

// Closes the level: counts its block, sets the ranges, and joins its cells
// across the block connections, searching the same level.
void closeLevel(Block& b) {
  ++NoBlocks;
  b.lastCell = NoCells;
  b.lastSurface = NoSurface;
  b.lastPoint = NoPoints;
  FirstCell = b.firstCell;
  LastCell = b.lastCell;
  if (NoConnections <= 0) return;
  struct Edge {
    int side;
    Vec1<int>&a, &b;
  };
  const Edge edges[] = {{1, Cpoint1, Cpoint2}, {2, Cpoint2, Cpoint3}, {3, Cpoint3, Cpoint4}, {4, Cpoint4, Cpoint1}};
  const Vec1<int>* sides[] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw};
  for (int c = b.firstCell; c <= b.lastCell; ++c) {
    if (Ccellt[c] != 0) continue;
    for (const Edge& e : edges)
      if ((*sides[e.side])[c] == 0) joinBlockCells(e.a[c], e.b[c], c, e.side);
  }
}

// The grid blocks that the levels cover: the 3D blocks, not the levels.
template <class Visit>
void overGridBlocks(int lastBlock, Visit&& visit) {
  for (int n = 1; n <= lastBlock; ++n)
    if (Blocks[n].skipFlag == 0) visit(Blocks[n]);
}

// Level 2: a cell per column from the bottom cell's bottom to the top cell's
// top. False when the arrays are full.
bool buildColumnLevel(int levels) {
  Block* level = openLevel(2);
  if (!level) return false;
  const int lastBlock = NoBlocks;
  bool room = true;
  overGridBlocks(lastBlock, [&](const Block& b) {
    for (int j = b.jFirst; j <= b.jLast && room; ++j)
      for (int i = b.iFirst; i <= b.iLast && room; ++i) {
        const int a = static_cast<int>(GridZ[i][j][0]);
        if (a <= 0) continue;
        if (!(room = roomForCell())) break;
        const int c = newCell();
        GridCell[i][j][1] = c;
        CmgLinks[c][FirstChild] = a;
        const int top = topOfColumn(a);
        for (int f = a; f > 0; f = f == top ? 0 : Ccellt[f]) CmgLinks[f][Parent] = c;
        if (levels > 2 && CmgLinks.cols() > TopOfColumn) CmgLinks[c][TopOfColumn] = top;
      }
  });
  if (!room) return false;
  overGridBlocks(lastBlock, [&](const Block& b) {
    for (int j = b.jFirst; j <= b.jLast && room; ++j)
      for (int i = b.iFirst; i <= b.iLast && room; ++i) {
        const int c = cellAt(i, j, 1);
        if (c <= 0) continue;
        const int a = CmgLinks[c][FirstChild], top = topOfColumn(a);
        Cpoint1[c] = Cpoint1[a], Cpoint2[c] = Cpoint2[a], Cpoint3[c] = Cpoint3[a], Cpoint4[c] = Cpoint4[a];
        Cpoint5[c] = Cpoint5[top], Cpoint6[c] = Cpoint6[top], Cpoint7[c] = Cpoint7[top], Cpoint8[c] = Cpoint8[top];
        Ccells[c] = cellAt(i, j - 1, 1);
        Ccelln[c] = cellAt(i, j + 1, 1);
        Ccelle[c] = cellAt(i + 1, j, 1);
        Ccellw[c] = cellAt(i - 1, j, 1);
        if (!(room = roomForSurfaces(kSurfacesFullColumns, 6))) break;
        makeSurfaces(c);
        if (!(room = roomForSurfaces(kSurfacesFullColumns, 0))) break;
      }
  });
  if (!room) return false;
  closeLevel(*level);
  return true;
}

// Level L >= 3: a cell for each 2 x 2 group of level L - 1 whose four cells
// exist. False when the arrays are full.
bool buildGroupLevel(int L) {
  Block* level = openLevel(L);
  if (!level) return false;
  const int step = 1 << (L - 2), h = step / 2;
  const int lastBlock = NoBlocks;
  bool room = true;
  overGridBlocks(lastBlock, [&](const Block& b) {
    for (int i = b.iFirst; i <= b.iLast && room; i += step)
      for (int j = b.jFirst; j <= b.jLast && room; j += step) {
        const int children[5] = {0, cellAt(i, j, L - 2), cellAt(i, j + h, L - 2), cellAt(i + h, j + h, L - 2),
                                 cellAt(i + h, j, L - 2)};
        if (!children[1] || !children[2] || !children[3] || !children[4]) continue;
        if (!(room = roomForCell())) break;
        const int g = newCell();
        GridCell[i][j][L - 1] = g;
        for (int k = 1; k <= 4; ++k) {
          CmgLinks[children[k]][Parent] = g;
          CmgLinks[g][k] = children[k];
        }
      }
  });
  if (!room) return false;
  overGridBlocks(lastBlock, [&](const Block& b) {
    for (int i = b.iFirst; i <= b.iLast && room; i += step)
      for (int j = b.jFirst; j <= b.jLast && room; j += step) {
        const int g = cellAt(i, j, L - 1);
        if (g <= 0) continue;
        const int sw = CmgLinks[g][1], nw = CmgLinks[g][2], ne = CmgLinks[g][3], se = CmgLinks[g][4];
        Cpoint1[g] = Cpoint1[sw], Cpoint5[g] = Cpoint5[sw];
        Cpoint2[g] = Cpoint2[se], Cpoint6[g] = Cpoint6[se];
        Cpoint3[g] = Cpoint3[ne], Cpoint7[g] = Cpoint7[ne];
        Cpoint4[g] = Cpoint4[nw], Cpoint8[g] = Cpoint8[nw];
        Ccells[g] = cellAt(i, std::max(j - step, 0), L - 1);
        Ccelln[g] = cellAt(i, j + step, L - 1);
        Ccellw[g] = cellAt(std::max(i - step, 0), j, L - 1);
        Ccelle[g] = cellAt(i + step, j, L - 1);
        if (!(room = roomForSurfaces(kSurfacesFullGroups, 6))) break;
        makeSurfaces(g);
        if (!(room = roomForSurfaces(kSurfacesFullGroups, 0))) break;
      }
  });
  if (!room) return false;
  closeLevel(*level);
  return true;
}

void buildLevels(int levels) {
  NoSurface = NoSurface3D;
  NoBlocks = NoBlocks3D;
  NoConnections = NoConnections3D;
  NoConnSurfaces = NoConnSurfaces3D;
  if (!CmgLinks.allocated() || CmgLinks.cols() < (levels > 2 ? 5u : 2u)) {
    logWrite("Grid levels: the level links (CmgLinks) are not allocated for %d levels\n", levels);
    return;
  }
  // Level L takes slot L - 1 of the level table.
  if (levels > static_cast<int>(GridCell.size2())) {
    logWrite("Grid levels: %d levels do not fit the level table; %d are built\n", levels,
             static_cast<int>(GridCell.size2()));
    levels = static_cast<int>(GridCell.size2());
  }
  std::fill(GridCell.data(), GridCell.data() + GridCell.size0() * GridCell.size1() * GridCell.size2(), 0);
  if (!buildColumnLevel(levels)) return;
  for (int L = 3; L <= levels; ++L)
    if (!buildGroupLevel(L)) return;
}

}  // namespace

void buildGridLevels(int levels) {
  buildLevels(levels);
  // The coarse cells have faces of their own.
  markWallCells();
}

}  // namespace quelm
