// Source of the pressure-correction equation: the mass imbalance that the
// momentum step leaves in every cell, the water that the discharge groups
// bring and take, the storage of a moving water surface, and the fluxes
// through the interfaces of the process chain.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/threads.h"
#include "flow/discretisation/boundary.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/block_coupling/interface_lines.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/join_fluxes.h"
#include "flow/steps/steps.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/variants/flow_levels.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kTagInterfaceFlux = 4;

double fluxOf(int s) { return isSurface(s) ? Fflux[s] : 0.0; }

// Calls visit(c) for cell c and every cell above it.
template <class Visit>
void forCellAndAbove(int c, Visit visit) {
  forEachCellFrom(c, Ccellt, visit);
}

// Bed cells 1..n that every bed-cell table read here holds.
int bedCellCount() {
  long n = NoBedCells;
  for (std::size_t size : {Bcellt.size(), Bnocells.size(), Barea.size()}) n = std::min<long>(n, long(size) - 1);
  return static_cast<int>(std::max<long>(n, 0));
}

double bedArea(int b) { return b >= 1 && static_cast<std::size_t>(b) < Barea.size() ? Barea[b] : 0.0; }

// --- Discharge groups ----------------------------------------------------------

bool hasSurfaces(const DischargeGroup& d) { return d.surfaceCount > 0; }
// Kind 1 is an inflow group, every other kind an outflow group, as the
// boundary conditions read it.
bool isInflow(const DischargeGroup& d) { return d.groupKind == 1; }

long listedSurfaces(const DischargeGroup& d) {
  return std::clamp<long>(d.surfaceCount, 0, static_cast<long>(d.surfaceList.size()));
}

int surfaceLevelOf(const DischargeGroup& d, long k) {
  return k < static_cast<long>(d.surfaceLevel.size()) ? d.surfaceLevel[k] : 0;
}

// The cell of a group surface: Fcell1, or Fcell2 when Fcell1 is 0.
int cellOfSurface(int s) {
  if (!isSurface(s)) return 0;
  const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
  return isCell(c) ? c : 0;
}

// Calls visit(k, s, c) for the group's surfaces k = 0..n-1 that have a cell.
template <class Visit>
void forGroupSurfaces(const DischargeGroup& d, Visit visit) {
  for (long k = 0, n = listedSurfaces(d); k < n; ++k) {
    const int s = d.surfaceList[k];
    if (const int c = cellOfSurface(s)) visit(k, s, c);
  }
}

void setDischargeBalance() {
  GroupDischargeBalance = 0;
  if (MpiBlock != 0) return;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (!hasSurfaces(d) || !(GroupDischarge[g] > 1e-8)) continue;
    GroupDischargeBalance += isInflow(d) ? GroupDischarge[g] : -GroupDischarge[g];
  }
}

// Rule 1: the outflow through each surface from the velocity of its cell.
void cellVelocityOutflow(const DischargeGroup& d) {
  forGroupSurfaces(d, [](long, int s, int c) {
    const double normal = -(U[c] * FvecX[s] + V[c] * FvecY[s]) * Fsign[s];
    Csource[c] -= std::max(0.0, normal * Fareas[s] * kWaterDensity);
  });
}

// Rule 2: the group's discharge at this time (kg/s) scaled by the flow depth
// over the width of the group, spread by area.
void depthScaledOutflow(const DischargeGroup& d, double q) {
  const long n = listedSurfaces(d);
  double areaSum = 1e-20;
  forGroupSurfaces(d, [&](long, int s, int) { areaSum += Fareas[s]; });
  const int first = cellOfSurface(d.surfaceList[0]), last = cellOfSurface(d.surfaceList[n - 1]);
  double out = 0;
  if (first && last && q != 0) {
    const double dx = Cxcenter[first] - Cxcenter[last], dy = Cycenter[first] - Cycenter[last];
    const double width = Cjdist[last] + Cjdist[first] + std::sqrt(dx * dx + dy * dy) + 1e-20;
    const double r = std::sqrt(kGravity * areaSum / width) * kWaterDensity / q;
    out = r > 3 ? q * 1.316 : r < 0.3 ? q * 0.74 : q * std::pow(r, 0.25);
  }
  forGroupSurfaces(d, [&](long, int s, int c) { Csource[c] -= out * Fareas[s] / areaSum; });
}

