// Thread parts of the flow solver: the cell and surface ranges cut into
// NoThreads equal parts (the last one takes the remainder), handed to the
// threads of the process in blocks of consecutive parts.
#pragma once

#include <omp.h>

#include <algorithm>

#include "common/threads.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

// Part sizes of the current cell and surface range, set by the flow solver
// at the start of every outer iteration and read-only inside the regions.
inline int CellPartSize = 0;
inline int SurfacePartSize = 0;

// Cuts of the cell and surface ranges for the passes whose result does not
// depend on them (each cell or surface on its own), following the parts'
// speed; the point sweeps and the summed passes keep the equal parts.
inline PartBalance FlowPartBalance;

// Runs body(lo, hi) on NoThreads parts of first..last side by side, cut by
// FlowPartBalance: for a pass whose result does not depend on the cuts.
template <class Body>
void inFlowParts(int first, int last, Body body) {
  forBalancedParts(FlowPartBalance, first, last, FSets.NoThreads, body);
}

// Sets CellPartSize and SurfacePartSize from the current ranges, and the
// cuts of FlowPartBalance from the seconds its parts took since the last
// call.
void setPartSizes();

// Range of part p (1-based) of NoThreads parts of first..last with part size
// `size`: the last part ends at `last`, so it takes the remainder (and the
// whole range when size is 0).
inline void partRange(int first, int last, int size, int p, int& lo, int& hi) {
  lo = first + (p - 1) * size;
  hi = (p == FSets.NoThreads) ? last : first + p * size - 1;
}

// Runs work(lo, hi) for every part of first..last in one parallel region:
// each thread takes ceil(NoThreads / threads) consecutive parts. The values
// work returns are summed privately per thread and added once into the
// shared sum by a compare-and-swap loop; the sum is returned.
template <class Work>
double runParts(int first, int last, int size, Work work) {
  double total = 0;
  const int parts = FSets.NoThreads;
#pragma omp parallel
  {
    const int threads = omp_get_num_threads();
    const int t = omp_get_thread_num();
    const int per = (parts + threads - 1) / threads;
    double mine = 0;
    for (int p = t * per + 1; p <= std::min(parts, (t + 1) * per); ++p) {
      int lo, hi;
      partRange(first, last, size, p, lo, hi);
      if (lo <= hi) mine += work(lo, hi);
    }
    atomicAdd(total, mine);
  }
  return total;
}

template <class Work>
double runCellParts(Work work) {
  return runParts(FirstCell, LastCell, CellPartSize, work);
}

}  // namespace quelm
