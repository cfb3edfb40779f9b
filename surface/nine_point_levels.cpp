// The nine-point level changes of F 36 = 7 and 8: one level change per
// water column, tied to its eight neighbours (sides and diagonals). F 36 = 7
// asks each face for the change of the level difference that the pressure
// difference calls for, limited in slope and depth, weighted by the face
// factor of the neighbour's Froude number, with extra centre weight near
// critical flow; F 36 = 8 asks for the face term, weighted by the column's
// own face factor times the distance.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "surface/corners.h"
#include "surface/level_change.h"
#include "surface/surface.h"

namespace quelm {

namespace {

// Centre coefficient of a row before the assembly: a cell that is no
// column's row keeps its value at 0.
constexpr double kEmptyRowCentre = 1e-4;
// Centre coefficient of a column before its faces add to it: a column
// coupled to nothing keeps change 0.
constexpr double kUncoupledCentre = 1e-20;

// The stencil directions k = 1..8: north, north-west, west, south-west,
// south, south-east, east, north-east; 0 is the column itself.
constexpr int kDirections = 8;
using Stencil = std::array<int, kDirections + 1>;

Stencil stencilOf(int s) {
  const Diagonals d = diagonalsOf(s);
  return {0, Ccelln[s], d.nw, Ccellw[s], d.sw, Ccells[s], d.se, Ccelle[s], d.ne};
}

// The coefficient array of direction k, in the pairing the nine-point
// solver reads.
Vec1<double>& coefficientOf(int k) {
  static Vec1<double>* const arrays[kDirections + 1] = {nullptr, &Can, &Cann, &Caw, &Caww, &Cas, &Cass, &Cae, &Caee};
  return *arrays[k];
}

int bedCellOf(int c) { return Cbed[c]; }

// Every row of the computed range empty; the reference corner's previous
// level at the reference level.
void clearRows() {
  Ckdist[0] = 0;
  for (int c = FirstCell; c <= LastCell; ++c) {
    for (int k = 1; k <= kDirections; ++k) coefficientOf(k)[c] = 0;
    Cat[c] = Cab[c] = Csource[c] = Cf[c] = 0;
    Cap[c] = kEmptyRowCentre;
  }
  if (iPres >= 0 && jPres >= 0 && static_cast<std::size_t>(iPres) < GridZ.size0() &&
      static_cast<std::size_t>(jPres) < GridZ.size1())
    GridZ[iPres][jPres][GSets.NoGridK + 1] = ZRef;
}

// Depth of the column from bottom cell s: twice the half heights of its
// cells.
double columnDepth(int s) {
  return 2 * columnHalfDepth(s);
}

double columnPressure(int c) { return Bpres.allocated() ? Bpres[bedCellOf(c)] : 0; }

// The pressures a face between row cell s (top t) and neighbour n (top tn)
// reads.
FacePressures facePressures(int s, int t, int n, int tn) {
  FacePressures p;
  p.top0 = Pres[t], p.row0 = Pres[s], p.below0 = Pres[Ccellb[t]], p.column0 = columnPressure(s);
  p.topK = Pres[tn], p.rowK = Pres[n], p.belowK = Pres[Ccellb[tn]], p.columnK = columnPressure(n);
  p.layered0 = t != s, p.layeredK = tn != n;
  return p;
}

// The highest and the lowest top corner of cell c.
std::pair<double, double> topCornerRange(int c) {
  const double z[] = {Pz[Cpoint5[c]], Pz[Cpoint6[c]], Pz[Cpoint7[c]], Pz[Cpoint8[c]]};
  return {*std::max_element(z, z + 4), *std::min_element(z, z + 4)};
}

FaceLevels faceLevels(int t, int tn) {
  FaceLevels z;
  z.surface0 = cellTopLevel(t), z.surfaceK = cellTopLevel(tn);
  if (FSets.ColumnPressureOption == kColumnMeanPressureCornerRange) {
    std::tie(z.highest0, z.lowest0) = topCornerRange(t);
    std::tie(z.highestK, z.lowestK) = topCornerRange(tn);
  }
  return z;
}

// The F 36 = 7 equation of the column whose bottom cell is s.
void assemblePressureColumn(int s) {
  const int t = topCellOf(s);
  const Stencil n = stencilOf(s);
  Stencil top{};
  double froude = Bfroude[bedCellOf(s)];
  for (int k = 1; k <= kDirections; ++k) {
    if (n[k] <= 0) continue;
    top[k] = topCellOf(n[k]);
    if (FSets.SupercriticalDepthMode == kSupercriticalFromNeighbours) froude = std::max(froude, Bfroude[bedCellOf(n[k])]);
  }
  // Direction cosines of the faces from the velocities of the column's row
  // cell and the neighbour's top cell, and the diagonal weight W.
  std::array<double, kDirections + 1> cosine{}, distance{};
  double diagonalWeight = 0;
  for (int k = 1; k <= kDirections; ++k) {
    if (top[k] <= 0) continue;
    const double dx = Cxcenter[n[k]] - Cxcenter[s], dy = Cycenter[n[k]] - Cycenter[s];
    distance[k] = std::hypot(dx, dy);
    cosine[k] = directionCosine(U[s] + U[top[k]], V[s] + V[top[k]], dx, dy, distance[k]);
    diagonalWeight += 0.5 * std::fabs(cosine[k]);
  }
  const double depth = Bdepth[bedCellOf(s)];
  const double floor = supercriticalLimitDepth(FSets.SupercriticalDepthMode, depth, froude) - depth;
  double centre = kUncoupledCentre, source = 0;
  for (int k = 1; k <= kDirections; ++k) {
    if (top[k] <= 0) continue;
    const FaceLevels z = faceLevels(t, top[k]);
    const double head = columnHeadDifference(FSets.ColumnPressureOption, facePressures(s, t, n[k], top[k]));
    const bool floored =
        (FSets.DepthLimitMode == kDepthFloorAgainstFlow && cosine[k] < 0) || FSets.DepthLimitMode == kDepthFloorEveryFace;
    const double e = limitedFaceChange(wantedLevelChange(FSets.ColumnPressureOption, head, z), distance[k], FSets.LevelCorrLimit,
                                       floored, floor);
    const double f = computeSurfaceCoefficientFactor(cosine[k], Bfroude[bedCellOf(n[k])]);
    source += e * f;
    centre += f;
    coefficientOf(k)[s] = f;
    // A supercritical column standing above a neighbour downstream is held
    // back by its Froude number.
    if (FSets.SupercriticalFaceDamping == kSurfaceSwitchOn && froude > 1 && cosine[k] > 0 && z.surface0 > z.surfaceK)
      centre += froude;
  }
  Cap[s] = criticalDiagonalCentre(FSets.CriticalDiagonalMode, centre, diagonalWeight, froude);
  Csource[s] = source;
}

// The F 36 = 8 equation of the column whose bottom cell is s.
void assembleDeltaColumn(int s) {
  const int t = topCellOf(s);
  const Stencil n = stencilOf(s);
  const double froude = Bfroude[bedCellOf(s)], depth = columnDepth(s);
  const double speed = std::sqrt(U[t] * U[t] + V[t] * V[t] + 1e-20);
  const double ux = U[t] / speed, uy = V[t] / speed;
  double centre = kUncoupledCentre, source = 0;
  for (int k = 1; k <= kDirections; ++k) {
    if (n[k] <= 0) continue;
    const int tn = topCellOf(n[k]);
    const double dx = Cxcenter[tn] - Cxcenter[t], dy = Cycenter[tn] - Cycenter[t];
    const double r = 1 / std::sqrt(dx * dx + dy * dy + 1e-20), d = 1 / (r + 1e-20);
    const double cosine = r * (ux * dx + uy * dy);
    double e = computeSurfaceFaceTerm(tn, t, d);
    // Where the flow leaves this neighbour behind, the column falls below
    // it by at most its own depth.
    if (cosine < 0) e = std::max(e, -depth);
    const double w = computeSurfaceCoefficientFactor(cosine, froude) * d;
    source += e * w;
    centre += w;
    coefficientOf(k)[s] = w;
  }
  Cap[s] = centre;
  Csource[s] = source;
}

void holdReferences(SurfaceDriver driver) {
  if (driver == SurfaceDriver::Modular)
    setSurfaceEquationBoundaries();
  else
    holdSurfaceReferences(driver);
}

// The held equation solved for the column changes from 0.
void solveChanges() {
  for (int c = FirstCell; c <= LastCell; ++c) Cf[c] = 0;
  solveSurfaceEquation(SurfaceSolveNinePoint);
  if (FSets.DebugLetter == 'E') reportStrangeSurfaceValues();
  Cf[0] = 0;
}

}  // namespace

double directionCosine(double u, double v, double dx, double dy, double d) {
  const double speed = std::sqrt(u * u + v * v);
  if (!(speed > 0) || !(d > 0)) return 0;
  return (u * dx + v * dy) / (speed * d);
}

double supercriticalLimitDepth(int mode, double depth, double Fr) {
  switch (mode) {
    case -1: return Fr > 1 ? depth : 0;
    case -2: return Fr > 1 ? 1.1 * depth : 0;
    case -3:
    case -5: return Fr > 1 ? depth * Fr : 0;
    case -4: return Fr > 0.9 ? depth : 0;
    case -6: return Fr > 0.5 ? depth : 0;
    case -7: return Fr > 1 ? depth * std::pow(Fr, 0.66666667) : 0;
    default: return 0;
  }
}

double columnHeadDifference(int option, const FacePressures& p) {
  const double top = kHeadPerPascal * (p.top0 - p.topK);
  switch (option) {
    case 1:
    case 2: {
      const double rows = kHeadPerPascal * (p.top0 - p.row0 - p.topK + p.rowK);
      return option == 1 ? top - rows : top + rows;
    }
    case 3:
    case 4: {
      if (!p.layered0 || !p.layeredK) return top;
      const double below = kHeadPerPascal * (p.top0 - p.below0 - p.topK + p.belowK);
      return option == 3 ? top - below : top + below;
    }
    case 5: return 0.5 * kHeadPerPascal * (p.top0 + p.row0 - p.topK - p.rowK);
    case 6:
    case 7: return kHeadPerPascal * (p.column0 - p.columnK);
    default: return top;
  }
}

double wantedLevelChange(int option, double head, const FaceLevels& z) {
  if (option != 7) return head - (z.surface0 - z.surfaceK);
  if (head > 0) return std::max(0.0, head - (z.highest0 - z.lowestK));
  return std::min(0.0, head - (z.lowest0 - z.highestK));
}

double limitedFaceChange(double e, double d, double limit, bool floored, double floor) {
  const double slope = std::clamp(e / (d + 1e-20), -limit, limit);
  const double limited = slope * d;
  return floored ? std::max(limited, floor) : limited;
}

double criticalDiagonalCentre(int mode, double cap, double W, double Fr) {
  switch (mode) {
    case 1: return cap + W * (Fr > 1 ? std::max(11 - 10 * Fr, 0.0) : std::max(10 * Fr - 9, 0.0));
    case 2: return std::max(cap, 1.0);
    case 3: return cap + W * (Fr > 1 ? std::max((15 - 10 * Fr) * 0.2, 0.0) : std::max((10 * Fr - 5) * 0.2, 0.0));
    default: return cap;
  }
}

void assembleSurfacePressureEq() {
  clearRows();
  forEachLevelColumn(assemblePressureColumn);
}

void assembleSurfaceDeltaEq() {
  clearRows();
  forEachLevelColumn(assembleDeltaColumn);
}

void changeLevelsByPressureGradient(SurfaceDriver driver) {
  assembleSurfacePressureEq();
  holdReferences(driver);
  solveChanges();
  const bool upwind = FSets.SurfaceSolutionUpwind != kSurfaceOptionOff;
  if (upwind)
    applySurfaceSolutionUpwind();
  else
    applySurfaceSolution();
  dampSurfaceZigzagAcross(!upwind);
  if (FSets.WettingFrontOption != kSurfaceOptionOff) advanceWettingFront();
}

void changeLevelsByNinePoint(SurfaceDriver driver) {
  assembleSurfaceDeltaEq();
  holdReferences(driver);
  solveChanges();
  applySurfaceSolution();
  dampSurfaceZigzagAcross(true);
}

}  // namespace quelm
