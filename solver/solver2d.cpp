// The point solver of the horizontal coarse levels: the four lateral
// neighbours only (eight with the second-order scheme).
#include <omp.h>

#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

const char* const kName = "Horizontal point solver";

// count cycles of a forward and a backward pass in place.
template <bool second, class A>
void gaussSeidel2D(const System& q, long first, long last, int count) {
  const A f = accessOf<A>(Cf);
  for (int it = 0; it < count; ++it) {
    for (long c = first; c <= last; ++c) f.set(c, pointSum<second, false>(q, c, f, f, f) / q.ap[c]);
    for (long c = last; c >= first; --c) f.set(c, pointSum<second, false>(q, c, f, f, f) / q.ap[c]);
  }
}

// One forward and one backward pass on a multi-neighbour grid.
template <bool second, class A>
void multiNeighbour2D(const System& q, long first, long last) {
  const A f = accessOf<A>(Cf);
  const MultiSides m = currentSides();
  for (long c = first; c <= last; ++c) f.set(c, multiSum<second, false>(q, m, c, f) / q.ap[c]);
  for (long c = last; c >= first; --c) f.set(c, multiSum<second, false>(q, m, c, f) / q.ap[c]);
}

// The serial methods. They may run at the same time on disjoint parts of a
// level; a neighbour in another part is then read and written whole.
template <class A>
void serial2D(const System& q, long first, long last, int count, bool second) {
  if (multiNeighbourGrid()) {
    if (second)
      multiNeighbour2D<true, A>(q, first, last);
    else
      multiNeighbour2D<false, A>(q, first, last);
  } else if (second) {
    gaussSeidel2D<true, A>(q, first, last, count);
  } else {
    gaussSeidel2D<false, A>(q, first, last, count);
  }
}

}  // namespace

void solveLinearSystem2D(int first, int last, int count) {
  if (first > last) return;
  checkRange(kName, first, last);
  const bool second = secondOrderStencil(Equation);
  const System q = currentSystem();
  const int method = FSets.SolverMethod;

  if (method == 27) {
    if (second) checkSecondOrder(kName);
    syncWorkOutside(q, first, last, second, false);
    if (second)
      jacobiOneRegion<true, false>(q, first, last, count);
    else
      jacobiOneRegion<false, false>(q, first, last, count);
    return;
  }
  if ((method == 29 || method == 30 || method == 33) && !second && last - first > 300) {
    syncWorkOutside(q, first, last, false, false);
    jacobiTwoRegions<false, false>(q, first, last, count);
    return;
  }
  if (multiNeighbourGrid())
    checkMultiNeighbour(kName, second);
  else if (second)
    checkSecondOrder(kName);
  if (omp_in_parallel())
    serial2D<Shared>(q, first, last, count, second);
  else
    serial2D<Plain>(q, first, last, count, second);
}

}  // namespace quelm
