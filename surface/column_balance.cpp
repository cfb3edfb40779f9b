// The column volume balance of F 36 = 5 and 6: the water that every column
// gains in the last flow iteration (through the sides of all its cells and
// from the inflow and outflow groups it borders), turned into a level change
// per column and added to the corners of the whole grid. In a transient run
// the column stores the water it gained over the time since the previous
// update, all of it and nowhere else (each step's gain, the steps between
// updates from their stores); the flow's pressure correction
// carries the same storage (flow/discretisation/surface_storage.h). Coupling the change
// upwind to the neighbour columns through the side fluxes, as the steady
// form does, passed each column's gain on downstream within the update:
// the water of a raised inflow piled up at the outlet and part of it was
// lost there.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "flow/flow.h"
#include "flow/discretisation/column_storage.h"
#include "flow/discretisation/surface_storage.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "solver/solver.h"
#include "surface/corners.h"
#include "surface/dry_corners.h"
#include "surface/level_change.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Cap that holds a cell at change 0.
constexpr double kHeldCell = 1e20;

// Set once a column without outflow in a steady run has been logged.
bool heldColumnLogged = false;

double fluxOf(int s) { return s > 0 ? Fflux[s] : 0; }

// The water each cell gains (kg/s): the net inflow through its surfaces and
// the discharge of the inflow and outflow groups it borders.
std::vector<double> cellGains() {
  computeContinuitySource(ContinuityTerms::WaterBalance);
  std::vector<double> gain(static_cast<std::size_t>(NoCells) + 1, 0.0);
  for (int c = 1; c <= NoCells; ++c) gain[c] = Csource[c];
  return gain;
}
double z(int p) { return Pz[p]; }

// The column flux of one side: the fluxes of that side's surfaces of every
// cell from bottom cell b upwards; t is left at the top cell.
struct ColumnFluxes {
  double south = 0, west = 0, north = 0, east = 0;
  double gain = 0;  // the water the whole column gains (kg/s)
};

ColumnFluxes columnFluxes(int b, int& t, const std::vector<double>& gain) {
  ColumnFluxes f;
  t = b;
  forEachCellFrom(b, Ccellt, [&](int c) {
    f.south += fluxOf(Csurfs[c]);
    f.west += fluxOf(Csurfw[c]);
    f.north += fluxOf(Csurfn[c]);
    f.east += fluxOf(Csurfe[c]);
    f.gain += gain[c];
    t = c;
  });
  // Water that the flow carries out through the water surface (F 226) stays
  // in the column: it raises the level.
  f.gain += fluxOf(Csurft[t]);
  return f;
}

void holdCell(int c) {
  Cap[c] = kHeldCell;
  Csource[c] = Cas[c] = Can[c] = Caw[c] = Cae[c] = 0;
}

// The balance of the column whose bottom cell is b.
void assembleColumn(int b, const std::vector<double>& gain) {
  int t = b;
  const ColumnFluxes f = columnFluxes(b, t, gain);
  Cap[b] = TimeStep * columnPlanArea(b);
  Csource[b] = 0.001 * f.gain;
  // Heights of the sides, from the bottom cell's lower corners to the top
  // cell's upper corners (the sum of the side's two vertical edges).
  const double south = z(Cpoint5[t]) + z(Cpoint6[t]) - z(Cpoint1[b]) - z(Cpoint2[b]);
  const double north = z(Cpoint7[t]) + z(Cpoint8[t]) - z(Cpoint3[b]) - z(Cpoint4[b]);
  const double west = z(Cpoint5[t]) + z(Cpoint8[t]) - z(Cpoint1[b]) - z(Cpoint4[b]);
  const double east = z(Cpoint7[t]) + z(Cpoint6[t]) - z(Cpoint3[b]) - z(Cpoint2[b]);
  struct Side {
    double flux, height;
    int intoColumn;
    Vec1<double>& coefficient;
  } sides[] = {{f.south, south, 1, Cas}, {f.north, north, -1, Can}, {f.west, west, 1, Caw}, {f.east, east, -1, Cae}};
  double outflow = 0;
  for (const Side& side : sides) {
    const SideBalance balance = sideBalance(side.flux / (side.height + 1e-20), side.intoColumn);
    side.coefficient[b] = balance.neighbour;
    outflow += balance.diagonal;
  }
  Cap[b] += outflow;
  // Without a time step the diagonal is the outflow alone: a column with
  // none has nothing to balance its inflow against.
  if (outflow > 0 || isTransient()) return;
  holdCell(b);
  if (heldColumnLogged) return;
  heldColumnLogged = true;
  logWrite("Surface continuity: the column of cell %d has no outflow in a steady run, its level is kept\n", b);
}

