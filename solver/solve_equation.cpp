// The entry of every equation solve, the symmetric Gauss-Seidel sweep and
// the coupled sweep of the fast flow solver.
#include <omp.h>

#include <algorithm>

#include "common/threads.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

const char* const kSweep = "Gauss-Seidel solver";
const char* const kCoupled = "Coupled solver";

// Cycles of one forward and one backward pass on a multi-neighbour grid.
template <bool second, class A>
void gaussSeidelMultiCycles(const System& q, const MultiSides& m, long first, long last, int cycles, A f) {
  for (int it = 0; it < cycles; ++it) {
    for (long c = first; c <= last; ++c) f.set(c, multiSum<second, true>(q, m, c, f) / q.ap[c]);
    for (long c = last; c >= first; --c) f.set(c, multiSum<second, true>(q, m, c, f) / q.ap[c]);
  }
}

// Symmetric cycles of the 7-point form. The reciprocal of Cap is taken once
// per call, so a cell update multiplies instead of dividing, and the
// neighbour updated just before (the cell below going up, the cell above
// going down) is added last and taken from a register when it is the
// previous cell in memory: the chain from one update to the next is then one
// multiply-add and one multiply. Thread parts write the reciprocals of their
// own cells only.
template <class A>
void gaussSeidelSevenPoint(const System& q, long first, long last, int cycles, A x) {
  double* const inv = CinvApSolver.data();
  const double *const src = q.src.data(), *const ae = q.ae.data(), *const aw = q.aw.data(), *const an = q.an.data(),
                      *const as = q.as.data(), *const at = q.at.data(), *const ab = q.ab.data();
  const int *const ce = q.ce.data(), *const cw = q.cw.data(), *const cn = q.cn.data(), *const cs = q.cs.data(),
            *const ct = q.ct.data(), *const cb = q.cb.data();
  for (long c = first; c <= last; ++c) inv[c] = 1.0 / q.ap[c];
  auto lateral = [&](long c) {
    return src[c] + ae[c] * x.get(ce[c]) + aw[c] * x.get(cw[c]) + an[c] * x.get(cn[c]) + as[c] * x.get(cs[c]);
  };
  for (int it = 0; it < cycles; ++it) {
    double previous = x.get(cb[first]);
    for (long c = first; c <= last; ++c) {
      const int b = cb[c];
      const double below = b == c - 1 ? previous : x.get(b);
      previous = (lateral(c) + at[c] * x.get(ct[c]) + ab[c] * below) * inv[c];
      x.set(c, previous);
    }
    previous = x.get(ct[last]);
    for (long c = last; c >= first; --c) {
      const int t = ct[c];
      const double above = t == c + 1 ? previous : x.get(t);
      previous = (lateral(c) + ab[c] * x.get(cb[c]) + at[c] * above) * inv[c];
      x.set(c, previous);
    }
  }
}

// The sweep itself; the arrays have been checked for first..last.
template <class A>
void gaussSeidel(long first, long last, int sweeps) {
  const System q = currentSystem();
  const A f = accessOf<A>(Cf);
  const bool second = secondOrderStencil(Equation);
  if (multiNeighbourGrid()) {
    // Multi-neighbour grids make the cycles that K 4 asks for, and at least
    // one: a single cycle per call leaves the pressure correction so far
    // from solved that a converged flow does not carry its discharge.
    const MultiSides m = currentSides();
    const int cycles = std::max(1, sweeps);
    if (second)
      gaussSeidelMultiCycles<true>(q, m, first, last, cycles, f);
    else
      gaussSeidelMultiCycles<false>(q, m, first, last, cycles, f);
  } else if (second) {
    gaussSeidelCycles<true>(q, first, last, sweeps, f);
  } else if (static_cast<long>(CinvApSolver.size()) > last) {
    gaussSeidelSevenPoint(q, first, last, sweeps, f);
  } else {
    gaussSeidelCycles<false>(q, first, last, sweeps, f);
  }
}

void checkSweep(long first, long last) {
  checkRange(kSweep, first, last);
  const bool second = secondOrderStencil(Equation);
  if (multiNeighbourGrid())
    checkMultiNeighbour(kSweep, second);
  else if (second)
    checkSecondOrder(kSweep);
}

// A part of a point sweep reads its neighbours in the other parts at
// whatever value they hold, so a part only a few grid lines wide sweeps
// far less well than the whole range: on a grid of 150 cells, 4 parts took
// half as many outer iterations again as one. Each part takes at least
// this many cells; a smaller range is swept in fewer parts.
constexpr long kMinSweepPartCells = 256;

// The parts of a point sweep of `cells` cells in NoThreads threads.
int sweepPartCount(long cells) {
  return static_cast<int>(std::clamp(cells / kMinSweepPartCells, 1L, static_cast<long>(std::max(FSets.NoThreads, 1))));
}

