// Cutting a cell or surface range into thread parts, and shared sums.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <vector>

namespace quelm {

// Part `part` (0-based) of `parts` equal parts of first..last (inclusive);
// the last part ends at `last`. An empty part has lo > hi.
inline void threadPart(int first, int last, int part, int parts, int& lo, int& hi) {
  if (parts < 1) parts = 1;
  const int n = last - first + 1;
  const int size = n > 0 ? n / parts : 0;
  lo = first + part * size;
  hi = (part == parts - 1) ? last : lo + size - 1;
}

// Runs body(lo, hi) on NoThreads parts of first..last side by side, each
// part on its own thread (one part when `parts` is below 2).
template <class Body>
void forThreadParts(int first, int last, int parts, Body body) {
  if (parts < 1) parts = 1;
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    threadPart(first, last, part, parts, lo, hi);
    if (lo <= hi) body(lo, hi);
  }
}

// Two passes in one region, for passes of which neither reads what the
// other writes: each of the `parts` threads runs first(lo, hi) on its part
// of range a and then second(lo, hi) on its part of range b, so the threads
// are woken once for both.
template <class First, class Second>
void forTwoRangesInThreadParts(int aFirst, int aLast, First first, int bFirst, int bLast, Second second, int parts) {
  if (parts < 1) parts = 1;
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    threadPart(aFirst, aLast, part, parts, lo, hi);
    if (lo <= hi) first(lo, hi);
    threadPart(bFirst, bLast, part, parts, lo, hi);
    if (lo <= hi) second(lo, hi);
  }
}

// Runs body(lo, hi) on `parts` parts of first..last, side by side as
// forThreadParts, or one after another on the calling thread when `threads`
// is false (for loops so cheap that waking the threads would cost more than
// the loop), and returns the sum of the values the parts return (R starts
// value-initialised and has +=). The parts' values are added in part order,
// so the sum depends neither on which thread ends first nor on `threads`,
// and one part gives the serial sum exactly.
template <class R, class Body>
R sumThreadParts(int first, int last, int parts, Body body, bool threads = true) {
  if (parts < 1) parts = 1;
  std::vector<R> sums(parts);
#pragma omp parallel for schedule(static) if (threads)
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    threadPart(first, last, part, parts, lo, hi);
    if (lo <= hi) sums[part] = body(lo, hi);
  }
  R total{};
  for (const R& s : sums) total += s;
  return total;
}

// Sets data[0..n) to T{} in `parts` parts side by side. A large array fresh
// from the allocator takes its memory pages at the first write, one fault a
// page: the parts take them at the same time, and each thread's part is in
// its own cache. An array of less than 64 KiB is cleared on this thread,
// quicker than waking the others.
template <class T>
void clearInThreadParts(T* data, std::size_t n, int parts) {
  if (n == 0) return;
  if (parts < 2 || n * sizeof(T) < 65536 || n > static_cast<std::size_t>(INT_MAX)) {
    std::fill(data, data + n, T{});
    return;
  }
  forThreadParts(0, static_cast<int>(n - 1), parts, [data](int lo, int hi) { std::fill(data + lo, data + hi + 1, T{}); });
}

// Adds v to a value shared by several threads.
inline void atomicAdd(double& target, double v) {
  std::atomic_ref<double> ref(target);
  double old = ref.load(std::memory_order_relaxed);
  while (!ref.compare_exchange_weak(old, old + v, std::memory_order_relaxed)) {
  }
}

}  // namespace quelm