// Rule 3: the logarithmic profile ln(30 z / ks) over the height above the bed.
// The bed is the lowest bed of the group's bottom cells; with option 2 each
// column's own bed once its bottom cell is reached, walking the list from
// its end (the list runs down each column, so the walk meets a column's
// bottom cell first).
void logarithmicInflow(const DischargeGroup& d, double q) {
  double lowestBed = 100000;
  forGroupSurfaces(d, [&](long, int, int c) {
    if (!isCell(Ccellb[c])) lowestBed = std::min(lowestBed, Czcenter[c] - Ckdist[c]);
  });
  const auto weight = [](int c, double bed) {
    const double f = std::log((Czcenter[c] - bed) * 30 / FSets.InflowRoughness);
    return (f >= 1e-7 && std::isfinite(f)) ? f : 1e-7;
  };
  // Both passes start from the same bed, so that the terms add up to q.
  const auto walk = [&](auto visit) {
    double bed = lowestBed;
    for (long k = listedSurfaces(d) - 1; k >= 0; --k) {
      const int s = d.surfaceList[k];
      const int c = cellOfSurface(s);
      if (!c) continue;
      if (FSets.InflowProfileOption == kInflowProfileFromCellBed && !isCell(Ccellb[c])) bed = Czcenter[c] - Ckdist[c];
      visit(s, c, Fareas[s] * weight(c, bed));
    }
  };
  double sum = 0;
  walk([&](int, int, double w) { sum += w; });
  const double scale = q / (1e-30 + sum);
  walk([&](int, int c, double w) { Csource[c] += w * scale; });
}

// Rule 4: the cyclic velocity profile by the level of each surface's cell,
// carrying the group's discharge at this time.
void cyclicInflow(const DischargeGroup& d, double q) {
  const auto weight = [&](long k, int s) {
    const int level = surfaceLevelOf(d, k);
    const double u = level >= 0 && level < CyclicTableSize ? CyclicU[level] : 0.0;
    return Fareas[s] * u;
  };
  double sum = 0;
  forGroupSurfaces(d, [&](long k, int s, int) { sum += weight(k, s); });
  const double scale = q / (1e-30 + sum);
  forGroupSurfaces(d, [&](long k, int s, int c) { Csource[c] += weight(k, s) * scale; });
}

// Rule 5: the velocities of the inflow file, column by column (a column
// starts at its top cell) and level by level from the bed, carrying the
// group's discharge at this time.
void inflowFileInflow(const DischargeGroup& d, double q) {
  const auto walk = [&](auto visit) {
    int column = 1;
    for (long k = 0, n = listedSurfaces(d); k < n; ++k) {
      const int s = d.surfaceList[k];
      const int c = cellOfSurface(s);
      if (c && !isCell(Ccellt[c])) ++column;
      const int p = surfaceLevelOf(d, k) + 1;
      if (c && column <= InflowPointsI && p >= 0 && p <= InflowMaxK && p <= InflowPointsK)
        visit(c, Fareax[s] * InflowU[column][p] + Fareay[s] * InflowV[column][p]);
      if (column > InflowMaxI) break;
    }
  };
  double sum = 0;
  walk([&](int, double part) { sum += part; });
  const double scale = q / (1e-30 + sum);
  walk([&](int c, double part) { Csource[c] += part * scale; });
}

// Rule 6: the discharge spread over the surfaces by area.
void areaSplit(const DischargeGroup& d, double q, bool coarse) {
  double sum = 0;
  forGroupSurfaces(d, [&](long, int s, int) { sum += Fareas[s]; });
  const double sign = isInflow(d) ? 1 : -1;
  forGroupSurfaces(d, [&](long, int s, int c) {
    const int target = coarse ? cellOnFlowLevel(c) : c;
    if (target) Csource[target] += sign * q * Fareas[s] / (1e-30 + sum);
  });
}

