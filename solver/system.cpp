/*
 * Gathers the process-wide coefficient and neighbour arrays into read-only views for the point
 * formulas, and does the checks and preparations that come before a sweep. A failed check goes
 * through refuseSolve and does not return, so a solver that gets past its checks can index the
 * arrays directly. Two helpers leave their result in shared state: the partition bounds in
 * PartitionEnd, and the values around the range in Cf_work.
 */
#include "solver/system.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm::solver {

namespace {

Row<const double> view(const Vec1<double>& a) { return Row<const double>(a.data(), a.size()); }
Row<const int> view(const Vec1<int>& a) { return Row<const int>(a.data(), a.size()); }

}  // namespace

System currentSystem() {
  // Filled by position, so the order must follow the members of System; two swapped arrays of one
  // type would still compile.
  return System{view(Cap),  view(Cae),  view(Caw),  view(Can),  view(Cas),  view(Cat),
                view(Cab),  view(Csource), view(Caee), view(Caww), view(Cann), view(Cass),
                view(Catt), view(Cabb), view(Ccelle), view(Ccellw), view(Ccelln), view(Ccells),
                view(Ccellt), view(Ccellb)};
}

MultiSides currentSides() {
  // South comes before north here, unlike in System; the order must match MultiSides.
  return MultiSides{{
      {view(CcelleNo), &CcelleList, &CaeList, &CaeeList, view(Cae), view(Caee), view(Ccelle)},
      {view(CcellwNo), &CcellwList, &CawList, &CawwList, view(Caw), view(Caww), view(Ccellw)},
      {view(CcellsNo), &CcellsList, &CasList, &CassList, view(Cas), view(Cass), view(Ccells)},
      {view(CcellnNo), &CcellnList, &CanList, &CannList, view(Can), view(Cann), view(Ccelln)},
  }};
}

void refuseSolve(const char* fmt, ...) {
#pragma omp critical(quelm_solver_refusal)
  {
    va_list args;
    va_start(args, fmt);
    logWriteV(fmt, args);
    va_end(args);
    // Runs while the critical section is still held, so a second refusing thread waits and only
    // one message is logged.
    stopRun(-1);
  }
  // Not reached: stopRun ends the process.
  std::abort();
}

void checkEquationNumber(const char* what) {
  if (Equation < 0 || Equation >= static_cast<int>(std::size(KSets.SolverSweeps)))
    refuseSolve("%s: equation number %d has no solver settings (0..%d)\n", what, Equation,
                static_cast<int>(std::size(KSets.SolverSweeps)) - 1);
}

void checkRange(const char* what, long first, long last) {
  checkEquationNumber(what);
  // Cells 1..MaxCeller; each array has one spare element past the last cell.
  const long capacity = static_cast<long>(Cap.size()) - 2;
  // Index last + 1 must exist too: 102 elements allow cells up to 100. The signed sizes turn an
  // empty array into capacity -2, which refuses the range instead of wrapping round.
  if (first < 1 || last > capacity || static_cast<long>(Csource.size()) < last + 2 ||
      static_cast<long>(Ccellt.size()) < last + 2 || static_cast<long>(Cf_work.size()) < last + 2)
    refuseSolve("%s: cells %ld to %ld lie outside the cell arrays (1 to %ld)\n", what, first, last,
                capacity < 0 ? 0L : capacity);
  if (!Cf.data() || static_cast<long>(Cf.size()) <= last)
    refuseSolve("%s: the variable of equation %d does not cover cells %ld to %ld\n", what, Equation, first, last);
}

void checkSecondOrder(const char* what) {
  if (!Caee.allocated() || !Caww.allocated() || !Cann.allocated() || !Cass.allocated() || !Catt.allocated() ||
      !Cabb.allocated())
    refuseSolve("%s: equation %d uses the second-order scheme (K 6 = 1), but the second-neighbour "
                "coefficients do not exist\n",
                what, Equation);
}

void checkMultiNeighbour(const char* what, bool second) {
  if (!CcelleNo.allocated() || !CcelleList.allocated() || !CaeList.allocated() ||
      (second && !CaeeList.allocated()))
    refuseSolve("%s: F 137 multi-neighbour grid, but the neighbour lists of equation %d do not exist\n", what,
                Equation);
  // Needed besides the lists, because a side with count 0 uses the single second-neighbour
  // coefficient.
  if (second) checkSecondOrder(what);
}

void computePartitionEnds(int first, int last, int parts, bool scaledEnds) {
  const double size = static_cast<double>(last - first + 1) / parts;
  PartitionEnd[0] = first - 1;
  for (int w = 1; w <= parts; ++w) {
    // For cells 1..10 in 4 parts, size is 2.5: scaled raw ends are 2, 5, 7, 10, unscaled ones 2,
    // 4, 6, 8. If cells 1..6 form one column, the scaled ends 2 and 5 both move up to 6, and
    // partition 2 (7..6) is empty.
    int end = scaledEnds ? static_cast<int>(w * size) + first - 1 : static_cast<int>(size) * w + first - 1;
    while (end < last && Ccellt[end] > 0) ++end;
    PartitionEnd[w] = std::max(end, PartitionEnd[w - 1]);
  }
  // Gives the last partition the cells lost by truncation, 9 and 10 in the unscaled example.
  PartitionEnd[parts] = last;
}

// One call before the cycles is enough, since the steps write only cells inside the range.
void syncWorkOutside(const System& q, long first, long last, bool second, bool vertical) {
  if (first <= 1 && last >= NoCells) return;
  Plain f = accessOf<Plain>(Cf);
  Plain work = accessOf<Plain>(Cf_work);
  auto sync = [&](int nb) {
    // Inside cells are skipped because the first Jacobi step writes them before the second reads
    // them.
    if (nb < first || nb > last) work.set(nb, f.get(nb));
  };
  for (long c = first; c <= last; ++c) {
    const int e = q.ce[c], w = q.cw[c], n = q.cn[c], s = q.cs[c];
    sync(e), sync(w), sync(n), sync(s);
    // A missing neighbour is cell 0, so element 0 of the neighbour arrays is read here as well.
    if (second) sync(q.ce[e]), sync(q.cw[w]), sync(q.cn[n]), sync(q.cs[s]);
    if (vertical) {
      const int t = q.ct[c], b = q.cb[c];
      sync(t), sync(b);
      if (second) sync(q.ct[t]), sync(q.cb[b]);
    }
  }
}

}  // namespace quelm::solver
