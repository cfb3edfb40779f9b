// The per-block surface update `surface_tfs` (F 36 = 1 and 11..17): every
// water column of the block changes its level from its top cell, spread
// over its four grid corners towards the flow, then the discharge groups
// and the limiters fix the levels, a lower-layer block carries block 1's bed
// with it, and the grid is regenerated.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/params_named.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "results/result_dispatch.h"
#include "surface/block_update.h"
#include "surface/corner_levels.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Most a corner moves in one column's step, as a share of its depth.
constexpr double kStepShare = 0.1;

// A falling level leaves its column at least speed^2 / kKeptDepthPerSpeed
// of water (m, speed in m/s): 100 g, a fiftieth of the velocity head.
constexpr double kKeptDepthPerSpeed = 981;

double faceFlux(int s) { return isSurface(s) ? Fflux[s] : 0.0; }

// Horizontal inflow of cell k: west and south in, east and north out.
double horizontalInflow(int k) {
  return -(faceFlux(Csurfe[k]) - faceFlux(Csurfw[k]) + faceFlux(Csurfn[k]) - faceFlux(Csurfs[k]));
}

// The volume flux upwards through the bottom face of cell k per plan area
// of that face (m/s).
double planFlux(int k) {
  const int s = Csurfb[k];
  if (!isSurface(s) || !(std::fabs(Fareaz[s]) > 0)) return 0;
  return faceFlux(s) / (kWaterDensity * std::fabs(Fareaz[s]));
}

TopCellFlow topCellFlow(int t) {
  TopCellFlow f;
  const int s = Csurft[t];
  f.netOutflow = -horizontalInflow(t) - faceFlux(Csurfb[t]);
  forEachCellFrom(t, Ccellb, [&f](int k) { f.columnInflow += horizontalInflow(k); });
  f.u = U[t], f.v = V[t], f.w = W[t];
  f.pressure = Pres[t];
  f.halfHeight = Ckdist[t];
  if (isSurface(s)) {
    // The flux through the surface from the fluxes through the layers
    // below it; a column of one cell has none but its bed's, and keeps its
    // level (a grid of one layer is refused at the start).
    const int b = Ccellb[t];
    const double rise = b > 0 ? surfaceRise(planFlux(t), planFlux(b), Ckdist[t], Ckdist[b]) : 0;
    f.surfaceFlux = rise * Fareaz[s];
    // The vertical velocity at the surface likewise, where the top cell's
    // stands below it; a column of one cell keeps its cell's.
    if (b > 0) f.w = rise;
    f.area = Fareas[s], f.areaZ = Fareaz[s];
    f.nx = FvecX[s], f.ny = FvecY[s], f.nz = FvecZ[s];
  }
  return f;
}

// Half depth and depth-averaged velocity of the column of top cell t.
struct ColumnMean {
  double halfDepth = 0, u = 0, v = 0;
};

ColumnMean columnMean(int t) {
  ColumnMean m;
  forEachCellFrom(t, Ccellb, [&m](int k) {
    m.halfDepth += Ckdist[k];
    m.u += U[k] * Ckdist[k];
    m.v += V[k] * Ckdist[k];
  });
  if (m.halfDepth > 0) m.u /= m.halfDepth, m.v /= m.halfDepth;
  return m;
}

bool columnSkipped(int i, int j, int first) {
  if (first <= 0) return true;
  if (!slideSurfaceOn()) return false;
  // With F 325 only the columns of a sand slide move.
  const int bed = pointbed.allocated() ? pointbed[i][j] : 0;
  return !Bslide.allocated() || bed <= 0 || static_cast<std::size_t>(bed) >= Bslide.size() || Bslide[bed] == 0;
}