// Rule 7: the part OutflowVelocityWeight of the discharge by the outflow velocity of
// each surface's cell, the rest by area.
void mixedOutflow(const DischargeGroup& d, double q) {
  const double w = FSets.OutflowVelocityWeight;
  const auto outflow = [](int s, int c) {
    return std::max(0.0, -(U[c] * Fareax[s] + V[c] * Fareay[s] + 1e-20) * Fsign[s]);
  };
  double sum = 0;
  forGroupSurfaces(d, [&](long, int s, int c) { sum += outflow(s, c); });
  forGroupSurfaces(d, [&](long, int s, int c) {
    Csource[c] -= w * outflow(s, c) * q / (1e-40 + sum);
    Csource[c] -= Fareas[s] * (1 - w) * q / (1e-30 + d.totalArea);
  });
}

// The term of group g (which has listed surfaces) on the cells of its faces.
void addGroupFinestLevel(int g) {
  const DischargeGroup& d = DischargeGroups[g];
  const bool outflowSurfaces = SurfaceMethodChoice.outflowSurfaces;
  const bool inflow = isInflow(d);
  const double q = GroupDischarge[g];
  if (!inflow && outflowSurfaces && FSets.OutflowGroupSpread == kOutflowByCellVelocity)
    cellVelocityOutflow(d);
  else if (!inflow && outflowSurfaces && FSets.OutflowGroupSpread == kOutflowByDepth)
    depthScaledOutflow(d, q);
  else if (inflow && logInflowProfile() && q > 0)
    logarithmicInflow(d, q);
  else if (inflow && FSets.CyclicInterval > 1 && (Iter > 1 || ResultReadOk == 1 || CyclicFlag == 1))
    cyclicInflow(d, q);
  else if (g == 1 && inflow && InflowMaxI > 0)
    inflowFileInflow(d, q);
  else if (d.boundaryType == 0 || inflow)
    areaSplit(d, q, false);
  else if (d.boundaryType == 1)
    mixedOutflow(d, q);
}

void addGroupsFinestLevel() {
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (listedSurfaces(DischargeGroups[g]) > 0) addGroupFinestLevel(g);
}

// On a coarse flow level the terms go to the coarse cells that hold the
// cells of the group's surfaces.
void addGroupsCoarseLevel() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (listedSurfaces(d) == 0) continue;
    const double q = GroupDischarge[g];
    if (d.boundaryType == 0 || isInflow(d)) {
      areaSplit(d, q, true);
    } else if (d.boundaryType == 1) {
      const auto outflow = [](int s, int c) {
        return std::max(0.0, -(U[c] * FvecX[s] + V[c] * FvecY[s]) * Fsign[s]) * Fareas[s];
      };
      double sum = 0;
      forGroupSurfaces(d, [&](long, int s, int c) { sum += outflow(s, c); });
      forGroupSurfaces(d, [&](long, int s, int c) {
        if (const int coarse = cellOnFlowLevel(c)) Csource[coarse] -= q * outflow(s, coarse) / (1e-20 + sum);
      });
    }
  }
}

// --- Storage of a moving water surface -------------------------------------------

// The water-level change of the surface solution over the time since the
// previous surface update, taken evenly from the cells of each column.
void surfaceSolutionStorage() {
  if (!bedChangeInContinuity() || !Bsurfchange.allocated()) return;
  const double dt = std::max(TimeStep, SurfaceUpdateTime - SurfaceUpdateTimeOld);
  const int n = std::min<int>(bedCellCount(), static_cast<int>(Bsurfchange.size()) - 1);
  for (int b = 1; b <= n; ++b) {
    if (!isCell(Bcellt[b]) || Bnocells[b] <= 0) continue;
    const double q = Bsurfchange[b] * kWaterDensity * Barea[b] / (Bnocells[b] * dt);
    forCellAndAbove(Bcellt[b], [q](int c) { Csource[c] -= q; });
  }
}

