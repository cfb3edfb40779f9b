// The tridiagonal (Thomas) solution along the water columns.
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

void solveVerticalTDMA() {
  const char* const name = "Vertical tridiagonal solver";
  checkEquationNumber(name);
  // With the second-order scheme the whole grid is solved.
  long lo = FirstCell, hi = LastCell;
  if (secondOrderStencil(Equation) && Caee.allocated()) {
    lo = 1;
    hi = NoCells;
  }
  if (lo > hi) return;
  checkRange(name, lo, hi);
  if (static_cast<long>(CtdmaP.size()) < hi + 2 || static_cast<long>(CtdmaQ.size()) < hi + 2)
    refuseSolve("%s: the recursion arrays exist only with F 186 > 0 or F 261 = 18\n", name);

  const System q = currentSystem();
  const Plain f = accessOf<Plain>(Cf);
  Row<double> P(CtdmaP.data(), CtdmaP.size()), Q(CtdmaQ.data(), CtdmaQ.size());

  // The cells of a column are numbered consecutively upwards. A cell is
  // joined to the cell below (i - 1) and above (i + 1) in the recursion only
  // when these are its neighbours inside the range; otherwise, at the ends of
  // a column and of the range, that neighbour's term is taken explicitly from
  // the current value like the lateral ones (0 for a missing neighbour).
  P[lo - 1] = 0;
  Q[lo - 1] = 0;
  for (long i = lo; i <= hi; ++i) {
    const bool below = i > lo && q.cb[i] == i - 1;
    const bool above = i < hi && q.ct[i] == i + 1;
    const double d = q.ap[i] - (below ? q.ab[i] * P[i - 1] : 0.0) + 1e-20;
    double rhs = q.src[i] + q.an[i] * f.get(q.cn[i]) + q.as[i] * f.get(q.cs[i]) + q.ae[i] * f.get(q.ce[i]) +
                 q.aw[i] * f.get(q.cw[i]) + (below ? q.ab[i] * Q[i - 1] : q.ab[i] * f.get(q.cb[i]));
    if (above) {
      P[i] = q.at[i] / d;
    } else {
      P[i] = 0;
      rhs += q.at[i] * f.get(q.ct[i]);
    }
    Q[i] = rhs / d;
  }
  f.set(hi, Q[hi]);
  for (long i = hi - 1; i >= lo; --i) f.set(i, Q[i] + P[i] * f.get(i + 1));
}

}  // namespace quelm