// The transient balance of the column whose bottom cell is b: the water it
// gained since the previous update, the steps before this one from its
// store and this step's from the last iteration, over the part of its plan
// area that stores it (`share`, flow/discretisation/column_storage.h), as
// the flow's pressure correction stored it.
void storeColumnGain(int b, const std::vector<double>& gain, double share) {
  int t = b;
  const ColumnFluxes f = columnFluxes(b, t, gain);
  const double area = share * columnPlanArea(b);
  Cap[b] = area > 0 ? area / TimeStep : kHeldCell;
  Csource[b] = 0.001 * f.gain;
  Cf[b] = area > 0 ? columnStorageChange(Csource[b], TimeStep, area) + 0.001 * storedColumnGain(b) / area : 0;
  // The pressure that the next step starts from stands for the level the
  // water gives. An update that takes the stores of several steps (F 105
  // above 1) leaves the pressures as they are: their start is that of this
  // step alone. Only a column that stores over part of its plan area (a
  // bank's wet edge, where the inflow converges slowly) is aligned: in a
  // column wet all over, the shift carried each unconverged step's small
  // mismatch into the next step's pressure differences, and a lake at rest
  // on a hump grew it 2.5 times a step until its surface stood 8 mm off level.
  if (area > 0 && share < 1 && storedColumnGain(b) == 0) alignColumnPressure(b, Cf[b]);
}

// The corner levels of the structured grid with the plan areas of its
// water columns, the dry ones (`dryAreas`, as dryColumnAreas) included.
CornerGrid cornerGrid(const std::vector<double>& dryAreas) {
  CornerGrid g;
  g.ni = GSets.NoGridI + 1, g.nj = GSets.NoGridJ + 1;  // the columns the corner loop reaches
  const std::size_t n = static_cast<std::size_t>(g.ni + 1) * static_cast<std::size_t>(g.nj + 1);
  g.level.assign(n, 0.0), g.bed.assign(n, 0.0), g.area.assign(n, 0.0);
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j) {
      const int k = g.index(i, j);
      g.level[k] = GridZ[i][j][GSets.NoGridK];
      g.bed[k] = GridZ[i][j][1];
      if (i >= 1 && j >= 1) {
        const int b = columnFirstCell(i, j);
        g.area[k] = b ? columnPlanArea(b) : dryAreas[k];
      }
    }
  return g;
}

void setCornerLevel(int i, int j, double change) {
  double& level = GridZ[i][j][GSets.NoGridK];
  level += change;
  GridZ[i][j][GSets.NoGridK + 1] = level;
}

// Every corner that takes water moved by the change of the columns around
// it, their mean by plan area; a column missing at a block edge is taken
// from across the edge. The mean by area keeps the water the columns store
// whatever their areas: the plain mean of the changes made water on a bend,
// whose outer columns are larger. A corner that takes no water (dry ground
// above the water beside it) stays: its columns stored their gain over
// their other corners, and rise there by it.
void addMeanChangesToCorners() {
  const std::vector<StorageCorner> corners = storageCorners();
  for (int i = 1; i <= GSets.NoGridI; ++i)
    for (int j = 1; j <= GSets.NoGridJ; ++j) {
      CornerColumns k = storedColumns(i, j);
      if (k.stored < 1) continue;
      fillOnce(k);
      ColumnWater water;
      for (const int b : {k.a, k.b, k.c, k.d})
        if (b > 0) addColumnWater(water, columnPlanArea(b), Cf[b]);
      const bool takes = corners[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j].takesWater;
      setCornerLevel(i, j, takes ? pointChange(water) : 0.0);
    }
}

