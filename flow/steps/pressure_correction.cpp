// Neighbour coefficients of the pressure-correction equation: 1000 x A^2 x
// the inverse centre coefficient of the U equation interpolated to the
// surface, so that a pressure-correction difference times the coefficient
// is a mass-flux change in kg/s. A surface with a cell on one side only gets
// 0: the pressure correction has a zero gradient on every boundary.
#include <algorithm>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// CinvAp at surface s, each cell weighted by the distance of the other
// cell's centre; `lower` is the west, south or lower cell.
double surfaceInvAp(int s, int lower, int upper) {
  const double d1 = Fdist1[s], d2 = Fdist2[s];
  return (CinvAp[lower] * d2 + CinvAp[upper] * d1) / (d1 + d2);
}

void store(int s, double a, const coefficients::SlotTable& slots) {
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  if (c1 >= 1) slots.set(c1, Ftype1[s], a);
  if (c2 >= 1) slots.set(c2, Ftype2[s], a);
}

// The surfaces first..last; a side surface of a thin cell gets at least 0.05
// x the summed horizontal areas of its two cells when BoundedCorrectionArea is 1.
void defaultCoefficient(int s, bool bounded, const coefficients::SlotTable& slots) {
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  double a = 0;
  if (c1 >= 1 && c2 >= 1) {
    double area = Fareas[s];
    if (bounded && c2 != c1 + 1) area = std::max(area, 0.05 * (Careaz[c1] + Careaz[c2]));
    a = area * (area * surfaceInvAp(s, c1, c2) * 1000);
  }
  store(s, a, slots);
}

void computePressureCorrectionCoefficientsParDefault(int first, int last) {
  const bool bounded = FSets.BoundedCorrectionArea == kFlowSwitchOn;
  const coefficients::SlotTable slots;
#pragma omp parallel for schedule(static) if (!multiNeighbourGrid())
  for (int s = first; s <= last; ++s) defaultCoefficient(s, bounded, slots);
}

// The surfaces first..last with bed-level change from continuity (F 271 = 1):
// a side surface adds the storage term of the water level of its cells'
// columns over the time step.
void bedCoefficient(int s, const coefficients::SlotTable& slots) {
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  double a = 0;
  if (c1 >= 1 && c2 >= 1) {
    const double area = Fareas[s];
    a = area * (area * surfaceInvAp(s, c1, c2) * 1000);
    if (c2 != c1 + 1)
      a += (Fareas[Csurft[c1]] + Fareas[Csurft[c2]]) * 0.125 / (kGravity * TimeStep) / Bnocells[Cbed[c1]];
  }
  store(s, a, slots);
}

void computePressureCorrectionCoefficientsParBed(int first, int last) {
  const coefficients::SlotTable slots;
#pragma omp parallel for schedule(static) if (!multiNeighbourGrid())
  for (int s = first; s <= last; ++s) bedCoefficient(s, slots);
}

// One side of a cell whose neighbours on that side are listed.
struct ListSide {
  Vec1<int>* count;
  Table2<int>* cells;     // element 0: the first facing cell; the others follow it
  Table2<double>* list;   // the cell's coefficient towards each facing cell
  Vec1<double>* ownSlot;  // the cell's single slot of the side, cleared
  Vec1<int>* facingSurface;
  Vec1<double>* facingSlot;  // the facing cell's slot towards the cell
  bool cellLower;            // the cell is the west or south cell of the pair
};

void fillListSide(const ListSide& side, int c) {
  if ((*side.count)[c] <= 0) return;
  const int n = std::min<long>((*side.count)[c], static_cast<long>(side.list->cols()));
  const int firstFacing = (*side.cells)[c][0];
  Row<double> list = (*side.list)[c];
  for (int j = 0; j < n; ++j) {
    const int i = firstFacing + j;
    const int s = isCell(i) ? (*side.facingSurface)[i] : 0;
    if (!isSurface(s)) {  // outside the grid: no coupling
      list[j] = 0;
      continue;
    }
    const double area = Fareas[s];
    const double g = side.cellLower ? surfaceInvAp(s, c, i) : surfaceInvAp(s, i, c);
    const double a = 1000 * area * area * g;
    (*side.facingSlot)[i] = a;
    list[j] = a;
  }
  (*side.ownSlot)[c] = 0;
}

// Grids with several neighbours on one side: the coefficient of each listed
// neighbour, in the cell's list and in the neighbour's slot towards the cell.
void fillNeighbourLists() {
  static const ListSide sides[4] = {
      {&CcelleNo, &CcelleList, &CaeList, &Cae, &Csurfw, &Caw, true},
      {&CcellwNo, &CcellwList, &CawList, &Caw, &Csurfe, &Cae, false},
      {&CcellnNo, &CcellnList, &CanList, &Can, &Csurfs, &Cas, true},
      {&CcellsNo, &CcellsList, &CasList, &Cas, &Csurfn, &Can, false},
  };
  if (!CcelleNo.allocated() || !CaeList.allocated()) return;
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  for (int c = first; c <= last; ++c)
    for (const ListSide& side : sides) fillListSide(side, c);
}

}  // namespace

void checkPressureCorrectionSurfaceRange() {
  const int first = FirstSurface, last = LastSurface;
  const long capacity = static_cast<long>(Fflux.size()) - 2;
  if (first <= last && (first < 1 || last > capacity))
    stopRun(-1, "computePressureCorrectionCoefficients: surfaces %d to %d lie outside the surface arrays (1 to %ld)\n",
            first, last, capacity);
}

void pressureCorrectionCoefficientsOfSurfaces(int lo, int hi) {
  const coefficients::SlotTable slots;
  if (FSets.BedChangeContinuity == kBedChangeBedCoefficients) {
    for (int s = lo; s <= hi; ++s) bedCoefficient(s, slots);
  } else {
    const bool bounded = FSets.BoundedCorrectionArea == kFlowSwitchOn;
    for (int s = lo; s <= hi; ++s) defaultCoefficient(s, bounded, slots);
  }
}

void computePressureCorrectionCoefficients() {
  const int first = FirstSurface, last = LastSurface;
  checkPressureCorrectionSurfaceRange();
  if (FSets.BedChangeContinuity == kBedChangeBedCoefficients)
    computePressureCorrectionCoefficientsParBed(first, last);
  else
    computePressureCorrectionCoefficientsParDefault(first, last);
  if (multiNeighbourGrid()) fillNeighbourLists();
}

}  // namespace quelm