// The water-level change of a grid point in the last surface update; 0
// outside the structured tables.
double surfaceChangeAt(int i, int j) {
  const int plane = grid2d::surfaceChange;
  if (i < 0 || j < 0 || static_cast<std::size_t>(plane) >= Grid2D.size0() ||
      static_cast<std::size_t>(i) >= Grid2D.size1() || static_cast<std::size_t>(j) >= Grid2D.size2())
    return 0;
  return Grid2D[plane][i][j];
}

// The water-level change of the last free-surface update (the mean of the
// column's four corners) spread over the surface-update interval.
void surfaceUpdateStorage() {
  if (!SurfaceMethodChoice.freeSurface || FSets.OutflowMode != kOutflowLargerWithStorage) return;
  const double interval = TimeStep * FSets.SurfaceMethodInterval;
  if (!(interval > 0)) return;
  for (int k = 1; k <= std::min(NoBlocks, MaxBlocks - 1); ++k) {
    const Block& block = Blocks[k];
    if (block.skipFlag != 0 || GSets.BlockSurfaceFlag[k] != kBlockSurfaceComputed) continue;
    for (int i = block.iFirst - 1; i <= block.iLast; ++i) {
      for (int j = block.jFirst - 1; j <= block.jLast; ++j) {
        const int bottom = columnFirstCell(i, j);
        if (!bottom) continue;
        int cells = 0;
        forEachColumnCell(i, j, [&cells](int) { ++cells; });
        const double change =
            surfaceChangeAt(i, j) + surfaceChangeAt(i - 1, j) + surfaceChangeAt(i, j - 1) + surfaceChangeAt(i - 1, j - 1);
        const double q = change * 250 * bedArea(Cbed[bottom]) / interval / cells;
        forEachColumnCell(i, j, [q](int c) { Csource[c] -= q; });
      }
    }
  }
}

// Storage terms of a transient free surface on Cap (F 284); option 2 adds
// nothing.
void storageOnCap() {
  if (FSets.BedCellStorage < kStorageByColumn || FSets.BedCellStorage > kStorageByCell || !SurfaceMethodChoice.freeSurface ||
      !isTransient())
    return;
  for (int b = 1, n = bedCellCount(); b <= n; ++b) {
    if (!isCell(Bcellt[b])) continue;
    if (FSets.BedCellStorage == kStorageByColumn && Bnocells[b] > 0) {
      const double q = Barea[b] * RelaxPres * FSets.InnerIterMax / (Bnocells[b] * kGravity * TimeStep);
      forCellAndAbove(Bcellt[b], [q](int c) { Cap[c] += q; });
    } else if (FSets.BedCellStorage == kStorageByCell) {
      const double area2 = Barea[b] * Barea[b];
      forCellAndAbove(Bcellt[b], [area2](int c) { Cap[c] += CinvAp[c] * area2 * kWaterDensity; });
    }
  }
}

// --- Depth-averaged layer --------------------------------------------------------

bool depthAveragedRange() {
  return isCell(FirstCell) && static_cast<std::size_t>(FirstCell) < Ckind.size() && Ckind[FirstCell] == 1;
}

// The three-dimensional blocks whose columns the layer carries.
template <class Visit>
void forLayerBlocks(Visit visit) {
  for (int i = 1; i <= std::min(NoBlocks - 1, MaxBlocks - 1); ++i) {
    const Block& b = Blocks[i];
    if (b.nestLevel == 0 && b.blockType == 0) visit(b);
  }
}

void clearThreeDimensionalSources() {
  forLayerBlocks([](const Block& b) {
    for (int c = std::max(b.firstCell, 1); c <= std::min(b.lastCell, NoCells); ++c) Csource[c] = 0;
  });
}