// Under a nested window every place takes one change, the area-weighted
// change of all the columns its grid points belong to: the plain mean of
// the columns around each point lost 0.25 % of a wave's water at the
// window's outline, where the coarse point and the fine points moved onto
// it each took another mean of columns of other areas.
void addPlacedChangesToCorners() {
  std::vector<PlacedCorner> corners;
  std::vector<std::pair<int, int>> points;
  for (int i = 1; i <= GSets.NoGridI; ++i)
    for (int j = 1; j <= GSets.NoGridJ; ++j) {
      const CornerColumns k = storedColumns(i, j);
      if (k.stored < 1) continue;
      PlacedCorner corner{GridX[i][j], GridY[i][j], {}};
      for (const int b : {k.a, k.b, k.c, k.d})
        if (b > 0) addColumnWater(corner.water, columnPlanArea(b), Cf[b]);
      corners.push_back(corner);
      points.emplace_back(i, j);
    }
  const std::vector<double> change = placedCornerChanges(corners);
  for (std::size_t n = 0; n < points.size(); ++n) setCornerLevel(points[n].first, points[n].second, change[n]);
}

// Every corner of the structured grid moved by the change of the columns
// around it; a corner at its bed rises only with the water that reaches
// it, and none falls below its bed.
void addChangesToCorners() {
  const std::vector<double> dryAreas = dryColumnAreas();
  const std::vector<double> before = cornerLevelsBefore(dryAreas);
  Cf[0] = 0;
  if (nestedWindowInGrid())
    addPlacedChangesToCorners();
  else
    addMeanChangesToCorners();
  limitEdgeCorners(before, dryAreas);
}

}  // namespace

// The dry columns' plan areas at the levels before an update, by the
// index of CornerGrid: the update and the limit after it share them.
std::vector<double> dryColumnAreas() {
  const int ni = GSets.NoGridI + 1, nj = GSets.NoGridJ + 1;
  std::vector<double> areas(static_cast<std::size_t>(ni + 1) * static_cast<std::size_t>(nj + 1), 0.0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) areas[static_cast<std::size_t>(i) * (nj + 1) + j] = dryColumnArea(i, j);
  return areas;
}

std::vector<double> cornerLevelsBefore(const std::vector<double>& dryAreas) { return cornerGrid(dryAreas).level; }

// The share of the plan area around corner (i, j) that its columns with
// cells cover (1 without a dry column beside it). The water of those
// columns' changes spreads over the whole area, dry columns' quarters too,
// which the reach's water counts.
double wetShareAround(int i, int j, const std::vector<double>& dryAreas) {
  double wet = 0, dry = 0;
  for (int ci = i; ci <= i + 1; ++ci)
    for (int cj = j; cj <= j + 1; ++cj) {
      if (const int b = columnFirstCell(ci, cj)) wet += columnPlanArea(b);
      else dry += dryAreas[static_cast<std::size_t>(ci) * (GSets.NoGridJ + 2) + cj];
    }
  return dry > 0 ? wet / (wet + dry) : 1.0;
}

// The corners at the edge of the wet area held to the water beside them
// and above their bed (surface/dry_corners.h).
void limitEdgeCorners(const std::vector<double>& before, const std::vector<double>& dryAreas) {
  CornerGrid g = cornerGrid(dryAreas);
  if (limitDryCorners(g, before) == 0) return;
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j) {
      const double level = g.level[g.index(i, j)];
      GridZ[i][j][GSets.NoGridK] = level;
      GridZ[i][j][GSets.NoGridK + 1] = level;
    }
}

