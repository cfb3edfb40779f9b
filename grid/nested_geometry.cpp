// Geometric links between a nested block and the coarser grid around it:
// the donor cells of block 1 that feed each nested-block boundary record,
// the parent cell of every nested cell, and the maps from nested columns to
// their parent columns (Bnest) and from coarse grid points to the nearest
// nested grid point (GridNest).
#include <omp.h>

#include <algorithm>
#include <cmath>

#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr double kFar = 1e30;

int lastBlock() { return std::min(NoBlocks, MaxBlocks - 1); }

struct Centre {
  double x, y, z;
};

Centre surfaceCentre(int f) {
  const int p[4] = {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]};
  Centre c{0, 0, 0};
  for (int k : p) c.x += 0.25 * Px[k], c.y += 0.25 * Py[k], c.z += 0.25 * Pz[k];
  return c;
}

// The cells of block 1, within the grid.
int firstCoarseCell() { return std::max(1, Blocks[1].firstCell); }
int lastCoarseCell() { return std::min(NoCells, Blocks[1].lastCell); }

// A top face of a nested block takes the nearest cell of block 1 whose
// centre lies above the face centre.
void topFaceDonor(int e, const Centre& m) {
  double best = kFar;
  int donor = 0;
  for (int c = firstCoarseCell(); c <= lastCoarseCell(); ++c) {
    if (!(Czcenter[c] > m.z)) continue;
    const double dx = Cxcenter[c] - m.x, dy = Cycenter[c] - m.y, dz = Czcenter[c] - m.z;
    const double d = dx * dx + dy * dy + dz * dz;
    if (d < best) best = d, donor = c;
  }
  NestDonorCell[e][0] = donor;
  for (int k = 1; k < 4; ++k) NestDonorCell[e][k] = 0;
}

// The cell of the column of top cell `top` whose centre lies nearest to z
// (the upper one of two equally near).
int nearestInColumn(int top, double z) {
  int best = top;
  double gap = std::fabs(Czcenter[top] - z);
  forEachCellFrom(Ccellb[top], Ccellb, [&](int c) {
    const double g = std::fabs(Czcenter[c] - z);
    if (g < gap) gap = g, best = c;
  });
  return best;
}

// A side face takes the four nearest columns of block 1 on its outer side,
// each at the cell nearest to the face centre's level. The outer side is
// the side away from the record's nested cell, whichever slot of the face
// that cell holds (the face may also be joined to a coarse cell).
void sideFaceDonors(int e, int f, const Centre& m) {
  const double outward = Fcell1[f] == NestBoundCell[e] ? 1.0 : -1.0;
  int slot[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    double best = kFar;
    for (int c = firstCoarseCell(); c <= lastCoarseCell(); ++c) {
      if (Ccellt[c] != 0) continue;
      const double dx = Cxcenter[c] - m.x, dy = Cycenter[c] - m.y;
      if (!(outward * (FvecX[f] * dx + FvecY[f] * dy) > 0)) continue;
      if (std::find(slot, slot + k, c) != slot + k) continue;
      const double d = dx * dx + dy * dy;
      if (d < best) best = d, slot[k] = c;
    }
  }
  for (int k = 0; k < 4; ++k) NestDonorCell[e][k] = slot[k] != 0 ? nearestInColumn(slot[k], m.z) : 0;
}

void donorDirections(int e, const Centre& m) {
  for (int k = 0; k < 4; ++k) {
    const int d = NestDonorCell[e][k];
    double v[3] = {0, 0, 0};
    if (isCell(d)) {
      v[0] = Cxcenter[d] - m.x, v[1] = Cycenter[d] - m.y, v[2] = Czcenter[d] - m.z;
      const double size = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-20);
      for (double& a : v) a /= size;
    }
    for (int a = 0; a < 3; ++a) NestDonorDir[e][k][a] = v[a];
  }
}

// --- Parent cells -------------------------------------------------------------

