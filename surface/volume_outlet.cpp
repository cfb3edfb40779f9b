// Around the level change of a surface update: the water volume whose
// change the outflow rules of the discharge groups count as storage, the
// outlet group's open sides held at the reference level, and the pressures
// after the update (F 128).
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

template <class Visit>
void forEachLevelColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) visit(i, j);
  }
}

double level(int i, int j) { return GridZ[i][j][NoGridK]; }

bool insideGrid(int i, int j) {
  return i >= 0 && j >= 0 && static_cast<std::size_t>(i) < GridZ.size0() && static_cast<std::size_t>(j) < GridZ.size1();
}

void setCornerToReference(int i, int j) {
  if (insideGrid(i, j)) GridZ[i][j][NoGridK] = ZRef;
}

// What one side of a column carries: its height, discharge (kg/s) and area,
// summed over the side surfaces of the column's cells.
struct SideFlow {
  double height = 0, flux = 0, area = 0;
};

enum class Side { East, North };

SideFlow sideOf(int top, Side side) {
  SideFlow f;
  for (int c = top, steps = 0; isCell(c) && steps < NoCells; c = Ccellb[c], ++steps) {
    const int s = side == Side::East ? Csurfe[c] : Csurfn[c];
    if (s <= 0 || s > NoSurface) continue;
    const double z1 = Pz[Fpoint1[s]], z2 = Pz[Fpoint2[s]], z3 = Pz[Fpoint3[s]], z4 = Pz[Fpoint4[s]];
    f.height += side == Side::East ? (z4 + z3 - z2 - z1) / 2 : (z2 + z3 - z4 - z1) / 2;
    f.flux += Fflux[s];
    f.area += Fareas[s];
  }
  return f;
}

void raisePressures(int top, double pmin) {
  forEachCellFrom(top, Ccellb, [&](int c) { Pres[c] = std::max(Pres[c], pmin); });
}

// A side crossed faster than the shallow-water wave speed holds the
// upstream column's pressures at least at the critical-flow level. `here`
// is the top cell of the column, `there` that of its neighbour beyond the
// side, whose bed corners are (i1, j1) and (i2, j2).
void limitSupercriticalSide(int here, int there, Side side, int i1, int j1, int i2, int j2) {
  if (here <= 0 || there <= 0) return;
  const SideFlow f = sideOf(here, side);
  const double wave = std::sqrt(1e-20 + kGravity * f.height);
  const double m = 0.001 * f.flux / (1e-20 + f.area);
  if (!(std::fabs(m) / wave > 1)) return;
  const int upstream = m > 0 ? here : there;
  const double zb = 0.5 * (GridZ[i1][j1][1] + GridZ[i2][j2][1]);
  raisePressures(upstream, criticalSidePressure(zb, m, U[upstream], V[upstream], GlobPresRef, ZRef));
}

void limitSupercriticalColumns() {
  forEachLevelColumn([](int i, int j) {
    const int top = topCellOf(columnFirstCell(i, j));
    if (top <= 0) return;
    limitSupercriticalSide(top, topCellOf(columnFirstCell(i + 1, j)), Side::East, i, j, i, j - 1);
    limitSupercriticalSide(top, topCellOf(columnFirstCell(i, j + 1)), Side::North, i, j, i - 1, j);
  });
}

}  // namespace

void holdOutflowSectionLevel() {
  const int last = Blocks[1].iLast;
  auto hold = [](int i, int j) {
    if (!insideGrid(i, j)) return;
    GridZ[i][j][NoGridK] = ZRef;
    GridZ[i][j][NoGridK + 1] = ZRef;
  };
  // Only where water leaves: the east sides on the last line of the columns
  // whose top cells border a face of an outflow group.
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind == 1 || group.surfaceCount <= 0) continue;
    forEachGroupTopColumn(g, [&](int b, int i, int j) {
      if (i == last && Ccelle[b] == 0) hold(i, j - 1), hold(i, j);
    });
  }
}

double computeTotalWaterVolume() {
  double volume = 0;
  forEachLevelColumn([&](int i, int j) { forEachColumnCell(i, j, [&](int c) { volume += Cvol[c]; }); });
  return volume;
}

// Only the block's own columns count: a column of the line before the block
// belongs to no column of it, or to the neighbour block, which counts it.
double computeLevelWaterVolume() {
  if (!Cbed.allocated() || !Barea.allocated()) return 0;
  double volume = 0;
  forEachLevelColumn([&](int i, int j) {
    const int c = columnFirstCell(i, j);
    if (c == 0) return;
    const double corners = level(i, j) + level(i - 1, j) + level(i, j - 1) + level(i - 1, j - 1);
    volume += 0.25 * corners * Barea[Cbed[c]];
  });
  return volume;
}

void fixOutletLevel() {
  forEachGroupTopColumn(SurfaceRefCellGroup, [](int b, int i, int j) {
    if (Ccelle[b] == 0) setCornerToReference(i, j), setCornerToReference(i, j - 1);
    if (Ccellw[b] == 0) setCornerToReference(i - 1, j), setCornerToReference(i - 1, j - 1);
    if (Ccelln[b] == 0) setCornerToReference(i, j), setCornerToReference(i - 1, j);
    if (Ccells[b] == 0) setCornerToReference(i - 1, j - 1), setCornerToReference(i, j - 1);
  });
}

double criticalSidePressure(double zb, double m, double u, double v, double pressureRef, double levelRef) {
  return pressureRef + kSpecificWeight * (zb + 1.5 * m * m / kGravity - (u * u + v * v) / 19.62 - levelRef);
}

void adjustPressureAfterSurface() {
  switch (PressureAfterSurfaceOption) {
    case -1:
      for (int c = 0; c <= NoCells; ++c) Pres[c] = 0;
      break;
    case 2: limitSupercriticalColumns(); break;
    default: break;
  }
}

}  // namespace quelm
