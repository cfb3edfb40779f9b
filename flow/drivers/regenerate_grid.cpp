// The grid rebuilt after the water surface or the bed has moved: the new
// cells from the moved structured grid, their geometry, columns and fluxes,
// with the results written after it when P 15 asks. The surface update and
// the bed-change steps share it; the origin decides the texts and the few
// steps only one of them takes.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "results/result_dispatch.h"
#include "solver/solver.h"

namespace quelm {

namespace {

const char* originName(RegridOrigin origin) {
  switch (origin) {
    case RegridOrigin::Surface:
    case RegridOrigin::SurfaceBlock:
    case RegridOrigin::SurfaceLowerLayer: return "surface";
    case RegridOrigin::Surface2DLL: return "surface2DLL";
    default: return "bedchange";
  }
}

const char* changeName(RegridOrigin origin) {
  return origin == RegridOrigin::BedChange ? "the bed change" : "the surface update";
}

// The timing table of the bed-change steps stamps the stages of the
// regeneration.
void stamp(RegridOrigin origin, int slot) {
  if (origin == RegridOrigin::BedChange) OmpTimes[slot] = omp_get_wtime();
}

// Why a water level cannot stand for a water surface, or null when it can:
// not a number, beyond 1e6 m, or further below the bed than `allowed`.
const char* implausibleLevel(double level, double bed, double allowed) {
  if (!std::isfinite(level)) return "is not a number";
  if (std::fabs(level) > 1e6) return "is beyond 1e6 m";
  if (bed - level > allowed) return "is below the bed by more than the deepest water";
  return nullptr;
}

// A surface method that has driven a level to a value no water surface can
// have ends the run naming the method and the grid point, before the
// generator builds cells from it. A corner may stand below the bed (a dry
// corner) by no more than the deepest water of the grid, or the dry depth.
void checkSurfaceLevels(RegridOrigin origin) {
  if (origin == RegridOrigin::BedChange || !GridZ.allocated()) return;
  double deepest = std::fabs(DryDepth);
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0 || k.blockType != 0) continue;
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
        const double depth = GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1];
        if (std::isfinite(depth) && depth < 1e6) deepest = std::max(deepest, depth);
      }
  }
  const bool twoD = origin == RegridOrigin::Surface2DLL;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0 || k.blockType != 0) continue;
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
        const double level = GridZ[i][j][GSets.NoGridK], bed = GridZ[i][j][1];
        if (const char* why = implausibleLevel(level, bed, deepest))
          stopRun(RefusedStatus,
                  "Error: the free-surface method %s = %d put the water level of grid point i=%d, j=%d "
                  "(block %d) at %g m, bed %g m: the level %s. The run stops.\n",
                  twoD ? "F 116" : "F 36", twoD ? FSets.Surface2DLLOption : SurfaceMethodChoice.code, i, j, b, level, bed, why);
      }
  }
}

}  // namespace

void writeRegridResults(RegridOrigin origin, RegridMoment moment) {
  if (PSets.DebugResultIter == 0 || Iter <= PSets.DebugResultIter) return;
  std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from %s, %s grid update", originName(origin),
                moment == RegridMoment::Before ? "before" : "after");
  writeResults();
}

namespace {

// The groundwater block under block 1 built anew from the moved levels, the
// grid before it kept: 1, or -46 when the arrays are full.
int rebuildLowerLayerBlock() {
  if (!generateGroundwaterBlock(1)) {
    logWrite("Error: the cells of the groundwater block under block 1 do not fit; increase F 65\n");
    return -46;
  }
  NoBlocks3D = NoBlocks;
  NoCells3D = NoCells;
  NoSurface3D = NoSurface;
  return 1;
}

// With the weight of the water in the vertical momentum the pressure holds
// its hydrostatic part, which depends on the height of the cell centre, and
// a moved surface moves the centres of every cell of its column. The
// pressures are carried over to the new cells as piezometric pressures
// (uniform over still water) and take their hydrostatic part again at the
// new centres: carried as they stood, each cell kept the hydrostatic
// pressure of its old height, the top cells of a column that had fallen
// pressed as if it had not, and a dam break held a standing step at the
// dam. This serves the column balance's storage, whose pressures stand for
// the levels; the per-block updates (F 36 = 1, 11 to 17) keep the carry as
// it was, their lakes at rest stand still on it.
bool carriesPiezometricPressure(RegridOrigin origin) {
  return origin == RegridOrigin::Surface && surfaceStorageInPressureCorrection() && weightInVerticalMomentum() &&
         Pres.allocated() && Czcenter.allocated();
}

void addHydrostaticHeights(double sign) {
  for (int c = 1; c <= NoCells; ++c) {
    const double height = sign * kSpecificWeight * Czcenter[c];
    Pres[c] += height;
    if (Pres_old.allocated()) Pres_old[c] += height;
  }
}

}  // namespace

void regenerateGridAfter(RegridOrigin origin) {
  // The line with both counts is written once the generator is done, so
  // that the generator's own lines do not cut it in two.
  const int cellsBefore = NoCells;
  checkSurfaceLevels(origin);
  const bool piezometric = carriesPiezometricPressure(origin);
  if (piezometric) addHydrostaticHeights(1);
  stamp(origin, kTimeRegridBegin);
  // The grid lines keep their counts within a micrometre of a step: their
  // depths are not known that finely, and a flip rebuilds their columns.
  KeepsLineCounts = true;
  const int generated = origin == RegridOrigin::SurfaceLowerLayer ? rebuildLowerLayerBlock() : Unstructure();
  KeepsLineCounts = false;
  if (generated < 0) {
    // The generator has said why; a partial grid must not go on into the
    // geometry and the flow.
    const std::string why = generatorFailure();
    stopRun(generated == -1 ? -3 : -1, "Error: the grid could not be regenerated after %s (generator result %d)%s%s\n",
            changeName(origin), generated, why.empty() ? "" : ": ", why.c_str());
  }
  stamp(origin, kTimeRegridGenerated);
  ++GridRegenerations;
  if (origin == RegridOrigin::Surface)
    logWrite("Regenerating mesh from surface computation, cells: %d %d\n", cellsBefore, NoCells);
  if (origin == RegridOrigin::BedChange && FSets.NoFlowLevels > 0) buildGridLevels(FSets.NoFlowLevels);
  stamp(origin, kTimeRegridLevels);
  metric();
  stamp(origin, kTimeRegridMetric);
  // The cell and surface counts follow the new levels.
  setComputationRange();
  updateGridIndexes();
  if (piezometric) addHydrostaticHeights(-1);
  stamp(origin, kTimeRegridIndexes);
  // After a surface update the fluxes of the new grid keep their
  // pressure-weighted term: the inverted centre coefficients stay with their
  // cells (the re-indexing carries them when columns change). Dropping it
  // threw the fluxes off the converged pressure field at every update, even
  // when no grid point had moved. The bed change drops the term as before.
  if (origin == RegridOrigin::BedChange)
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0;
  computeFluxes(FirstSurface, LastSurface);
  refreshMultigridCells();
  writeRegridResults(origin, RegridMoment::After);
}

}  // namespace quelm