// The layer's cells take, in order, the sums of the three-dimensional
// columns in the order of their top cells.
void sumColumnsIntoLayer() {
  int k = FirstCell;
  const int last = std::min(LastCell, NoCells);
  forLayerBlocks([&](const Block& b) {
    for (int l = std::max(b.firstCell, 1); l <= std::min(b.lastCell, NoCells) && k <= last; ++l) {
      if (isCell(Ccellt[l])) continue;
      double sum = 0;
      forEachCellFrom(l, Ccellb, [&](int c) { sum += Csource[c]; });
      Csource[k++] += sum;
    }
  });
}

// --- Hydrostatic outflow cells ---------------------------------------------------

void hydrostaticOutflowCells() {
  if (FSets.GravityOption <= kGravityOff || (FSets.HydrostaticOutflow != kOutflowHydrostaticPressure && FSets.HydrostaticOutflow != kOutflowSourceCleared)) return;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (isInflow(d)) continue;
    forGroupSurfaces(d, [](long, int, int c) {
      Csource[c] = 0;
      if (FSets.HydrostaticOutflow != kOutflowHydrostaticPressure) return;
      double above = 0;
      forCellAndAbove(Ccellt[c], [&above](int a) { above += Ckdist[a]; });
      Pres[c] = (Ckdist[c] + 2 * above) * kGravity * kWaterDensity;
    });
  }
}

// --- Interface fluxes of the process chain ---------------------------------------

double SendUp[MaxInterfaceCells];
double SendDown[MaxInterfaceCells];
double FromUpstream[MaxInterfaceCells];

double surfaceArea(int s) { return isSurface(s) ? Fareas[s] : 0.0; }

double sumOf(const double* v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s;
}

// Holds the n entries of `flux` to add up to q, with the areas of the
// interface faces `faces` of the cells.
void scaleToDischarge(double* flux, int n, double q, const int* cells, const Vec1<int>& faces) {
  static double area[MaxInterfaceCells];
  for (int i = 0; i < n; ++i) area[i] = isCell(cells[i]) ? surfaceArea(faces[cells[i]]) : 0.0;
  holdJoinFluxesToDischarge(flux, area, n, q);
}

// Whether the chain carries water through a join: its discharge q (kg/s)
// moves the join's cross-section (the areas of the faces `faces` of the
// cells) at least this speed (m/s) on average. A closed basin is given a token
// discharge; its join carries a circulation whose net flux is 0, and
// forcing its faces the way of q stopped the return current there.
constexpr double kThroughFlowSpeed = 1e-6;

bool joinHasThroughFlow(double q, const int* cells, int n, const Vec1<int>& faces) {
  double area = 0;
  for (int i = 0; i < n; ++i)
    if (isCell(cells[i])) area += surfaceArea(faces[cells[i]]);
  return std::fabs(q) >= kWaterDensity * kThroughFlowSpeed * area;
}

// The reference pressure of the upstream interface: the bottom cell of the
// column PresRefJ of the first line, or else the pressure of the fastest
// interface cell whose pressure lies within 50000 Pa of 0 (0 when none does).
double upstreamReferencePressure(int n) {
  const int slot = MpiRank + 1;
  const int j = slot >= 0 && slot < ProcessTableSize ? FSets.PresRefJ[slot] : 0;
  if (j != 0 && NoBlocks >= 1)
    if (const int c = columnFirstCell(Blocks[1].iFirst, j)) return Pres[c];
  double fastest = -1, p = 0;
  for (int i = 0; i < n; ++i) {
    const int c = UpstreamCells[i];
    if (!isCell(c) || !(std::fabs(Pres[c]) < 50000)) continue;
    const double speed2 = U[c] * U[c] + V[c] * V[c];
    if (speed2 > fastest) fastest = speed2, p = Pres[c];
  }
  return p;
}

