// Storage of the water surface in the pressure correction of a transient
// run whose levels follow the water each column gains (see
// surface_storage.h).
#include "flow/discretisation/surface_storage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/constants.h"
#include "flow/discretisation/column_storage.h"
#include "flow/flow.h"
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
// The share of each column's plan area that stores water over the time
// step, by bed cell, as the surface update reads it from the levels of the
// step's start (flow/discretisation/column_storage.h).
std::vector<double> storageShare;
double startTime = 0;
bool remembered = false;

// The bed cell of the column of top cell t, or 0 outside the bed-cell table.
int columnOf(int t) {
  const int bed = Cbed.allocated() ? Cbed[bottomCellOf(t)] : 0;
  return bed >= 1 && static_cast<std::size_t>(bed) < startPressure.size() ? bed : 0;
}

// Under the column volume balance a column stores over the share of its
// plan area whose corners take water; the kinematic levels move every
// corner by the columns' changes and store over the whole plan area.
bool storesOverWetCorners() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  return m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside;
}

void rememberStartPressures() {
  startPressure.assign(static_cast<std::size_t>(NoBedCells) + 1, 0.0);
  storageShare.assign(startPressure.size(), 1.0);
  const std::vector<double> shares = storesOverWetCorners() ? columnStorageSharesByCell() : std::vector<double>{};
  for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells; ++c)
    if (Ccellt[c] == 0)
      if (const int bed = columnOf(c)) {
        startPressure[bed] = Pres[c];
        const std::size_t b = static_cast<std::size_t>(bottomCellOf(c));
        if (b < shares.size()) storageShare[bed] = shares[b];
      }
  startTime = Time;
  remembered = true;
}

// The water each column gained in the time steps since the previous surface
// update (kg), by bed cell.
std::vector<double> gainStore;

// The bed cell of the column whose bottom cell is b, 0 outside the table.
int bedOf(int b, std::size_t size) {
  const int bed = Cbed.allocated() && isCell(b) ? Cbed[b] : 0;
  return bed >= 1 && static_cast<std::size_t>(bed) < size ? bed : 0;
}

double fluxOf(int s) { return s > 0 ? Fflux[s] : 0; }

// The water the column of bottom cell b gains (kg/s): the continuity
// source of its cells and what the flow carries out through its top.
double columnGain(int b) {
  double gain = 0;
  int top = b;
  forEachCellFrom(b, Ccellt, [&](int c) { gain += Csource[c], top = c; });
  return gain + fluxOf(Csurft[top]);
}

}  // namespace

void storeColumnGainsOfStep() {
  // A step whose update took place has had its gain stored in the levels.
  if (!surfaceStorageInPressureCorrection() || SurfaceUpdateTime == Time || !Cbed.allocated()) return;
  // Sized by the bed cells of the columns, which keep their numbers while
  // the surface regenerates the grid.
  int beds = NoBedCells;
  for (int b = 1; b <= NoCells; ++b)
    if (Ccellb[b] == 0) beds = std::max(beds, Cbed[b]);
  if (gainStore.size() < static_cast<std::size_t>(beds) + 1) gainStore.resize(static_cast<std::size_t>(beds) + 1, 0.0);
  computeContinuitySource(ContinuityTerms::WaterBalance);
  for (int b = 1; b <= NoCells; ++b)
    if (Ccellb[b] == 0)
      if (const int bed = bedOf(b, gainStore.size())) gainStore[bed] += columnGain(b) * TimeStep;
}

double storedColumnGain(int b) {
  const int bed = bedOf(b, gainStore.size());
  return bed ? gainStore[bed] : 0;
}

double storedCellWater(int c) {
  if (!isCell(c) || Ccellt[c] != 0 || gainStore.empty()) return 0;
  return storedColumnGain(bottomCellOf(c)) / kWaterDensity;
}

double pressureShiftForRise(double rise, double pressureRise) { return kSpecificWeight * rise - pressureRise; }

