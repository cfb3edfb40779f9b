// Around the level change of a surface update: the water volume whose
// change the outflow rules of the discharge groups count as storage, the
// outlet group's open sides held at the reference level, and the pressures
// after the update (F 128).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/agreement.h"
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

double level(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }

bool insideGrid(int i, int j) {
  return i >= 0 && j >= 0 && static_cast<std::size_t>(i) < GridZ.size0() && static_cast<std::size_t>(j) < GridZ.size1();
}

void setCornerToReference(int i, int j) {
  if (insideGrid(i, j)) GridZ[i][j][GSets.NoGridK] = ZRef;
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
    if (!isSurface(s)) continue;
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

SectionShape heldSectionShape(const std::vector<SectionPoint>& before, const std::vector<SectionPoint>& outlet,
                              double held) {
  SectionShape shape;
  shape.held = held;
  // The across-slope of the line before: a least-squares line through its
  // corners, each weighted by its share of the section's width.
  double w = 0, ws = 0, wz = 0;
  for (const SectionPoint& p : before) w += p.weight, ws += p.weight * p.across, wz += p.weight * p.level;
  if (!(w > 0)) return shape;
  const double centre = ws / w, mean = wz / w;
  double sxx = 0, sxz = 0;
  for (const SectionPoint& p : before)
    sxx += p.weight * (p.across - centre) * (p.across - centre), sxz += p.weight * (p.across - centre) * (p.level - mean);
  shape.slope = sxx > 0 ? sxz / sxx : 0;
  double v = 0, vs = 0;
  for (const SectionPoint& p : outlet) v += p.weight, vs += p.weight * p.across;
  shape.centre = v > 0 ? vs / v : 0;
  return shape;
}

namespace {

// The corners of the last grid line at the sides of the held columns, in
// order of j, each with its distance along the line from the first and its
// share of the width (half of each side it ends).
std::vector<SectionPoint> sectionPoints(int i, const std::vector<int>& sideJ) {
  std::vector<SectionPoint> points;
  auto point = [&](int j) -> SectionPoint& {
    for (SectionPoint& p : points)
      if (p.j == j) return p;
    points.push_back({j, 0, 0, GridZ[i][j][GSets.NoGridK]});
    return points.back();
  };
  for (int j : sideJ) {
    const double side = std::hypot(GridX[i][j] - GridX[i][j - 1], GridY[i][j] - GridY[i][j - 1]);
    point(j - 1).weight += 0.5 * side;
    point(j).weight += 0.5 * side;
  }
  std::sort(points.begin(), points.end(), [](const SectionPoint& a, const SectionPoint& b) { return a.j < b.j; });
  for (std::size_t n = 1; n < points.size(); ++n) {
    const int j0 = points[n - 1].j, j1 = points[n].j;
    points[n].across = points[n - 1].across + std::hypot(GridX[i][j1] - GridX[i][j0], GridY[i][j1] - GridY[i][j0]);
  }
  return points;
}

// The j of the east sides, on the last line of block 1, of the columns
// whose top cells border a face of an outflow group: where water leaves.
std::vector<int> outflowSectionSides() {
  const int last = Blocks[1].iLast;
  std::vector<int> sideJ;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind == 1 || group.surfaceCount <= 0) continue;
    forEachGroupTopColumn(g, [&](int b, int i, int j) {
      if (i == last && Ccelle[b] == 0 && insideGrid(i, j) && insideGrid(i - 1, j - 1) &&
          std::find(sideJ.begin(), sideJ.end(), j) == sideJ.end())
        sideJ.push_back(j);
    });
  }
  return sideJ;
}

SectionShape outflowSectionShape(const std::vector<int>& sideJ) {
  const int last = Blocks[1].iLast;
  return heldSectionShape(sectionPoints(last - 1, sideJ), sectionPoints(last, sideJ), ZRef);
}

}  // namespace

bool outletSectionHeld() {
  if (SurfaceRefCellGroup > 0 && Bkooi.allocated()) return false;
  if (SurfaceRefCell2 != 0 || GSets.SurfaceRefGroup1 != 0) return false;
  return MpiRank == NoProcesses - 1;
}

void holdOutflowSectionLevel() {
  const int last = Blocks[1].iLast;
  const std::vector<int> sideJ = outflowSectionSides();
  // The section's mean is held and its slope across is that of the line
  // before, where the levels follow the flow: a bend's superelevation runs
  // out through the outlet, a straight outlet stays level. Holding every
  // corner at the level forced a bend's outlet level and the last column
  // took the whole cross slope as a jump; the level methods' own corners on
  // the outlet line do not serve, as the pressures of the last columns are
  // uneven where the outflow enters its faces.
  const SectionShape shape = outflowSectionShape(sideJ);
  for (const SectionPoint& p : sectionPoints(last, sideJ)) {
    GridZ[last][p.j][GSets.NoGridK] = shape.levelAt(p.across);
    GridZ[last][p.j][GSets.NoGridK + 1] = GridZ[last][p.j][GSets.NoGridK];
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
    if (columnHeldByMethod(i, j)) return;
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
  switch (FSets.PressureAfterSurfaceOption) {
    case -1:
      for (int c = 0; c <= NoCells; ++c) Pres[c] = 0;
      break;
    case 2: limitSupercriticalColumns(); break;
    default: break;
  }
}

}  // namespace quelm