// Whether the fluxes of the joins are held to the chain's discharges (the
// inflow at an upstream join, the outflow at a downstream one). Under a
// fixed surface every cross-section carries the same discharge, and holding
// the joins to it keeps the blocks in step. Where the levels move from step
// to step the discharge changes along the reach: a join held to the inflow
// sent the raised inflow into the next block ahead of the wave and started
// a second one there, and one held to the outflow dammed the wave up, so
// each join passes on the flux its neighbour's line carries. That holds for
// every moving surface of a transient run, whether the pressure correction
// stores the surface's water (F 36 = 5, 6 and 50) or the levels follow after
// each step, and for the surface flux pass (F 226) and the kinematic levels
// of a steady run, whose water leaves and enters through the surface: a
// raised inflow leaves through the surface of the first columns, and a join
// held to it sent the raise into the next block a second time.
bool joinsHeldToGroupDischarges() {
  const bool levelsMove = isTransient() && SurfaceMethodChoice.freeSurface &&
                          KSets.SurfaceUpdateFlag == kSurfaceUpdated && FlowLevel <= 1;
  return !levelsMove && SurfaceMethodChoice.method != SurfaceMethod::UnstructuredPoints &&
         FSets.WaterSurfaceFluxPass != kFlowSwitchOn;
}

void addToLine(const int* cells, const double* flux, int n, double sign) {
  for (int i = 0; i < n; ++i)
    if (isCell(cells[i])) Csource[cells[i]] += sign * flux[i];
}

void addUpstreamFluxes(int n) {
  const double pRef = upstreamReferencePressure(n);
  const bool cutHigh = upstreamHighPressureCut();
  for (int i = 0; i < n; ++i) {
    const int c = UpstreamCells[i];
    const bool high = cutHigh && isCell(c) && Pres[c] > pRef + 10 * kSpecificWeight;
    UpstreamFlux[i] = high ? 0.0 : FromUpstream[i];
  }
  if (!joinsHeldToGroupDischarges()) return addToLine(UpstreamCells, UpstreamFlux, n, 1);
  const double q = GroupDischarge[1];
  const double sum = sumOf(UpstreamFlux, n);
  if ((sum > 10 * q || sum < 0.1 * q) && joinHasThroughFlow(q, UpstreamCells, n, Csurfw)) {
    for (int i = 0; i < n; ++i) {
      const int c = UpstreamCells[i];
      if (!isCell(c)) continue;
      if (Pres[c] < pRef + kSpecificWeight)
        UpstreamFlux[i] = std::max(UpstreamFlux[i], 1e-7);
      else if (Pres[c] > pRef + 49050)
        UpstreamFlux[i] = std::min(UpstreamFlux[i], -1e-7);
    }
  }
  scaleToDischarge(UpstreamFlux, n, q, UpstreamCells, Csurfw);
  addToLine(UpstreamCells, UpstreamFlux, n, 1);
}

void takeDownstreamFluxes(int n) {
  if (!joinsHeldToGroupDischarges()) return addToLine(DownstreamCells, DownstreamFlux, n, -1);
  const double q = GroupDischarge[2];
  const double sum = sumOf(DownstreamFlux, n);
  if ((sum > 10 * q || sum < 0.1 * q) && joinHasThroughFlow(q, DownstreamCells, n, Csurfe)) {
    for (int i = 0; i < n; ++i) DownstreamFlux[i] = std::max(DownstreamFlux[i], 1e-7);
  }
  scaleToDischarge(DownstreamFlux, n, q, DownstreamCells, Csurfe);
  addToLine(DownstreamCells, DownstreamFlux, n, -1);
}

