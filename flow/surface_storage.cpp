// Storage of the water surface in the pressure correction of a transient
// run whose levels follow the column volume balance (see surface_storage.h).
#include "flow/surface_storage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/run_values.h"
#include "model/state.h"

namespace quelm {

namespace {

// The top cells' pressures at the start of the time step, by the bed cell of
// their column (bed cells keep their numbers when the surface regenerates
// the grid; cells do not), and the time step they belong to.
std::vector<double> startPressure;
double startTime = 0;
bool remembered = false;

// The bed cell of the column of top cell t, or 0 outside the bed-cell table.
int columnOf(int t) {
  const int bed = Cbed.allocated() ? Cbed[bottomCellOf(t)] : 0;
  return bed >= 1 && static_cast<std::size_t>(bed) < startPressure.size() ? bed : 0;
}

void rememberStartPressures() {
  startPressure.assign(static_cast<std::size_t>(NoBedCells) + 1, 0.0);
  for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells; ++c)
    if (Ccellt[c] == 0)
      if (const int bed = columnOf(c)) startPressure[bed] = Pres[c];
  startTime = Time;
  remembered = true;
}

}  // namespace

bool surfaceStorageInPressureCorrection() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  return (m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside) && isTransient() &&
         SurfaceUpdateFlag == kSurfaceUpdated && FlowLevel <= 1;
}

// The horizontal area, not the area of the bed face: over a sloping bed the
// face is larger by 1 / cos(slope), and a volume spread over it would raise
// the level short.
double columnPlanArea(int b) { return Csurfb[b] > 0 ? std::fabs(Fareaz[Csurfb[b]]) : 0; }

double surfaceStorageCoefficient(double area, double dt) { return area / (kGravity * dt); }

void addSurfaceStorageSources() {
  if (!surfaceStorageInPressureCorrection()) return;
  if (!remembered || Time != startTime) rememberStartPressures();
  for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const int bed = columnOf(c);
    if (!bed) continue;
    Csource[c] -= surfaceStorageCoefficient(columnPlanArea(bottomCellOf(c)), TimeStep) * (Pres[c] - startPressure[bed]);
  }
}

void forgetSurfaceStorageStart() { remembered = false; }

double surfaceStorageOnCentre(int c) {
  if (!isCell(c) || Ccellt[c] != 0 || !surfaceStorageInPressureCorrection()) return 0;
  return surfaceStorageCoefficient(columnPlanArea(bottomCellOf(c)), TimeStep);
}

}  // namespace quelm