void alignColumnPressure(int b, double rise) {
  if (!remembered || Time != startTime) return;
  const int top = topCellOf(b);
  const int bed = columnOf(top);
  if (!bed) return;
  const double delta = pressureShiftForRise(rise, Pres[top] - startPressure[bed]);
  forEachCellFrom(b, Ccellt, [delta](int c) { Pres[c] += delta; });
}

void emptyColumnGainStores() { std::fill(gainStore.begin(), gainStore.end(), 0.0); }

bool surfaceStorageInPressureCorrection() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  return (m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside ||
          m == SurfaceMethod::UnstructuredPoints) && isTransient() &&
         KSets.SurfaceUpdateFlag == kSurfaceUpdated && FlowLevel <= 1 && !SurfaceHeldBySolution;
}

// The horizontal area, not the area of the bed face: over a sloping bed the
// face is larger by 1 / cos(slope), and a volume spread over it would raise
// the level short.
double columnPlanArea(int b) { return Csurfb[b] > 0 ? std::fabs(Fareaz[Csurfb[b]]) : 0; }

double surfaceStorageCoefficient(double area, double dt) { return area / (kGravity * dt); }

namespace {

// The storage coefficient of the column of top cell c over the time step.
double storageOfTopCell(int c) {
  const int bed = columnOf(c);
  const double share = bed ? storageShare[bed] : 1.0;
  return surfaceStorageCoefficient(share * columnPlanArea(bottomCellOf(c)), TimeStep);
}

}  // namespace

void addSurfaceStorageSources() {
  if (!surfaceStorageInPressureCorrection()) return;
  if (!remembered || Time != startTime) rememberStartPressures();
  for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const int bed = columnOf(c);
    if (!bed) continue;
    Csource[c] -= storageOfTopCell(c) * (Pres[c] - startPressure[bed]);
  }
}

void forgetSurfaceStorageStart() {
  remembered = false;
  // The sediment loop solves the flow of each of its time steps as a flow
  // solution of its own; the water its columns stored since the latest
  // surface update (F 105 above 1) stays stored until that update. Emptied
  // at every step, the store lost all but the last step's water before each
  // update: a wave that brought 100 m3 left 10 in the grid.
  if (!continuesSedimentSteps()) gainStore.clear();
}

bool continuesSedimentSteps() { return SedimentFlag != 0 && transientSediment() && Iter > 1; }

double storedDepthRatio(double depth, double rise) { return depth > 0 ? std::max(depth + rise, 0.0) / depth : 1.0; }

bool surfaceStorageForceFactorsVary() { return surfaceStorageInPressureCorrection() && remembered && Time == startTime; }

double surfaceStorageForceFactor(int c) {
  if (!isCell(c) || !surfaceStorageForceFactorsVary()) return 1;
  const int top = topCellOf(c);
  const int bed = columnOf(top);
  if (!bed) return 1;
  return storedDepthRatio(columnHeightFrom(bottomCellOf(c)), (Pres[top] - startPressure[bed]) / kSpecificWeight);
}

bool topFacesPassOwnFlux() {
  return (SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints && !SurfaceHeldBySolution &&
          !surfaceStorageInPressureCorrection()) ||
         FSets.WaterSurfaceFluxPass == kFlowSwitchOn;
}

bool openSurfaceInPressureCorrection() {
  return isTransient() && topFacesPassOwnFlux() && !surfaceStorageInPressureCorrection();
}

double openSurfaceCoefficient(double area, double invAp) { return kWaterDensity * area * area * invAp; }

double openSurfaceOnCentre(int c) {
  if (!isCell(c) || Ccellt[c] != 0 || !openSurfaceInPressureCorrection()) return 0;
  const int s = Csurft[c];
  return isSurface(s) ? openSurfaceCoefficient(Fareas[s], CinvAp[c]) : 0;
}

double surfaceStorageOnCentre(int c) {
  if (!isCell(c) || Ccellt[c] != 0 || !surfaceStorageInPressureCorrection()) return 0;
  return remembered && Time == startTime ? storageOfTopCell(c) : surfaceStorageCoefficient(columnPlanArea(bottomCellOf(c)), TimeStep);
}

}  // namespace quelm
