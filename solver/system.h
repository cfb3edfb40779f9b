// Internal to the equation solvers: a view of the current equation system,
// access policies for the variable arrays and the point formulas.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

#include <omp.h>

#include "common/arrays.h"
#include "model/cell_arrays.h"
#include "model/state.h"

namespace quelm::solver {

// A variable array that only the calling thread touches during a step.
struct Plain {
  double* p;
  std::size_t n;
  double get(long i) const {
    QUELM_INDEX_CHECK("solver value", i, n);
    return p[i];
  }
  void set(long i, double v) const {
    QUELM_INDEX_CHECK("solver value", i, n);
    p[i] = v;
  }
};

// A variable array whose values another thread may write at the same time:
// every value is read and written whole (relaxed atomic access).
struct Shared {
  double* p;
  std::size_t n;
  double get(long i) const {
    QUELM_INDEX_CHECK("solver value", i, n);
    return std::atomic_ref<double>(p[i]).load(std::memory_order_relaxed);
  }
  void set(long i, double v) const {
    QUELM_INDEX_CHECK("solver value", i, n);
    std::atomic_ref<double>(p[i]).store(v, std::memory_order_relaxed);
  }
};

template <class A>
A accessOf(Row<double> r) {
  return A{r.data(), r.size()};
}
template <class A>
A accessOf(Vec1<double>& v) {
  return A{v.data(), v.size()};
}

// The coefficient and neighbour arrays of the current equation, read-only
// during a solve. The second-neighbour members are empty views when those
// arrays do not exist.
struct System {
  Row<const double> ap, ae, aw, an, as, at, ab, src;
  Row<const double> aee, aww, ann, ass, att, abb;
  Row<const int> ce, cw, cn, cs, ct, cb;
};

// The view of the process-wide equation system.
System currentSystem();

// Csource plus the neighbour terms of cell c in the 7-point (second: 13-point)
// form. Lateral values come from x, the cells above from y and the cells below
// from z. Without `vertical` the top and bottom terms are left out (the
// four- and eight-point forms of the horizontal solver).
template <bool second, bool vertical, class X, class Y, class Z>
inline double pointSum(const System& q, long c, const X& x, const Y& y, const Z& z) {
  const int e = q.ce[c], w = q.cw[c], n = q.cn[c], s = q.cs[c];
  double sum = q.src[c] + q.ae[c] * x.get(e) + q.aw[c] * x.get(w) + q.an[c] * x.get(n) + q.as[c] * x.get(s);
  if constexpr (vertical) {
    const int t = q.ct[c], b = q.cb[c];
    sum += q.at[c] * y.get(t) + q.ab[c] * z.get(b);
    if constexpr (second) {
      sum += q.aee[c] * x.get(q.ce[e]) + q.aww[c] * x.get(q.cw[w]) + q.ann[c] * x.get(q.cn[n]) +
             q.ass[c] * x.get(q.cs[s]) + q.att[c] * y.get(q.ct[t]) + q.abb[c] * z.get(q.cb[b]);
    }
  } else if constexpr (second) {
    sum += q.aee[c] * x.get(q.ce[e]) + q.aww[c] * x.get(q.cw[w]) + q.ann[c] * x.get(q.cn[n]) + q.ass[c] * x.get(q.cs[s]);
  }
  return sum;
}

// One lateral side of a multi-neighbour grid.
struct Side {
  Row<const int> count;        // neighbours on the side; 0 = the single neighbour
  const Table2<int>* list;     // element 0: the first neighbour; the others follow it
  const Table2<double>* coef;  // coefficient k of neighbour (element 0) + k
  const Table2<double>* coef2; // second order: coefficient of that neighbour's neighbour
  Row<const double> a, a2;     // the single-neighbour coefficients
  Row<const int> next;         // the neighbour on this side
};

// The four lateral sides in the order east, west, south, north.
struct MultiSides {
  Side side[4];
};

MultiSides currentSides();

// Csource plus the neighbour terms of cell c on a multi-neighbour grid: with
// `vertical` the top and bottom terms first, then the sides east, west,
// south, north, each with its single term or its list terms; `second` adds
// the second-neighbour terms of the lateral sides.
template <bool second, bool vertical, class X>
inline double multiSum(const System& q, const MultiSides& m, long c, const X& x) {
  double sum = q.src[c];
  if constexpr (vertical) sum += q.at[c] * x.get(q.ct[c]) + q.ab[c] * x.get(q.cb[c]);
  for (const Side& sd : m.side) {
    const int count = sd.count[c];
    if (count == 0) {
      const int d = sd.next[c];
      sum += sd.a[c] * x.get(d);
      if constexpr (second) sum += sd.a2[c] * x.get(sd.next[d]);
    } else {
      const int d0 = (*sd.list)[c][0];
      const Row<const double> k1 = (*sd.coef)[c];
      for (int k = 0; k < count; ++k) {
        const int d = d0 + k;
        sum += k1[k] * x.get(d);
        if constexpr (second) sum += (*sd.coef2)[c][k] * x.get(sd.next[d]);
      }
    }
  }
  return sum;
}

// Items 0..m-1 of a parallel loop shared as a static schedule: with T
// threads, q = ceil(m / T) and thread t takes t q .. min(m, (t + 1) q) - 1
// (lo > hi when it has none).
inline void staticChunk(long m, int t, int threads, long& lo, long& hi) {
  const long q = (m + threads - 1) / threads;
  lo = t * q;
  hi = std::min(m, lo + q) - 1;
}

// One Jacobi step from `from` into `to` over the cells lo..hi.
template <bool second, bool vertical, class From, class To>
inline void jacobiStep(const System& q, long lo, long hi, const From& from, const To& to) {
  for (long c = lo; c <= hi; ++c) to.set(c, pointSum<second, vertical>(q, c, from, from, from) / q.ap[c]);
}

// niter cycles of two Jacobi steps (Cf into Cf_work, Cf_work into Cf) in one
// parallel region, the threads meeting at a barrier after each step.
template <bool second, bool vertical>
void jacobiOneRegion(const System& q, long first, long last, int niter) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  const long m = last - first + 1;
#pragma omp parallel
  {
    long lo, hi;
    staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
    for (int it = 0; it < niter; ++it) {
      jacobiStep<second, vertical>(q, first + lo, first + hi, f, work);
#pragma omp barrier
      jacobiStep<second, vertical>(q, first + lo, first + hi, work, f);
#pragma omp barrier
    }
  }
}

