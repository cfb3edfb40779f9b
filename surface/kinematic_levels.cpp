// The kinematic surface of F 36 = 50: each column's level follows the water
// that its column gains over a time step, gathered once per outer iteration
// and spread over the grid corners every F 105 iterations, plain or weighted
// by the flow direction and the Froude number (F 227). In a transient run
// the flow's pressure correction stores that water under the surface (see
// flow/discretisation/surface_storage.h), so that a raised level drives the
// flow on as a wave.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/mpi_chain.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/corners.h"
#include "surface/level_change.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

double froudePointWeight(double froude, double dx, double dy, double u, double v) {
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double speed = std::sqrt(u * u + v * v + 1e-20);
  // A corner on the column centre has no direction: it counts as beside it.
  const double cosine = distance > 0 ? (dx * u + dy * v) / (distance * speed) : 0.0;
  const double upstream = 0.5 * (1 - cosine);  // 0 straight downstream, 1 straight upstream
  if (froude > 1.5) return 1 - upstream;
  if (froude < 0.5) return upstream;
  return upstream + (1 - 2 * upstream) * (froude - 0.5);
}

double computePointWeightFroude(int cell, int i, int j) {
  return froudePointWeight(Bfroude[Cbed[cell]], GridX[i][j] - Cxcenter[cell], GridY[i][j] - Cycenter[cell], U[cell],
                           V[cell]);
}

namespace {

enum PointMethod { PlainMean = 1, FroudeWeighted = 2 };

// The water (kg/s) that the column of bed cell b gains through its sides,
// its bed and the discharge groups, from the water balance of its cells
// (Csource without storage terms) with the flux out through the water
// surface added back. The flux through the bottom face of the top cell alone
// misses what the top cells carry sideways: where the inflow and outflow
// profiles differ, the levels then gain water that never entered, and the
// grid regenerated on them feeds the gain back. The column balance adds up
// over the grid to the inflow minus the outflow, the inner faces cancelling.
double columnWaterGain(int b) {
  double gain = 0;
  int top = 0;
  forEachCellFrom(Bcellt[b], Ccellt, [&](int c) { gain += Csource[c], top = c; });
  if (top == 0) return 0;
  const int surface = Csurft[top];
  return gain + (isSurface(surface) ? Fflux[surface] : 0.0);
}

bool computedBlock(int bn) { return Blocks[bn].skipFlag == 0; }

// Every computed block moves, whether or not its surface is a level block.
template <class Visit>
void forEachMovingCorner(Visit visit) {
  forEachCornerOfBlocks(computedBlock, visit);
}

double columnChange(int cell) { return Bsurfchange[Cbed[cell]]; }

double columnArea(int cell) { return Barea[Cbed[cell]]; }

// What corner (i, j) takes from its columns, gathered once: the water of
// its columns (their areas, and the volume of their changes) and the
// change of its level, the columns' mean by area or under F 227 = 2 their
// mean weighted by the flow. Weights that all vanish carry no preference:
// the mean by area then. The weighted changes keep the columns' water only
// once moveCorners has shifted them together (shiftedChanges).
struct CornerMove {
  ColumnWater water;
  double change = 0;
};

CornerMove cornerMove(const CornerColumns& k, int i, int j, int method) {
  CornerMove move;
  double weighted = 0, weights = 0;
  for (int c : {k.a, k.b, k.c, k.d}) {
    if (c <= 0) continue;
    addColumnWater(move.water, columnArea(c), columnChange(c));
    if (method == FroudeWeighted) {
      const double w = computePointWeightFroude(c, i, j);
      weighted += w * columnChange(c);
      weights += w;
    }
  }
  move.change = method == FroudeWeighted && weights > 0 ? weighted / weights : pointChange(move.water);
  return move;
}

void refreshFroudeNumbers() {
  for (int bn = 1; bn <= NoBlocks; ++bn)
    if (computedBlock(bn)) computeFroudeDepth(Blocks[bn].firstBedCell, Blocks[bn].lastBedCell);
}

void addToLevel(int i, int j, double change) {
  GridZ[i][j][GSets.NoGridK] += change;
  GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK];
}

// Each moving corner's change, gathered before any corner moves. The
// changes weighted by the flow are shifted together so that the corners
// keep the water their columns gained: their weighted means alone kept 97 %
// of a bend's water and lost 11 % of a flood wave's.
struct CornerMoves {
  std::vector<std::pair<int, int>> points;
  std::vector<PlacedCorner> corners;  // each point's place and its columns' water
  std::vector<double> change;
};

// A process of a chain owns the lines of block 1 from its first inner line
// to its last: the line after that belongs to the next process and the line
// before its first to the previous one, which send it their levels
// (grid/interface_levels.cpp).
bool ownedLine(const Block& block, int i) {
  if (NoProcesses <= 1 || &block != &Blocks[1]) return true;
  if (i == block.iLast && downstreamRank() != MPI_PROC_NULL) return false;
  return !(i == block.iFirst - 1 && upstreamRank() != MPI_PROC_NULL);
}