// Each process sends the flux through the inner faces of its interface
// lines (the east faces of the first line upstream, the west faces of the
// last line downstream); the neighbour takes them as the flow through the
// shared cells, scaled to the chain's inflow and outflow discharges.
void exchangeInterfaceFluxes() {
  if (NoProcesses < 2) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = interfaceLength(NoUpstreamCells, up);
  const int nDown = interfaceLength(NoDownstreamCells, down);
  for (int i = 0; i < nUp; ++i) SendUp[i] = isCell(UpstreamCells[i]) ? fluxOf(Csurfe[UpstreamCells[i]]) : 0.0;
  for (int i = 0; i < nDown; ++i)
    SendDown[i] = isCell(DownstreamCells[i]) ? fluxOf(Csurfw[DownstreamCells[i]]) : 0.0;
  const char* routine = "the continuity source";
  const int fromDown = exchangeLineValues(routine, SendUp, nUp, up, DownstreamFlux, down, kTagInterfaceFlux);
  const int fromUp = exchangeLineValues(routine, SendDown, nDown, down, FromUpstream, up, kTagInterfaceFlux);
  checkLineCount(routine, fromDown, nDown, down, kTagInterfaceFlux);
  checkLineCount(routine, fromUp, nUp, up, kTagInterfaceFlux);
  if (up != MPI_PROC_NULL) addUpstreamFluxes(nUp);
  if (down != MPI_PROC_NULL) takeDownstreamFluxes(nDown);
}

}  // namespace

void holdJoinFluxesToDischarge(double* flux, const double* area, int n, double q) {
  double sum = 0, total = 0;
  bool back = false;
  for (int i = 0; i < n; ++i) {
    sum += flux[i];
    total += area[i];
    back = back || flux[i] * q < 0;
  }
  if (!std::isfinite(sum)) {
    for (int i = 0; i < n; ++i) flux[i] = total > 0 ? q * area[i] / total : 0.0;
    return;
  }
  if ((sum != 0 && !back) || !(total > 0)) {
    if (sum != 0)
      for (int i = 0; i < n; ++i) flux[i] *= q / sum;
    return;
  }
  for (int i = 0; i < n; ++i) flux[i] += (q - sum) * area[i] / total;
}

double groupTermOnCells(int g) {
  if (g < 1 || g >= MaxDischargeGroups || listedSurfaces(DischargeGroups[g]) == 0) return 0;
  const DischargeGroup& d = DischargeGroups[g];
  // The term added alone on the cells of the group's faces, which are put
  // back as they were.
  std::vector<std::pair<int, double>> kept;
  forGroupSurfaces(d, [&](long, int, int c) { kept.emplace_back(c, Csource[c]); });
  for (const auto& [c, v] : kept) Csource[c] = 0;
  addGroupFinestLevel(g);
  double term = 0;
  for (const auto& [c, v] : kept) term += Csource[c], Csource[c] = 0;
  for (const auto& [c, v] : kept) Csource[c] = v;
  return term;
}

void netOutflowOfCells(int lo, int hi) {
  for (int c = lo; c <= hi; ++c)
    Csource[c] = -(fluxOf(Csurfe[c]) - fluxOf(Csurfw[c]) + fluxOf(Csurfn[c]) - fluxOf(Csurfs[c]) + fluxOf(Csurft[c]) -
                   fluxOf(Csurfb[c]));
}

void continuityCellRange(int& first, int& last) {
  first = std::max(FirstCell, 1);
  last = std::min(LastCell, NoCells);
}

void computeContinuitySource(ContinuityTerms terms) {
  int first, last;
  continuityCellRange(first, last);
  // Each cell's net outflow alone: the thread parts give the serial values.
  forBalancedParts(FlowPartBalance, first, last, parallelForm(GSets.OmpSwitches[7]) ? FSets.NoThreads : 1, netOutflowOfCells);
  finishContinuitySource(terms);
}

void finishContinuitySource(ContinuityTerms terms) {
  if (terms == ContinuityTerms::All) {
    surfaceSolutionStorage();
    surfaceUpdateStorage();
    storageOnCap();
    addSurfaceStorageSources();
  }
  else if (NoNestBoundSurf > 0) {
    addNestedBoundaryInflow();
    evenJoinedSurfaceFluxes();
  }
  setGroupDischarges();
  setDischargeBalance();
  const bool layer = depthAveragedRange();
  if (layer) clearThreeDimensionalSources();
  if (FlowLevel <= 1)
    addGroupsFinestLevel();
  else
    addGroupsCoarseLevel();
  if (layer) sumColumnsIntoLayer();
  hydrostaticOutflowCells();
  exchangeInterfaceFluxes();
}

}  // namespace quelm
