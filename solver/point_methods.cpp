// The parallel point-iterative methods of F 164 and their serial fallback.
//
// 27, 29: Jacobi (one region, or one region per step); 28: Gauss-Seidel on
// thread chunks; 30: Gauss-Seidel up and down the water columns with the
// lateral neighbours lagging half a cycle (Jacobi across columns), on the
// flat range; 31, 33: the same on column-aligned partitions, one per thread;
// 32: the same on 16 column-aligned partitions.
#include <omp.h>

#include <algorithm>

#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

const char* const kName = "Point solver";

// Gauss-Seidel on thread chunks (28): each thread sweeps its chunk in place;
// neighbours in other chunks are read at whatever value they hold.
void gaussSeidelChunks(const System& q, long first, long last, int niter) {
  const Shared f = accessOf<Shared>(Cf);
  inPlaceChunks(first, last, niter, [&](long c) { f.set(c, pointSum<false, true>(q, c, f, f, f) / q.ap[c]); });
}

// Method 30 on the flat range. Where a chunk border cuts a column, the
// vertical neighbour belongs to another thread and is read at whatever value
// it holds.
template <bool second>
void columnsFlat(const System& q, long first, long last, int niter) {
  const Shared f = accessOf<Shared>(Cf), work = accessOf<Shared>(Cf_work);
  const long m = last - first + 1;
#pragma omp parallel
  {
    long lo, hi;
    staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
    for (long c = first + lo; c <= first + hi; ++c) work.set(c, f.get(c));
  }
  for (int it = 0; it < niter; ++it) {
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      columnUp<second>(q, first + lo, first + hi, f, work);
    }
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      // Descending order: thread 0 takes the top chunk.
      columnDown<second>(q, last - hi, last - lo, f, work);
    }
  }
}

// Methods 31, 32, 33: the column method over column-aligned partitions. The
// partitions are shared among the threads; since no column is split, within
// a half-step no thread reads a value that another writes, and the result
// does not depend on the number of threads or partitions.
template <bool second>
void columnsPartitioned(const System& q, int parts, int niter, bool topPartitionsFirst) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  partitionCycles(
      parts, niter, topPartitionsFirst, [&](long lo, long hi) { columnUp<second>(q, lo, hi, f, work); },
      [&](long lo, long hi) { columnDown<second>(q, lo, hi, f, work); });
}

template <bool second>
void columnMethod(const System& q, int first, int last, int niter) {
  Cf[0] = 0;
  Cf_work[0] = 0;
  syncWorkOutside(q, first, last, second, true);
  switch (FSets.SolverMethod) {
    case 30:
      columnsFlat<second>(q, first, last, niter);
      return;
    case 32:
      computePartitionEnds(first, last, 16, true);
      columnsPartitioned<second>(q, 16, niter, true);
      return;
    default: {  // 31, 33
      int parts = GSets.OmpSwitches[kOmpLinearSolvers] == kOmpSerial ? 1 : std::max(1, FSets.NoThreads);
      parts = std::min(parts, MaxPartitions);
      computePartitionEnds(first, last, parts, false);
      columnsPartitioned<second>(q, parts, niter, false);
      return;
    }
  }
}

// The serial methods for every other value above 20, using the stored
// reciprocal of Cap.
void serialFallback(const System& q, long first, long last, int niter) {
  const bool second = secondOrderStencil(Equation);
  if (multiNeighbourGrid())
    checkMultiNeighbour(kName, second);
  else if (second)
    checkSecondOrder(kName);

  Row<double> inv(CinvApSolver.data(), CinvApSolver.size());
  for (long c = first; c <= last; ++c) inv[c] = 1.0 / q.ap[c];
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  auto copyBack = [&] {
    for (long c = first; c <= last; ++c) f.set(c, work.get(c));
  };

  if (multiNeighbourGrid()) {
    // Exactly two Jacobi steps, whatever niter is.
    const MultiSides m = currentSides();
    for (int step = 0; step < 2; ++step) {
      for (long c = first; c <= last; ++c)
        work.set(c, (second ? multiSum<true, true>(q, m, c, f) : multiSum<false, true>(q, m, c, f)) * inv[c]);
      copyBack();
    }
  } else if (second) {
    for (int it = 0; it < niter; ++it) {
      for (long c = first; c <= last; ++c) work.set(c, pointSum<true, true>(q, c, f, f, f) * inv[c]);
      copyBack();
      for (long c = last; c >= first; --c) work.set(c, pointSum<true, true>(q, c, f, f, f) * inv[c]);
      copyBack();
    }
  } else {
    for (int it = 0; it < niter; ++it) {
      for (long c = first; c <= last; ++c) f.set(c, pointSum<false, true>(q, c, f, f, f) * inv[c]);
      for (long c = last; c >= first; --c) f.set(c, pointSum<false, true>(q, c, f, f, f) * inv[c]);
    }
  }
}

}  // namespace

void solveLinearSystem(int first, int last, int niter) {
  if (first > last) return;
  checkRange(kName, first, last);
  const System q = currentSystem();
  const bool second = secondOrderStencil(Equation);
  const int method = FSets.SolverMethod;
  const bool parallel = (method >= 27 && method <= 33) && !(method == 28 && second);
  if (!parallel) {
    serialFallback(q, first, last, niter);
    return;
  }
  if (second) checkSecondOrder(kName);

  switch (method) {
    case 27:
    case 29:
      Cf_work[0] = 0;
      syncWorkOutside(q, first, last, second, true);
      if (method == 27) {
        if (second)
          jacobiOneRegion<true, true>(q, first, last, niter);
        else
          jacobiOneRegion<false, true>(q, first, last, niter);
      } else {
        if (second)
          jacobiTwoRegions<true, true>(q, first, last, niter);
        else
          jacobiTwoRegions<false, true>(q, first, last, niter);
      }
      return;
    case 28:
      gaussSeidelChunks(q, first, last, niter);
      return;
    default:  // 30 to 33
      if (second)
        columnMethod<true>(q, first, last, niter);
      else
        columnMethod<false>(q, first, last, niter);
      return;
  }
}

}  // namespace quelm
