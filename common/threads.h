// Cutting a cell or surface range into thread parts, and shared sums.
#pragma once

#include <atomic>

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

// Adds v to a value shared by several threads.
inline void atomicAdd(double& target, double v) {
  std::atomic_ref<double> ref(target);
  double old = ref.load(std::memory_order_relaxed);
  while (!ref.compare_exchange_weak(old, old + v, std::memory_order_relaxed)) {
  }
}

}  // namespace quelm