// One column's change spread over its corners A (i, j), B (i, j-1),
// C (i-1, j), D (i-1, j-1).
void moveColumnCorners(int i, int j, int first, double headAtOutlet) {
  const int t = topCellOf(first);
  if (t <= 0) return;
  TopCellFlow flow = topCellFlow(t);
  flow.headAtOutlet = headAtOutlet;
  double change = blockLevelChange(SurfaceMethodChoice.method, flow, TimeStep, FSets.SurfaceRelaxation, FSets.SurfaceBlendWeight);
  CornerWeights w;
  int c = t;  // the cell whose neighbours mark the edge of the water
  if (FSets.SurfaceDirectionalWeights == kSurfaceSwitchOn) {
    const ColumnMean m = columnMean(t);
    const double speedSq = m.u * m.u + m.v * m.v;
    const double froude = m.halfDepth > 0 ? std::sqrt(speedSq / (2 * kGravity * m.halfDepth)) : 0;
    c = first;
    const int bed = Cbed[c];
    if (bed > 0 && static_cast<std::size_t>(bed) < Bfroude.size()) Bfroude[bed] = froude;
    const double even = FSets.SurfaceFroudeWeighting == kSurfaceSwitchOn ? 1 / (froude + 1e-4) : 0;
    // A falling level goes no lower than the depth allows.
    change = std::max(change, speedSq / kKeptDepthPerSpeed - 2 * m.halfDepth);
    const double along13 = m.u * (Px[Cpoint3[c]] - Px[Cpoint1[c]]) + m.v * (Py[Cpoint3[c]] - Py[Cpoint1[c]]);
    const double along24 = m.u * (Px[Cpoint2[c]] - Px[Cpoint4[c]]) + m.v * (Py[Cpoint2[c]] - Py[Cpoint4[c]]);
    w = currentWeights(flowDirectionWeights(along13, along24, froude, change, even), froude);
  }
  w = edgeColumnWeights(w, {Ccells[c] == 0, Ccelln[c] == 0, Ccellw[c] == 0, Ccelle[c] == 0});
  const struct {
    int i, j;
    double weight;
  } corners[] = {{i, j, w.a}, {i, j - 1, w.b}, {i - 1, j, w.c}, {i - 1, j - 1, w.d}};
  double steps[4];
  for (int k = 0; k < 4; ++k) {
    const double depth = cornerLevel(corners[k].i, corners[k].j) - GridZ[corners[k].i][corners[k].j][1];
    steps[k] = limitedCornerStep(corners[k].weight * change, depth, MinSurfaceDepth);
  }
  for (int k = 0; k < 4; ++k) cornerLevel(corners[k].i, corners[k].j) += steps[k];
}

void moveBlockColumns(const Block& b) {
  // The levels from the top-cell pressure (F 36 = 1) read it against the
  // outlet's, so that the pressure's free constant moves no level and the
  // outlet keeps its own.
  const double headAtOutlet =
      SurfaceMethodChoice.method == SurfaceMethod::BlockTopPressure ? outletPressureHeadExcess() : 0;
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      const int first = columnFirstCell(i, j);
      if (!columnSkipped(i, j, first)) moveColumnCorners(i, j, first, headAtOutlet);
    }
}

void keepPreviousLevels(const Block& b) {
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) previousLevel(i, j) = cornerLevel(i, j);
}

bool lowerLayerBlock(int bn) { return bn >= 1 && bn <= NoBlocks && Blocks[bn].lowerLayerFlag != 0; }

// While the lower-layer block is the one computed (G 25, letter D) only it
// is rebuilt, from block 1's bed; otherwise the whole grid. A block after
// it (the depth-averaged layer) would lose its cells in a rebuild of the
// lower-layer block alone, so such a grid is regenerated whole.
void regenerateBlockGrid() {
  if (FSets.FlagTSC != kSedimentSteady && FSets.SurfaceRegridFlag != kSurfaceRegridAfterUpdate) return;
  keepOldValues(1, NoCells, false);
  const bool alone = lowerLayerBlock(NoBlockGroupEntries) && NoBlockGroupEntries == 2 && NoBlocks == 2;
  regenerateGridAfter(alone ? RegridOrigin::SurfaceLowerLayer : RegridOrigin::SurfaceBlock);
}