// The shortfall of the whole chain: each process shifting its corners by
// its own left the shared line between two shifts, and the processes parted
// from one process's levels there.
WaterShortfall chainShortfall(const WaterShortfall& own) {
  if (NoProcesses <= 1 || mpiFinished()) return own;
  double local[2] = {own.area, own.volume}, chain[2] = {0, 0};
  MPI_Allreduce(local, chain, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return WaterShortfall{chain[0], chain[1]};
}

CornerMoves gatherCornerMoves(int method, bool placed) {
  CornerMoves moves;
  std::vector<ColumnWater> water;
  std::vector<bool> owned;
  forEachMovingCorner([&](const Block& block, int i, int j) {
    CornerColumns k = storedColumns(i, j);
    if (k.stored == 0) return;
    if (!placed) fillOnce(k);
    const CornerMove move = cornerMove(k, i, j, method);
    moves.points.emplace_back(i, j);
    moves.corners.push_back(PlacedCorner{GridX[i][j], GridY[i][j], move.water});
    moves.change.push_back(move.change);
    owned.push_back(ownedLine(block, i));
  });
  if (method == FroudeWeighted) {
    for (const PlacedCorner& c : moves.corners) water.push_back(c.water);
    const WaterShortfall chain = chainShortfall(changeShortfall(water, moves.change, owned));
    moves.change = shiftedChanges(water, moves.change, chain);
    for (std::size_t n = 0; n < moves.corners.size(); ++n)
      moves.corners[n].water.volume = moves.corners[n].water.area * moves.change[n];
  }
  return moves;
}

// Under a nested window the grid points at one place (the outline's coarse
// point and the fine points moved onto it) take one change, that of all the
// columns they are corners of; each point's own columns, without those
// taken from across a block edge, which the other points there bring. Each
// point moved by its own columns alone left the outline's points apart, and
// the water of the columns beside them was lost or made twice.
void movePlacedCorners(const CornerMoves& moves) {
  const std::vector<double> change = placedCornerChanges(moves.corners);
  for (std::size_t n = 0; n < moves.points.size(); ++n)
    addToLevel(moves.points[n].first, moves.points[n].second, change[n]);
}

// At the edge of the wet area a corner's change spreads over the dry
// columns beside it too, a corner at its bed rises only with the water that
// reaches it and none falls below its bed, as under the column volume
// balance: the mean of the wet columns alone raised the dry corners of a
// bank with the water beside them, and the cells built on them held water
// that no column had gained.
void moveCorners(int method) {
  if (method == FroudeWeighted) refreshFroudeNumbers();
  const std::vector<double> dryAreas = dryColumnAreas();
  const std::vector<double> before = cornerLevelsBefore(dryAreas);
  const bool placed = nestedWindowInGrid();
  const CornerMoves moves = gatherCornerMoves(method, placed);
  if (placed) {
    movePlacedCorners(moves);
  } else {
    for (std::size_t n = 0; n < moves.points.size(); ++n) {
      const auto [i, j] = moves.points[n];
      addToLevel(i, j, wetShareAround(i, j, dryAreas) * moves.change[n]);
    }
  }
  limitEdgeCorners(before, dryAreas);
}

void clearColumnChanges() {
  for (int b = 0; b <= NoBedCells && b < static_cast<int>(Bsurfchange.size()); ++b) Bsurfchange[b] = 0;
}

}  // namespace

void solveSurfaceUnstructured() {
  if (!Bsurfchange.allocated() || NoBlocks < 1) return;
  Bsurfchange[0] = 0;
  // Every block of water columns, a nested window's fine block included.
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& block = Blocks[bn];
    if (!computedBlock(bn) || block.blockType != 0) continue;
    for (int c = block.firstCell; c <= block.lastCell; ++c) {
      if (Ccellb[c] != 0) continue;
      const int b = Cbed[c];
      if (b < 1 || b > NoBedCells || !(Barea[b] > 0)) continue;
      Bsurfchange[b] += columnWaterGain(b) * 0.001 * TimeStep / Barea[b];
    }
  }
}

void updateSurfaceUnstructured() {
  if (!Bsurfchange.allocated()) return;
  if (FSets.SurfacePointMethod < FroudeWeighted) moveCorners(PlainMean);
  else if (FSets.SurfacePointMethod == FroudeWeighted) moveCorners(FroudeWeighted);
  if (FSets.SurfaceSmoothingOption == kSurfaceSmoothingEveryMethod) smoothSurfaceLevels();
  // The processes of a chain move the corners of their shared line from
  // their own columns; they take one level for it before the grid follows.
  exchangeSurfaceLevelsMPI();
  if (!transientSediment() || FSets.SurfaceRegridFlag == kSurfaceRegridAfterUpdate) {
    keepOldValues(FirstCell, LastCell, false);
    regenerateGridAfter(RegridOrigin::Surface);
  }
  // The renumbering of a regeneration clears the changes; without it they
  // are cleared here, so that the next update does not apply them again.
  clearColumnChanges();
  RemetricFlag = 1;
  NoSurfaceUpdates += 1;  // counted like the updates of the default driver
}

}  // namespace quelm
