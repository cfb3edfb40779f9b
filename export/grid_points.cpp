#include "export/grid_points.h"

#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"

namespace quelm {

namespace {

bool isPoint(int p) { return p >= 1 && p <= NoPoints; }

void setGridLine(int p, int i, int j) {
  if (!isPoint(p)) return;
  Pgridi[p] = i;
  Pgridj[p] = j;
}

void linkPoint(int from, int to) {
  if (isPoint(from)) Plink[from] = to;
}

// The neighbour of cell c on side s; 0 for no cell.
int neighbour(int c, Side s) {
  if (c < 1 || c > NoCells) return 0;
  int n = 0;
  switch (s) {
    case Side::South: n = Ccells[c]; break;
    case Side::East: n = Ccelle[c]; break;
    case Side::North: n = Ccelln[c]; break;
    case Side::West: n = Ccellw[c]; break;
  }
  return (n >= 1 && n <= NoCells) ? n : 0;
}

}  // namespace

int pointColumnFirstCell(int I, int J, const PointColumn& col, CellSearch search) {
  const int c = columnFirstCell(I + col.di, J + col.dj);
  if (c != 0 || search != CellSearch::AcrossJoints || NoBlocks <= 1) return c;
  const int start = columnFirstCell(I + col.fromDi, J + col.fromDj);
  const int across = neighbour(neighbour(start, col.first), col.second);
  return across != 0 ? across : neighbour(neighbour(start, col.second), col.first);
}

int cellCorner(int c, int n) {
  switch (n) {
    case 1: return Cpoint1[c];
    case 2: return Cpoint2[c];
    case 3: return Cpoint3[c];
    case 4: return Cpoint4[c];
    case 5: return Cpoint5[c];
    case 6: return Cpoint6[c];
    case 7: return Cpoint7[c];
    case 8: return Cpoint8[c];
    default: return 0;
  }
}

void fillPointGridIndexes() {
  for (int i = 2; i <= NoGridI; ++i)
    for (int j = 2; j <= NoGridJ; ++j)
      forEachColumnCell(i, j, [&](int c) {
        setGridLine(Cpoint1[c], i - 1, j - 1);
        setGridLine(Cpoint5[c], i - 1, j - 1);
        setGridLine(Cpoint2[c], i, j - 1);
        setGridLine(Cpoint6[c], i, j - 1);
        setGridLine(Cpoint3[c], i, j);
        setGridLine(Cpoint7[c], i, j);
        setGridLine(Cpoint4[c], i - 1, j);
        setGridLine(Cpoint8[c], i - 1, j);
      });
}

void linkJoinedPoints(int firstPoint, int lastPoint) {
  for (int p = firstPoint; p <= lastPoint; ++p)
    if (isPoint(p)) Plink[p] = p;
  for (int n = 1; n <= NoConnSurfaces; ++n) {
    const int a = ConnSurfPair[n][0], b = ConnSurfPair[n][1];
    if (a < 1 || a > NoSurface || b < 1 || b > NoSurface) continue;
    linkPoint(Fpoint1[a], Fpoint1[b]);
    linkPoint(Fpoint2[a], Fpoint2[b]);
    linkPoint(Fpoint3[a], Fpoint3[b]);
    linkPoint(Fpoint4[a], Fpoint4[b]);
  }
}

}  // namespace quelm