// The levels L of the grid points of block b, row by row.
std::vector<double> blockLevels(const Block& b) {
  std::vector<double> levels;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) levels.push_back(cornerLevel(i, j));
  return levels;
}

double meanOverCorners(int i, int j, int k) {
  return 0.25 * (GridZ[i][j][k] + GridZ[i][j - 1][k] + GridZ[i - 1][j][k] + GridZ[i - 1][j - 1][k]);
}

// The groundwater level of each column of the lower-layer block b from the
// top of its ground and the bed and water level of the column above it.
void coupleGroundwaterLevels(const Block& b, int jOff) {
  if (!groundwaterOn() || !Bwlinit.allocated() || !pointbed.allocated()) return;
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      const int p = pointbed[i][j];
      if (p <= 0 || static_cast<std::size_t>(p) >= Bwlinit.size()) continue;
      Bwlinit[p] = coupledGroundwaterLevel(Bwlinit[p], meanOverCorners(i, j, GSets.NoGridK), meanOverCorners(i, j - jOff, 1),
                                           meanOverCorners(i, j - jOff, GSets.NoGridK));
    }
}

// Step 8: the lower-layer block bn under block bn - 1. The groundwater
// levels follow the ground, the movement of each grid point in this update
// is added to the slide movement of the point and of the point above it,
// and the bed of the block above becomes the top of the lower layer.
// `start` holds the levels of bn before the update: the change is measured
// against them, so that a level that did not move adds nothing.
void coupleLowerLayer(int bn, const std::vector<double>& start) {
  if (bn < 2) return;
  const Block& b = Blocks[bn];
  const int jOff = b.jLast - Blocks[bn - 1].jLast;
  coupleGroundwaterLevels(b, jOff);
  const bool slidePlane = Grid2D.size0() > static_cast<std::size_t>(grid2d::slideMovement);
  std::size_t n = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j, ++n) {
      const double d = cornerLevel(i, j) - start[n];
      if (slidePlane) {
        Grid2D[grid2d::slideMovement][i][j - jOff] += d;
        Grid2D[grid2d::slideMovement][i][j] += d;
      }
      GridZ[i][j - jOff][1] = cornerLevel(i, j);
    }
}

}  // namespace

void surface_tfs(int /*mode*/, int block) {
  if (block < 1 || block > NoBlocks || Blocks[block].skipFlag != 0) return;
  const Block& b = Blocks[block];
  if (!blockCornersInGrid(b)) return;
  const bool lowerLayer = b.lowerLayerFlag > 0 && yieldLowerLayer();
  const std::vector<double> start = lowerLayer ? blockLevels(b) : std::vector<double>{};
  if (slideSurfaceOn()) keepPreviousLevels(b);
  // The levels from the top-cell pressure have no anchor of their own: the
  // outlet keeps its reference level.
  const bool anchored = SurfaceMethodChoice.method == SurfaceMethod::BlockTopPressure;
  if (anchored) takeOutletReferenceLevel();
  moveBlockColumns(b);
  setGroupBoundaryLevels();
  setTimeSeriesGroupLevels();
  if (anchored) holdOutletReferenceLevel();
  Bfroude[0] = 0;
  limitSurfaceLevels(block);
  if (PSets.DebugResultIter != 0 && Iter > PSets.DebugResultIter) {
    std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from surface_tfs, before grid update");
    writeResults();
  }
  keepOutflowDepth();
  // The processes of a chain move the corners of their shared grid lines
  // each from its own columns; without the exchange the copies drift apart
  // and the regenerated grids no longer match at the cut.
  exchangeSurfaceLevelsMPI();
  if (lowerLayer) coupleLowerLayer(block, start);
  regenerateBlockGrid();
  RemetricFlag = 1;
  // Counted like the updates of the default driver, for the run's reports.
  if (block == 1) NoSurfaceUpdates += 1;
}

