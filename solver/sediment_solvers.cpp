// The solvers of the suspended-sediment equation of one grain size: the
// full equation of every cell, and the equation of the bed cells alone as a
// problem in the bed layer. Each makes a fixed 5 iterations per call; the
// sediment loop calls them repeatedly within a time step.
#include <algorithm>
#include <utility>

#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

const char* const kSizeSolver = "Sediment solver";
const char* const kBedSolver = "Bed-cell solver";

constexpr int kIterations = 5;

bool partitionMethod() { return partitionSolverMethod(); }

// One partition per thread of F 206, one when G 50 makes the linear solver
// serial; never more than the partition table holds.
int partitionCount() {
  if (GSets.OmpSwitches[kOmpLinearSolvers] > kOmpThreads) return 1;
  return std::clamp(FSets.NoThreads, 1, MaxPartitions);
}

// The equation of size a: the shared side coefficients with the size's own
// centre coefficient, source and bed/top coefficients.
System sizeSystem(int a) {
  System q = currentSystem();
  q.ap = std::as_const(CapSize)[a];
  q.src = std::as_const(CsourceVar)[a];
  q.at = std::as_const(CatSize)[a];
  q.ab = std::as_const(CabSize)[a];
  return q;
}

void checkSize(const char* what, int a, long last) {
  if (a < 1 || a > GSets.NoSizes) refuseSolve("%s: grain size %d outside the sizes 1 to %d\n", what, a, GSets.NoSizes);
  for (const Table2<double>* t : {&CapSize, &CsourceVar, &CatSize, &CabSize})
    if (t->rows() <= static_cast<std::size_t>(a) || static_cast<long>(t->cols()) < last + 2)
      refuseSolve("%s: grain size %d has no equation arrays for cells up to %ld (several sizes or F 37 = 3 "
                  "give them)\n",
                  what, a, last);
}

// Pick-up flux (kg/s) of one size from the active bed layer into the bottom
// cell above a bed cell of horizontal area `area`: what the bed can give in
// the step plus what settles in the cell, but no more than the potential
// pick-up from the equilibrium bed concentration. A size absent from the
// layer (fraction 0) is not picked up.
double pickUpFlux(double area, double fraction, double thickness, double solidFraction, double timeStep, double conc,
                  double fallVelocity, double bedConc) {
  const double available =
      area * fraction * thickness * 1000 * (solidFraction / timeStep) + conc * fallVelocity * 1000 * area;
  const double potential = bedConc * fraction * fallVelocity * area * 1000;
  return std::min(available, potential);
}

void checkBedExchange(int a, long first, long last) {
  if (!Cbed.allocated() || static_cast<long>(Cbed.size()) <= last || BSedDistrib.size0() < 2 ||
      BSedDistrib.size1() <= static_cast<std::size_t>(a) || Bconc.rows() <= static_cast<std::size_t>(a) ||
      BErosionFlux.rows() <= static_cast<std::size_t>(a))
    refuseSolve("%s: F 253 bed exchange of size %d, but the bed arrays of that size do not exist\n", kSizeSolver,
                a);
  const long bedCells = static_cast<long>(
      std::min({BSedDistrib.size2(), Bconc.cols(), BErosionFlux.cols(), Barea.size()}));
  for (long c = first; c <= last; ++c)
    if (Ccellb[c] == 0 && (Cbed[c] < 0 || Cbed[c] >= bedCells))
      refuseSolve("%s: cell %ld has bed cell %d outside the bed-cell arrays (0 to %ld)\n", kSizeSolver, c, Cbed[c],
                  bedCells - 1);
}

// Serial symmetric Gauss-Seidel of size a with the bed exchange: at a bed
// cell the pick-up joins the neighbour terms, computed with the cell's value
// before its update. The backward passes keep it in BErosionFlux, so the
// last backward pass's value stays there.
// On a multi-neighbour grid (F 137) a side with a list takes its terms from
// the list's cells.
void sweepsWithBedExchange(const System& q, int a, long first, long last) {
  const Plain f = accessOf<Plain>(Cf);
  const Row<double> erosion = BErosionFlux[a];
  const Row<const double> bedConc = std::as_const(Bconc)[a];
  const Plane<double> layer = BSedDistrib[1];
  const Row<double> fraction = layer[a], thickness = layer[0];
  const bool multi = multiNeighbourGrid();
  const MultiSides m = currentSides();
  auto update = [&](long c, bool keep) {
    double sum = multi ? multiSum<false, true>(q, m, c, f) : pointSum<false, true>(q, c, f, f, f);
    if (q.cb[c] == 0) {
      const int b = Cbed[c];
      const double pick = pickUpFlux(Barea[b], fraction[b], thickness[b], FSets.SolidFraction, TimeStep, f.get(c),
                                     SSets.SedFallVelocity[a], bedConc[b]);
      sum += pick;
      if (keep) erosion[b] = pick;
    }
    f.set(c, sum / q.ap[c]);
  };
  for (int it = 0; it < kIterations; ++it) {
    for (long c = first; c <= last; ++c) update(c, false);
    for (long c = last; c >= first; --c) update(c, true);
  }
}

