// Corner levels and side pairing of the algorithms that give every grid line
// its own point count from its depth. A column with N cells uses the top N
// level slots. On a corner line with p points the top p - 2 cells follow the
// line's p - 1 equal layers down from the water level, the bottom cell spans
// the lowest layer, and the cells between have no height at that line. The
// pairing follows the same picture: the bottom cells of two neighbouring
// columns face each other, the extra cells just above the bottom cell of the
// deeper column face none, and every other cell faces the cell in its slot.
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

double cornerFraction(int below, int points, bool capped) {
  // The 1e-10 keeps a dry line (one point) from dividing by zero; its cap
  // then lies far above the surface and every capped corner is cut to it.
  const double d = points - 1 + 1e-10;
  double f = below / d;
  if (capped) {
    const double cap = 1 - 1 / d;
    if (!(f < cap)) f = cap;
  }
  if (f > 0.99999) f = 1;
  if (f < 1e-10) f = 0;
  return f;
}

double levelAtFraction(double f, double zs, double zb) {
  if (zs < zb) f = 0;
  return zs * (1 - f) + zb * f;
}

void acrossSide(int i, int j, int side, int& a, int& b) {
  a = i;
  b = j;
  switch (side) {
    case SideS: b = j - 1; break;
    case SideE: a = i + 1; break;
    case SideN: b = j + 1; break;
    case SideW: a = i - 1; break;
    default: break;
  }
}

bool onBlockEdge(const Block& blk, int i, int j, int side) {
  switch (side) {
    case SideS: return j == blk.jFirst;
    case SideE: return i == blk.iLast;
    case SideN: return j == blk.jLast;
    case SideW: return i == blk.iFirst;
    default: return true;
  }
}

int pairedSlot(const Block& blk, int i, int j, int k, int side) {
  if (onBlockEdge(blk, i, j, side)) return 0;
  int a, b;
  acrossSide(i, j, side, a, b);
  const int n = GridNoCells[i][j], nb = GridNoCells[a][b];
  if (nb <= 0) return 0;
  const int d = n - nb;
  const int position = k - (GSets.NoGridK - n);
  if (d == 0) return k;
  if (position == 1) return GSets.NoGridK - nb + 1;
  if (d >= 1 && position <= d + 1) return 0;
  return k;
}

}  // namespace quelm