// --- Pure rules --------------------------------------------------------------------

double blockLevelChange(SurfaceMethod method, const TopCellFlow& f, double timeStep, double relax, double blend) {
  const double dt = timeStep;
  const double vertical = f.areaZ + 1e-20, slanted = f.area + 1e-20;
  const double fromOutflow = -0.001 * f.netOutflow * dt;  // m3 of the step
  const double fromVelocity = f.surfaceFlux * dt;
  switch (method) {
    case SurfaceMethod::BlockTopPressure:
      return relax * (f.pressure / kSpecificWeight - f.halfHeight - f.headAtOutlet);
    case SurfaceMethod::BlockPiezometric:
      return f.area > 0 ? relax * (-f.netOutflow / (f.area * kWaterDensity) * dt) : 0;
    case SurfaceMethod::BlockColumnInflow: return f.area > 0 ? dt * f.columnInflow / (f.area * kWaterDensity) : 0;
    case SurfaceMethod::BlockSurfaceVelocity: return (f.w + f.u * f.nx + f.v * f.ny) * (dt * relax);
    case SurfaceMethod::BlockSurfaceFlux: return fromVelocity / vertical;
    case SurfaceMethod::BlockFluxAndOutflow: return 0.5 * (fromOutflow / vertical + fromVelocity / vertical);
    case SurfaceMethod::BlockOutflow: return fromOutflow / vertical;
    case SurfaceMethod::BlockSlantedBlend:
      return f.nz * (blend * fromOutflow / slanted + (1 - blend) * fromVelocity / slanted);
    default: return 0;  // 18, 19 and the lower-layer block have no level formula
  }
}

double surfaceRise(double nearer, double farther, double halfTop, double halfBelow) {
  if (!(halfBelow > 0)) return nearer;
  return nearer + (nearer - farther) * halfTop / halfBelow;
}

double coupledGroundwaterLevel(double level, double groundTop, double bedAbove, double waterAbove) {
  level += 0.5 * (groundTop - bedAbove);
  if (waterAbove > groundTop) return waterAbove;
  return std::min(groundTop, level);
}

CornerWeights flowDirectionWeights(double along13, double along24, double froude, double change, double even) {
  CornerWeights w{std::max(along13, 0.0), std::max(along24, 0.0), std::max(-along24, 0.0), std::max(-along13, 0.0)};
  if (froude < 1 && change < 0) {
    std::swap(w.a, w.d);
    std::swap(w.b, w.c);
  }
  w.a += even, w.b += even, w.c += even, w.d += even;
  const double sum = w.a + w.b + w.c + w.d + 1e-30;
  w.a /= sum, w.b /= sum, w.c /= sum, w.d /= sum;
  return w;
}

CornerWeights currentWeights(CornerWeights towardsFlow, double froude) {
  if (!(froude < kCurrentFroude)) return towardsFlow;
  const double share = std::max(froude, 0.0) / kCurrentFroude;
  const double even = 0.25 * (1 - share);
  const CornerWeights& w = towardsFlow;
  return {share * w.a + even, share * w.b + even, share * w.c + even, share * w.d + even};
}

CornerWeights edgeColumnWeights(CornerWeights w, MissingSides missing) {
  if (missing.south) w.b *= 2, w.d *= 2;
  if (missing.north) w.a *= 2, w.c *= 2;
  if (missing.west) w.c += w.a, w.d += w.b;
  if (missing.east) w.a += w.c, w.b += w.d;
  return w;
}

double limitedCornerStep(double h, double depth, double minDepth) {
  // A corner without depth (dry or below its bed) ends at the least depth.
  if (depth <= 0) return minDepth - depth;
  h = std::clamp(h, -kStepShare * depth, kStepShare * depth);
  if (minDepth > h + depth) h = minDepth - depth;
  return h;
}

}  // namespace quelm