// Parts of FirstCell..LastCell swept at the same time, each part in place. A
// neighbour in another part is read at its value before or after that
// part's update.
void sweepParts(int sweeps) {
  if (FirstCell > LastCell) return;
  checkSweep(FirstCell, LastCell);
  const int parts = sweepPartCount(static_cast<long>(LastCell) - FirstCell + 1);
#pragma omp parallel
  {
    long lo, hi;
    staticChunk(parts, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
    for (long p = lo; p <= hi; ++p) {
      int first, last;
      threadPart(FirstCell, LastCell, static_cast<int>(p), parts, first, last);
      gaussSeidel<Shared>(first, last, sweeps);
    }
  }
}

template <bool second>
void coupledCycles(long first, long last, int niter) {
  const System q = currentSystem();
  Row<double> f[5] = {CfVar[0], CfVar[1], CfVar[2], CfVar[3], CfVar[4]};
  const Table2<double>& sources = CsourceVar;
  const Table2<double>& inverses = CinvApVar;
  const Row<const double> s[5] = {sources[0], sources[1], sources[2], sources[3], sources[4]};
  const Row<const double> r[5] = {inverses[0], inverses[1], inverses[2], inverses[3], inverses[4]};
  // The neighbours and coefficients of a cell are read once for all five rows.
  auto update = [&](long c) {
    const int e = q.ce[c], w = q.cw[c], n = q.cn[c], so = q.cs[c], t = q.ct[c], b = q.cb[c];
    const double ae = q.ae[c], aw = q.aw[c], an = q.an[c], as = q.as[c], at = q.at[c], ab = q.ab[c];
    if constexpr (second) {
      const int ee = q.ce[e], ww = q.cw[w], nn = q.cn[n], ss = q.cs[so], tt = q.ct[t], bb = q.cb[b];
      const double aee = q.aee[c], aww = q.aww[c], ann = q.ann[c], ass = q.ass[c], att = q.att[c], abb = q.abb[c];
      for (int k = 0; k < 5; ++k) {
        const Row<double>& x = f[k];
        x[c] = (s[k][c] + ae * x[e] + aw * x[w] + an * x[n] + as * x[so] + at * x[t] + ab * x[b] + aee * x[ee] +
                aww * x[ww] + ann * x[nn] + ass * x[ss] + att * x[tt] + abb * x[bb]) *
               r[k][c];
      }
    } else {
      for (int k = 0; k < 5; ++k) {
        const Row<double>& x = f[k];
        x[c] = (s[k][c] + ae * x[e] + aw * x[w] + an * x[n] + as * x[so] + at * x[t] + ab * x[b]) * r[k][c];
      }
    }
  };
  for (int it = 0; it < niter; ++it) {
    for (long c = first; c <= last; ++c) update(c);
    for (long c = last; c >= first; --c) update(c);
  }
}

}  // namespace

void sweepGaussSeidel(int first, int last, int sweeps) {
  if (first > last) return;
  checkSweep(first, last);
  gaussSeidel<Plain>(first, last, sweeps);
}

void solveCoupledSgs(int first, int last, int niter) {
  if (first > last) return;
  checkRange(kCoupled, first, last);
  const long need = last + 2L;
  if (CfVar.rows() < 5 || CinvApVar.rows() < 5 || CsourceVar.rows() < 5 || static_cast<long>(CfVar.cols()) < need ||
      static_cast<long>(CinvApVar.cols()) < need || static_cast<long>(CsourceVar.cols()) < need)
    refuseSolve("%s: the tables of the five coupled variables (F 170) do not exist\n", kCoupled);
  // The coupled form takes the second neighbours with a second-order scheme
  // and on multi-neighbour grids (whose lists it does not use).
  const bool second = secondOrderStencil(Equation) || multiNeighbourGrid();
  if (second) {
    checkSecondOrder(kCoupled);
    coupledCycles<true>(first, last, niter);
  } else {
    coupledCycles<false>(first, last, niter);
  }
}

namespace {

// The cells of block b that lie in the computation range. A block outside it
// (block 1 while letter D computes the lower-layer block alone) has no
// equation assembled this time: sweeping it would solve stale or empty
// coefficients.
void sweepBlockInRange(int b, int sweeps) {
  sweepGaussSeidel(std::max(Blocks[b].firstCell, FirstCell), std::min(Blocks[b].lastCell, LastCell), sweeps);
}

}  // namespace

void solveEquation() {
  checkEquationNumber("Equation solver");
  const int sweeps = 3 * KSets.SolverSweeps[Equation];

  // Two-block yield solve of the momentum equations: the lower block first.
  if (yieldLowerLayer() && Blocks[2].lowerLayerFlag > 0 && Equation <= 3 && Cyieldcount.allocated()) {
    sweepBlockInRange(2, sweeps);
    sweepBlockInRange(1, sweeps);
    return;
  }
  if (FSets.YieldBlockOption == kYieldViscosityBlock1) {
    sweepBlockInRange(1, sweeps);
    return;
  }
  if (linearSystemSolver()) {
    solveLinearSystem(FirstCell, LastCell, sweeps);
    return;
  }
  if (GSets.OmpSwitches[kOmpLinearSolvers] == kOmpSerial) {
    sweepGaussSeidel(FirstCell, LastCell, sweeps);
    return;
  }
  if (FSets.NoThreads <= 0) {
    // Without threads the fast flow solver's coupled call (equation 1) sweeps
    // the five coupled variables; every other equation is solved in Cf.
    if (CoupledSweepChoice && Equation == 1)
      solveCoupledSgs(FirstCell, LastCell, sweeps);
    else
      sweepGaussSeidel(FirstCell, LastCell, sweeps);
    return;
  }
  sweepParts(sweeps);
}

}  // namespace quelm