// Parents by distance, before the bed cells are numbered: the nearest cell
// centre of the blocks one level coarser (the last block never being one)
// within the cell's reach. The search is the same on any number of threads.
void parentsByDistance() {
  for (int b = 1; b <= lastBlock(); ++b) {
    const Block& nested = Blocks[b];
    if (nested.nestLevel <= 0) continue;
    const int first = std::max(1, nested.firstCell), last = std::min(NoCells, nested.lastCell);
#pragma omp parallel for schedule(static) if (FSets.NoThreads > 0 && GSets.OmpSwitches[kOmpParentSearch] != kOmpSerial)
    for (int c = first; c <= last; ++c) {
      const double di = 2 * Cidist[c], dj = 2 * Cjdist[c], dk = 2 * Ckdist[c];
      double bound = di * di + dj * dj + 10 * dk * dk;
      int parent = 0;
      for (int p = 1; p <= lastBlock() - 1; ++p) {
        const Block& coarse = Blocks[p];
        if (coarse.nestLevel != nested.nestLevel - 1) continue;
        for (int q = std::max(1, coarse.firstCell); q <= std::min(NoCells, coarse.lastCell); ++q) {
          const double dx = Cxcenter[q] - Cxcenter[c], dy = Cycenter[q] - Cycenter[c], dz = Czcenter[q] - Czcenter[c];
          const double d = dx * dx + dy * dy + dz * dz;
          if (d < bound) bound = d, parent = q;
        }
      }
      CnestParent[c] = parent;
    }
  }
}

bool isBedCell(long b) { return b >= 1 && b <= NoBedCells; }

int firstCellOfBedCell(int b) {
  const int i = Bkooi[b], j = Bkooj[b];
  if (i < 0 || j < 0 || i > GSets.NoGridI + 1 || j > GSets.NoGridJ + 1) return 0;
  const int c = columnFirstCell(i, j);
  return isCell(c) ? c : 0;
}

double planDistance(int a, int b) {
  if (!isCell(a)) return kFar;
  const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b];
  return dx * dx + dy * dy;
}

// The column of the parent bed cell or of its n, e or ne neighbour whose
// first cell lies nearest to the child column's first cell in plan.
int nearestParentColumn(int pc, int cc) {
  const int n = Ccelln[pc], e = Ccelle[pc];
  int ne = isCell(n) ? Ccelle[n] : 0;
  if (ne == 0 && isCell(e)) ne = Ccelln[e];
  int best = pc;
  double gap = planDistance(pc, cc);
  for (int candidate : {n, e, ne}) {
    const double d = planDistance(candidate, cc);
    if (d < gap) gap = d, best = candidate;
  }
  return best;
}

// Parents through the column map once the bed cells are numbered: each
// cell of a nested column takes the cell at the nearest level of the
// nearest parent column.
void parentsByColumns() {
  int first = 0, last = -1;
  for (int b = 1; b <= lastBlock(); ++b) {
    const Block& k = Blocks[b];
    if (k.nestLevel <= 0) continue;
    first = first == 0 ? k.firstBedCell : std::min(first, k.firstBedCell);
    last = std::max(last, k.lastBedCell);
  }
  first = std::max(first, 1), last = std::min(last, NoBedCells);
  for (int b = first; b <= last; ++b) {
    const int pb = Bnest[b];
    if (!isBedCell(pb)) continue;
    const int pc = firstCellOfBedCell(pb), cc = firstCellOfBedCell(b);
    if (pc == 0 || cc == 0) continue;
    const int column = nearestParentColumn(pc, cc);
    forEachCellFrom(cc, Ccellt, [column](int c) {
      int parent = 0;
      double gap = kFar;
      forEachCellFrom(column, Ccellt, [&](int q) {
        const double g = std::fabs(Czcenter[q] - Czcenter[c]);
        if (g < gap) gap = g, parent = q;
      });
      CnestParent[c] = parent;
    });
  }
}

// --- Column and point maps ---------------------------------------------------------

// Search radius of block p: the half extents of the first cell of its
// middle column, at least the side of that column's square of area.
double searchRadius(const Block& p, bool& middleHasCells) {
  const int mi = (p.iFirst + p.iLast) / 2, mj = (p.jFirst + p.jLast) / 2;
  const int c = columnFirstCell(mi, mj);
  middleHasCells = isCell(c);
  double g = middleHasCells ? Cidist[c] + Cjdist[c] : 0.0;
  return std::max(g, std::sqrt(std::max(0.0, m_armap[mi][mj])));
}

bool insideGrid(const Block& k) {
  return k.iFirst >= 1 && k.jFirst >= 1 && k.iLast <= GSets.NoGridI && k.jLast <= GSets.NoGridJ && k.iFirst <= k.iLast &&
         k.jFirst <= k.jLast;
}