// niter cycles of two Jacobi steps, one parallel region per step.
template <bool second, bool vertical>
void jacobiTwoRegions(const System& q, long first, long last, int niter) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
  const long m = last - first + 1;
  for (int it = 0; it < niter; ++it) {
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      jacobiStep<second, vertical>(q, first + lo, first + hi, f, work);
    }
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      jacobiStep<second, vertical>(q, first + lo, first + hi, work, f);
    }
  }
}

// `cycles` cycles of a forward and a backward pass over first..last, in
// place (symmetric point Gauss-Seidel).
template <bool second, class A>
void gaussSeidelCycles(const System& q, long first, long last, int cycles, A f) {
  for (int it = 0; it < cycles; ++it) {
    for (long c = first; c <= last; ++c) f.set(c, pointSum<second, true>(q, c, f, f, f) / q.ap[c]);
    for (long c = last; c >= first; --c) f.set(c, pointSum<second, true>(q, c, f, f, f) / q.ap[c]);
  }
}

// niter cycles of a forward pass (first..last ascending) and a backward pass
// (last..first descending) in one parallel region: each pass shares its
// order among the threads as a static schedule (thread 0 takes the top chunk
// going down), and every thread calls update(c) for the cells of its chunk.
// The updates work in place: a neighbour in another chunk is read at whatever
// value it holds, so `update` must use Shared access.
template <class Update>
void inPlaceChunks(long first, long last, int niter, const Update& update) {
  const long m = last - first + 1;
#pragma omp parallel
  {
    long lo, hi;
    staticChunk(m, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
    for (int it = 0; it < niter; ++it) {
      for (long i = lo; i <= hi; ++i) update(first + i);
#pragma omp barrier
      for (long i = lo; i <= hi; ++i) update(last - i);
#pragma omp barrier
    }
  }
}

// The two half-steps of the column methods on the cells lo..hi. Upwards into
// Cf_work: laterals and the cell above from Cf, the cell below from Cf_work
// (just updated). Downwards into Cf: laterals and the cell below from
// Cf_work, the cell above from Cf (just updated).
template <bool second, class A>
inline void columnUp(const System& q, long lo, long hi, const A& f, const A& work) {
  for (long c = lo; c <= hi; ++c) work.set(c, pointSum<second, true>(q, c, f, f, work) / q.ap[c]);
}
template <bool second, class A>
inline void columnDown(const System& q, long lo, long hi, const A& f, const A& work) {
  for (long c = hi; c >= lo; --c) f.set(c, pointSum<second, true>(q, c, work, f, work) / q.ap[c]);
}

// The ends of `parts` partitions of first..last in PartitionEnd[0..parts]
// (parts at most MaxPartitions), each moved up to the top of its water column
// (or the end of the range) so that no column is split, however tall. With
// `scaledEnds` the raw end of partition w is trunc(w size), otherwise
// trunc(size) w. No end lies below the previous one.
void computePartitionEnds(int first, int last, int parts, bool scaledEnds);

// The partition methods over partitions 1..parts of PartitionEnd: one
// parallel region copies Cf into Cf_work, then each of the niter cycles runs
// up(lo, hi) on every partition in one region and down(lo, hi) in the next.
// The partitions are shared among the threads in blocks of consecutive
// partitions; with `topPartitionsFirst` the down region takes them from the
// last one. Each call writes only the cells of its partition.
template <class Up, class Down>
void partitionCycles(int parts, int niter, bool topPartitionsFirst, const Up& up, const Down& down) {
  const Plain f = accessOf<Plain>(Cf), work = accessOf<Plain>(Cf_work);
#pragma omp parallel
  {
    long lo, hi;
    staticChunk(parts, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
    for (long p = lo + 1; p <= hi + 1; ++p)
      for (long c = PartitionEnd[p - 1] + 1; c <= PartitionEnd[p]; ++c) work.set(c, f.get(c));
  }
  for (int it = 0; it < niter; ++it) {
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(parts, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      for (long p = lo + 1; p <= hi + 1; ++p) up(PartitionEnd[p - 1] + 1, PartitionEnd[p]);
    }
#pragma omp parallel
    {
      long lo, hi;
      staticChunk(parts, omp_get_thread_num(), omp_get_num_threads(), lo, hi);
      for (long i = lo; i <= hi; ++i) {
        const long p = topPartitionsFirst ? parts - i : i + 1;
        down(PartitionEnd[p - 1] + 1, PartitionEnd[p]);
      }
    }
  }
}

// Refusal of a solve that cannot be carried out: logs the message and ends
// the process with a non-zero code. Safe to reach from several threads.
[[noreturn]] void refuseSolve(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Checks before a solve over first..last (a non-empty range): the range lies
// inside the cell arrays, the variable handle covers it, the equation number
// has settings, and the arrays of the forms in use exist. `what` names the
// solver in the message.
void checkRange(const char* what, long first, long last);
void checkSecondOrder(const char* what);
void checkMultiNeighbour(const char* what, bool second);
void checkEquationNumber(const char* what);

// Sets Cf_work of every neighbour outside first..last that the stencil reads
// to the current value in Cf, so steps that read neighbours from Cf_work see
// current values there rather than those of an earlier solve. Nothing is done
// when the range covers the whole grid.
void syncWorkOutside(const System& q, long first, long last, bool second, bool vertical);

}  // namespace quelm::solver
