// Small equation systems built by hand for the equation solvers: the solver
// arrays of a given number of cells, a box of water columns with its
// neighbours, and a Poisson-type equation on it with a known discrete
// solution. Header-only, so the benchmarks use the same box.
#pragma once

#include <cmath>
#include <vector>

#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {

struct SolverArrayOptions {
  bool secondOrder = false;     // Caee .. Cabb
  bool multiNeighbour = false;  // counts, lists and list coefficients
  int listSlots = 4;
  bool tdma = false;            // CtdmaP, CtdmaQ
  bool coupled = false;         // CfVar, CinvApVar, CsourceVar
};

// Fresh zero-filled arrays of the equation system for cells 1..cells (and
// element 0 and one spare); every other array of the model is absent.
// Cf points at its own array; the range is the whole grid.
inline void allocateSolverArrays(int cells, const SolverArrayOptions& o = {}) {
  resetArrayPointers();
  FSets.MaxCeller = cells;
  NoCells = cells;
  FirstCell = 1;
  LastCell = cells;
  const long n = cells + 2L;
  for (Vec1<double>* a : {&Cap, &Cae, &Caw, &Can, &Cas, &Cat, &Cab, &Csource, &CfOwn, &Cf_work, &CinvApSolver})
    a->allocate(n);
  for (Vec1<int>* a : {&Ccelle, &Ccellw, &Ccelln, &Ccells, &Ccellt, &Ccellb}) a->allocate(n);
  if (o.secondOrder)
    for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->allocate(n);
  if (o.multiNeighbour) {
    for (Vec1<int>* a : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) a->allocate(n);
    for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) t->allocate(n, o.listSlots);
    for (Table2<double>* t : {&CaeList, &CawList, &CasList, &CanList}) t->allocate(n, o.listSlots);
    if (o.secondOrder)
      for (Table2<double>* t : {&CaeeList, &CawwList, &CassList, &CannList}) t->allocate(n, o.listSlots);
  }
  if (o.tdma) CtdmaP.allocate(n), CtdmaQ.allocate(n);
  if (o.coupled) {
    CfVar.allocate(5, n);
    CinvApVar.allocate(5, n);
    CsourceVar.allocate(5, n);
  }
  Cf = viewOf(CfOwn);
}

// ni x nj water columns of nk cells; the cells of a column are numbered
// consecutively upwards, column (i, j) after column (i, j - 1); i grows to
// the east, j to the north (all indexes from 0).
struct Box {
  int ni, nj, nk;
  int cells() const { return ni * nj * nk; }
  int cell(int i, int j, int k) const { return (i * nj + j) * nk + k + 1; }
  // The cell, or 0 outside the box.
  int at(int i, int j, int k) const {
    return i < 0 || j < 0 || k < 0 || i >= ni || j >= nj || k >= nk ? 0 : cell(i, j, k);
  }
};

// The neighbour numbers of the box cells.
inline void setBoxNeighbours(const Box& b) {
  for (int i = 0; i < b.ni; ++i)
    for (int j = 0; j < b.nj; ++j)
      for (int k = 0; k < b.nk; ++k) {
        const int c = b.cell(i, j, k);
        Ccelle[c] = b.at(i + 1, j, k);
        Ccellw[c] = b.at(i - 1, j, k);
        Ccelln[c] = b.at(i, j + 1, k);
        Ccells[c] = b.at(i, j - 1, k);
        Ccellt[c] = b.at(i, j, k + 1);
        Ccellb[c] = b.at(i, j, k - 1);
      }
}

// A smooth field on the box, used as the known solution.
inline std::vector<double> smoothField(const Box& b) {
  std::vector<double> u(b.cells() + 2, 0.0);
  for (int i = 0; i < b.ni; ++i)
    for (int j = 0; j < b.nj; ++j)
      for (int k = 0; k < b.nk; ++k)
        u[b.cell(i, j, k)] = 1.0 + 0.3 * i + std::sin(0.7 * j) + 0.05 * k * k + 0.02 * i * j * (k + 1);
  return u;
}

// Conductances of a Poisson-type equation on the box: gi, gj, gk between
// neighbours in the i, j and k directions, second-neighbour conductances
// `second` times those where both cells exist (only with the second-neighbour
// arrays), walls as fixed values half a cell away (2 g into Cap). Cap is the
// sum of all of it, and Csource makes `exact` the discrete solution:
// Cap u - sum a_nb u_nb = Csource.
inline void setBoxEquation(const Box& b, const std::vector<double>& exact, double gi = 1.0, double gj = 1.5,
                           double gk = 4.0, double second = 0.0) {
  const bool withSecond = second != 0.0 && Caee.allocated();
  for (int c = 1; c <= b.cells(); ++c) {
    struct Term {
      Vec1<double>* a;
      Vec1<double>* a2;
      int nb;
      int nb2;
      double g;
    };
    const Term terms[6] = {
        {&Cae, &Caee, Ccelle[c], Ccelle[Ccelle[c]], gi}, {&Caw, &Caww, Ccellw[c], Ccellw[Ccellw[c]], gi},
        {&Can, &Cann, Ccelln[c], Ccelln[Ccelln[c]], gj}, {&Cas, &Cass, Ccells[c], Ccells[Ccells[c]], gj},
        {&Cat, &Catt, Ccellt[c], Ccellt[Ccellt[c]], gk}, {&Cab, &Cabb, Ccellb[c], Ccellb[Ccellb[c]], gk},
    };
    double ap = 0, rhs = 0;
    for (const Term& t : terms) {
      (*t.a)[c] = 0;
      if (withSecond) (*t.a2)[c] = 0;
      if (t.nb > 0) {
        (*t.a)[c] = t.g;
        ap += t.g;
        rhs -= t.g * exact[t.nb];
        if (withSecond && t.nb2 > 0) {
          (*t.a2)[c] = second * t.g;
          ap += second * t.g;
          rhs -= second * t.g * exact[t.nb2];
        }
      } else {
        ap += 2 * t.g;
      }
    }
    Cap[c] = ap;
    Csource[c] = ap * exact[c] + rhs;
  }
}

// The largest difference between Cf and `exact` over cells 1..n.
inline double maxError(const std::vector<double>& exact, int n) {
  double e = 0;
  for (int c = 1; c <= n; ++c) e = std::fmax(e, std::fabs(Cf[c] - exact[c]));
  return e;
}

}  // namespace quelm::test