double planGap(int i, int j, int m, int t) {
  const double dx = GridX[i][j] - GridX[m][t], dy = GridY[i][j] - GridY[m][t];
  return std::sqrt(dx * dx + dy * dy);
}

void mapNestedColumns() {
  for (int b = 0; b <= NoBedCells; ++b) Bnest[b] = 0;
  for (int bn = 1; bn <= lastBlock(); ++bn) {
    const Block& nested = Blocks[bn];
    if (nested.nestLevel <= 0 || !insideGrid(nested)) continue;
    for (int i = nested.iFirst; i <= nested.iLast; ++i) {
      for (int j = nested.jFirst; j <= nested.jLast; ++j) {
        const int own = pointbed[i][j];
        if (!isBedCell(own)) continue;
        for (int bp = 1; bp <= lastBlock(); ++bp) {
          const Block& p = Blocks[bp];
          if (p.nestLevel != nested.nestLevel - 1 || !insideGrid(p)) continue;
          bool middleHasCells;
          const double g = searchRadius(p, middleHasCells);
          double best = 1e20;
          int found = 0;
          for (int m = p.iFirst; m <= p.iLast; ++m)
            for (int t = p.jFirst; t <= p.jLast; ++t) {
              if (columnFirstCell(m, t) <= 0) continue;
              const double d = planGap(i, j, m, t);
              if (d < g && d < best) best = d, found = pointbed[m][t];
            }
          if (isBedCell(found)) Bnest[own] = found;
        }
      }
    }
  }
}

void mapCoarsePoints() {
  for (int b = 1; b <= lastBlock(); ++b) {
    const Block& k = Blocks[b];
    if (!insideGrid(k)) continue;
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) GridNest[i][j][0] = GridNest[i][j][1] = 0;
  }
  for (int bp = 1; bp <= lastBlock(); ++bp) {
    const Block& p = Blocks[bp];
    if ((p.nestLevel != 0 && p.nestLevel != 1) || !insideGrid(p)) continue;
    bool middleHasCells;
    const double g = searchRadius(p, middleHasCells);
    if (!middleHasCells) continue;
    for (int bq = 1; bq <= lastBlock(); ++bq) {
      const Block& q = Blocks[bq];
      if (q.nestLevel != p.nestLevel + 1 || !insideGrid(q)) continue;
      for (int i = p.iFirst - 1; i <= p.iLast; ++i) {
        for (int j = p.jFirst - 1; j <= p.jLast; ++j) {
          double best = 1e20;
          int fi = 0, fj = 0;
          for (int m = q.iFirst - 1; m <= q.iLast; ++m)
            for (int u = q.jFirst - 1; u <= q.jLast; ++u) {
              const double d = planGap(i, j, m, u);
              if (d < g && d < best) best = d, fi = m, fj = u;
            }
          if (fi != 0 || fj != 0) GridNest[i][j][0] = fi, GridNest[i][j][1] = fj;
        }
      }
    }
  }
}

}  // namespace

void findNestedDonors() {
  if (NoNestBoundSurf <= 1 || gridSwitchSet(FSets.SkipZoneFluxFlag) || NoBlocks < 1) return;
  const long last = std::min<long>(NoNestBoundSurf, static_cast<long>(NestDonorCell.rows()) - 1);
  for (long e = 1; e <= last; ++e) {
    const int f = NestBoundSurf[e];
    if (!isSurface(f)) continue;
    const Centre m = surfaceCentre(f);
    if (gridSwitchSet(FSets.NestedTopNoBoundary) && Ftype1[f] == 6)
      topFaceDonor(static_cast<int>(e), m);
    else
      sideFaceDonors(static_cast<int>(e), f, m);
    donorDirections(static_cast<int>(e), m);
  }
}

void findParentCells() {
  if (!CnestParent.allocated()) return;
  if (NoBedCells < 1 || !Bnest.allocated())
    parentsByDistance();
  else
    parentsByColumns();
}

void mapNestedBlockPoints() {
  if (Bnest.allocated() && pointbed.allocated()) mapNestedColumns();
  if (GridNest.allocated()) mapCoarsePoints();
}

}  // namespace quelm
