#include "export/grid_points.h"

#include "model/arrays.h"
#include "model/params.h"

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

}  // namespace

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
