// Coefficient lists of cells that face several cells on one side (water
// columns with different numbers of cells side by side).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using coefficients::powerLawFactor;

namespace {

// One side direction of a cell with a neighbour list.
struct ListSide {
  Vec1<int>* count;
  Table2<int>* cells;          // element 0: the first facing cell; the others follow it
  Table2<double>* list;        // one coefficient per facing cell
  Table2<double>* secondList;  // second-order branch
  Vec1<double>* ownSlot;       // the cell's single slot of the side, cleared
  Vec1<int>* facingSurface;    // the facing cell's surface towards the cell
  Vec1<double>* facingSlot;    // the facing cell's slot towards the cell
  Vec1<int>* beyond;           // the facing cell's neighbour away from the cell
  Vec1<int>* back;             // the facing cell's neighbour towards the cell
  Vec1<double>* h;             // half extent across the side
  bool cellFirst;              // the cell is Fcell1 of the surfaces
};

const ListSide* listSides() {
  static const ListSide sides[4] = {
      {&CcelleNo, &CcelleList, &CaeList, &CaeeList, &Cae, &Csurfw, &Caw, &Ccelle, &Ccellw, &Cidist, true},
      {&CcellwNo, &CcellwList, &CawList, &CawwList, &Caw, &Csurfe, &Cae, &Ccellw, &Ccelle, &Cidist, false},
      {&CcellnNo, &CcellnList, &CanList, &CannList, &Can, &Csurfs, &Cas, &Ccelln, &Ccells, &Cjdist, true},
      {&CcellsNo, &CcellsList, &CasList, &CassList, &Cas, &Csurfn, &Can, &Ccells, &Ccelln, &Cjdist, false},
  };
  return sides;
}

// Diffusion conductance of surface t, reduced by its Peclet number.
double reducedDiffusion(int t, double f) {
  const double g = 1 / (Fdist1[t] + Fdist2[t] + 1e-20);
  const double d = Fareas[t] * (Cgamma[Fcell1[t]] * Fdist2[t] + Fdist1[t] * Cgamma[Fcell2[t]]) * g * g;
  return d * powerLawFactor(f, d);
}

void fillSide(const ListSide& side, int c, bool second) {
  const int count = std::min<long>((*side.count)[c], static_cast<long>(side.list->cols()));
  if ((*side.count)[c] <= 0) return;
  Row<double> list = (*side.list)[c];
  const int firstFacing = (*side.cells)[c][0];
  for (int k = 0; k < count; ++k) {
    const int n = firstFacing + k;
    const int t = isCell(n) ? (*side.facingSurface)[n] : 0;
    if (!isSurface(t)) {  // outside the grid: no coupling
      list[k] = 0;
      if (second) (*side.secondList)[c][k] = 0;
      continue;
    }
    const double f = Fflux[t];
    const double dp = reducedDiffusion(t, f);
    // Flux into the cell from the facing cell: positive f runs from Fcell1 to Fcell2.
    const double in = side.cellFirst ? std::max(-f, 0.0) : std::max(f, 0.0);
    const double out = side.cellFirst ? std::max(f, 0.0) : std::max(-f, 0.0);
    if (!second) {
      list[k] = in + dp;
      (*side.facingSlot)[n] = out + dp;
      continue;
    }
    const double m = std::fabs(f);
    const int far = (*side.beyond)[n];
    double entry = dp, secondEntry = 0;
    if (in > 0 && far >= 1) {
      const Vec1<double>& h = *side.h;
      double w = (2 * h[n] + h[far]) / (h[far] + h[n]);
      secondEntry = (1 - w) * m;
      if ((*side.back)[n] != 0) w *= 1.33;
      entry = dp + m * w;
    } else if (in > 0) {
      entry = dp + m;
    }
    list[k] = entry;
    (*side.secondList)[c][k] = secondEntry;
  }
  (*side.ownSlot)[c] = 0;
}

}  // namespace

void computeCoefficientsMultiNeighbour() {
  if (!multiNeighbourGrid()) return;
  const bool second = Equation >= 0 && Equation < static_cast<int>(std::size(SchemeFlag)) &&
                      secondOrderStencil(Equation) && CaeeList.allocated();
  const ListSide* sides = listSides();
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  for (int c = first; c <= last; ++c)
    for (int d = 0; d < 4; ++d) fillSide(sides[d], c, second);
}

}  // namespace quelm