// In-place sweeps on the threads' blocks of cells: order-dependent, since a
// neighbour in another block is read at whatever value it holds.
template <bool second>
void sweepsInBlocks(const System& q, long first, long last) {
  const Shared f = accessOf<Shared>(Cf);
  inPlaceChunks(first, last, kIterations,
                [&](long c) { f.set(c, pointSum<second, true>(q, c, f, f, f) / q.ap[c]); });
}

// The partition method over first..last: element 0 cleared, the work copy of
// the neighbours outside the range made current, the column-aligned
// partitions found, then 5 cycles of up(lo, hi) and down(lo, hi) on every
// partition. No thread reads what another writes within a half-step, so the
// result does not depend on the thread count.
template <class Up, class Down>
void partitioned(const System& q, long first, long last, bool vertical, const Up& up, const Down& down) {
  Cf[0] = 0;
  Cf_work[0] = 0;
  syncWorkOutside(q, first, last, false, vertical);
  const int parts = partitionCount();
  computePartitionEnds(static_cast<int>(first), static_cast<int>(last), parts, false);
  partitionCycles(parts, kIterations, false, up, down);
}

// Gauss-Seidel up and down the water columns, Jacobi across them.
void columnPartitions(const System& q, long first, long last) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  partitioned(
      q, first, last, true, [&](long lo, long hi) { columnUp<false>(q, lo, hi, f, work); },
      [&](long lo, long hi) { columnDown<false>(q, lo, hi, f, work); });
}

// The four-point bed equation of cell c, lateral values from x.
template <class X>
double bedValue(const System& q, long c, const X& x) {
  return pointSum<false, false>(q, c, x, x, x) / q.ap[c];
}

// Jacobi on the bed cells: into Cf_work from Cf, then back.
void bedCellPartitions(const System& q, long first, long last) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  partitioned(
      q, first, last, false,
      [&](long lo, long hi) {
        for (long c = lo; c <= hi; ++c)
          if (q.cb[c] == 0) work.set(c, bedValue(q, c, f));
      },
      [&](long lo, long hi) {
        for (long c = hi; c >= lo; --c)
          if (q.cb[c] == 0) f.set(c, bedValue(q, c, work));
      });
}

// Symmetric Gauss-Seidel on a multi-neighbour grid (F 137), serial: a side
// with a list couples the cell to every cell it faces there, which the
// column and block sweeps of the 7-point form leave out (the sand the top
// cell beside a deeper column sends or takes there would be lost or made).
void multiNeighbourSweeps(const System& q, long first, long last) {
  const MultiSides m = currentSides();
  const Plain f = accessOf<Plain>(Cf);
  for (int it = 0; it < kIterations; ++it) {
    for (long c = first; c <= last; ++c) f.set(c, multiSum<false, true>(q, m, c, f) / q.ap[c]);
    for (long c = last; c >= first; --c) f.set(c, multiSum<false, true>(q, m, c, f) / q.ap[c]);
  }
}

}  // namespace

void solveSedimentConc(int a) {
  const long first = FirstCell, last = LastCell;
  if (first > last) return;
  checkRange(kSizeSolver, first, last);
  const bool second = secondOrderStencil(Equation);
  const bool serialMethod = serialSolverMethod();

  if (second && FSets.BedCellExchangeFlag != kBedCellExchange) {
    // The whole 13-point equation from the single-equation arrays; the
    // partition methods sweep it in place too.
    checkSecondOrder(kSizeSolver);
    const System q = currentSystem();
    if (serialMethod)
      gaussSeidelCycles<true>(q, first, last, kIterations, accessOf<Plain>(Cf));
    else
      sweepsInBlocks<true>(q, first, last);
    return;
  }

  checkSize(kSizeSolver, a, last);
  const System q = sizeSystem(a);
  if (multiNeighbourGrid()) checkMultiNeighbour(kSizeSolver, false);
  if (FSets.BedCellExchangeFlag == kBedCellExchange) {
    checkBedExchange(a, first, last);
    sweepsWithBedExchange(q, a, first, last);
  } else if (multiNeighbourGrid()) {
    multiNeighbourSweeps(q, first, last);
  } else if (partitionMethod()) {
    columnPartitions(q, first, last);
  } else if (serialMethod) {
    gaussSeidelCycles<false>(q, first, last, kIterations, accessOf<Plain>(Cf));
  } else {
    sweepsInBlocks<false>(q, first, last);
  }
}

void solveBedCellConc(int a) {
  const long first = FirstCell, last = LastCell;
  if (first > last) return;
  checkRange(kBedSolver, first, last);
  checkSize(kBedSolver, a, last);
  const System q = sizeSystem(a);
  if (partitionMethod()) {
    bedCellPartitions(q, first, last);
  } else if (FSets.NoThreads >= 20 && FSets.NoThreads <= 30) {
    const Shared f = accessOf<Shared>(Cf);
    inPlaceChunks(first, last, kIterations, [&](long c) {
      if (q.cb[c] == 0) f.set(c, bedValue(q, c, f));
    });
  } else {
    const Plain f = accessOf<Plain>(Cf);
    for (int it = 0; it < kIterations; ++it) {
      for (long c = first; c <= last; ++c)
        if (q.cb[c] == 0) f.set(c, bedValue(q, c, f));
      for (long c = last; c >= first; --c)
        if (q.cb[c] == 0) f.set(c, bedValue(q, c, f));
    }
  }
}

}  // namespace quelm