SideBalance sideBalance(double q, int intoColumn) {
  SideBalance balance;
  const double in = q * intoColumn;
  if (in > 0)
    balance.neighbour = in;
  else
    balance.diagonal = -in;
  return balance;
}

double columnStorageChange(double gain, double interval, double area) { return gain * interval / area; }

void addColumnWater(ColumnWater& water, double area, double change) {
  if (!(area > 0)) return;
  water.area += area;
  water.volume += area * change;
}

double pointChange(const ColumnWater& water) { return water.area > 0 ? water.volume / water.area : 0.0; }

WaterShortfall changeShortfall(const std::vector<ColumnWater>& water, const std::vector<double>& shaped,
                               const std::vector<bool>& counted) {
  WaterShortfall sum;
  for (std::size_t n = 0; n < water.size() && n < shaped.size(); ++n) {
    if (!(water[n].area > 0) || (!counted.empty() && (n >= counted.size() || !counted[n]))) continue;
    sum.area += water[n].area;
    sum.volume += water[n].volume - water[n].area * shaped[n];
  }
  return sum;
}

std::vector<double> shiftedChanges(const std::vector<ColumnWater>& water, const std::vector<double>& shaped,
                                   const WaterShortfall& total) {
  const double shift = total.area > 0 ? total.volume / total.area : 0.0;
  std::vector<double> change(shaped);
  for (std::size_t n = 0; n < water.size() && n < change.size(); ++n)
    if (water[n].area > 0) change[n] += shift;
  return change;
}

std::vector<double> waterKeepingChanges(const std::vector<ColumnWater>& water, const std::vector<double>& shaped) {
  return shiftedChanges(water, shaped, changeShortfall(water, shaped, {}));
}

std::vector<double> placedCornerChanges(const std::vector<PlacedCorner>& corners) {
  std::map<std::pair<double, double>, std::size_t> placeAt;
  std::vector<std::size_t> placeOf(corners.size());
  std::vector<PlacedCorner> places;
  for (std::size_t n = 0; n < corners.size(); ++n) {
    const PlacedCorner& c = corners[n];
    // A point without a finite place (a broken grid) stands alone.
    const bool placed = std::isfinite(c.x) && std::isfinite(c.y);
    const auto found = placed ? placeAt.find({c.x, c.y}) : placeAt.end();
    if (found != placeAt.end()) {
      placeOf[n] = found->second;
    } else {
      placeOf[n] = places.size();
      if (placed) placeAt.emplace(std::pair{c.x, c.y}, places.size());
      places.push_back(PlacedCorner{c.x, c.y, {}});
    }
    ColumnWater& water = places[placeOf[n]].water;
    water.area += c.water.area;
    water.volume += c.water.volume;
  }
  std::vector<double> change(corners.size(), 0.0);
  for (std::size_t n = 0; n < corners.size(); ++n) change[n] = pointChange(places[placeOf[n]].water);
  return change;
}

void assembleSurfaceContinuity() {
  const std::vector<double> gain = cellGains();
  const bool storage = isTransient();
  const std::vector<double> share = storage ? columnStorageSharesByCell() : std::vector<double>{};
  for (int c = 1; c <= NoCells; ++c) {
    Csource[c] = Cas[c] = Can[c] = Cae[c] = Caw[c] = 0;
    Cf[c] = 0;
    if (Ccellb[c] != 0)
      Cap[c] = kHeldCell;
    else if (storage)
      storeColumnGain(c, gain, static_cast<std::size_t>(c) < share.size() ? share[c] : 1.0);
    else
      assembleColumn(c, gain);
  }
  if (!storage) solveEquation();
  addChangesToCorners();
  if (storage) emptyColumnGainStores();
}

}  // namespace quelm
