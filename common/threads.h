// Cutting a cell or surface range into thread parts, and shared sums.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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

// Cuts of a range into thread parts whose sizes follow the parts' speed.
// At equal parts a core that runs slower than the others (other work on
// the host, a core it shares) holds up every region until its part is
// done. For passes whose result does not depend on where the range is cut
// (every item computed on its own from values the pass does not write),
// the parts may differ in size: each part's seconds are recorded, and
// rebalance() moves the cuts halfway towards sizes in proportion to the
// parts' measured speeds. Until a rebalance has set the cuts for a part
// count, that count's parts are the equal ones of threadPart.
class PartBalance {
 public:
  static constexpr int kMaxParts = 256;

  // Part `part` (0-based) of `parts` parts of first..last; the last part
  // ends at `last`. An empty part has lo > hi.
  void range(int first, int last, int part, int parts, int& lo, int& hi) const {
    if (parts != parts_) {
      threadPart(first, last, part, parts, lo, hi);
      return;
    }
    const long n = static_cast<long>(last) - first + 1;
    if (n <= 0) {
      lo = first;
      hi = first - 1;
      return;
    }
    lo = first + cutAt(part, n);
    hi = part == parts - 1 ? last : first + cutAt(part + 1, n) - 1;
  }

  // Adds the seconds that part `part` took in one pass.
  void record(int part, double seconds) {
    if (part >= 0 && part < kMaxParts) busy_[part].seconds += seconds;
  }

  // Sets the cuts of `parts` parts from the seconds recorded since the last
  // call (equal cuts for a new part count, the cuts kept when a part has
  // no seconds) and clears the records. A part keeps between a quarter and
  // four times an equal share.
  void rebalance(int parts) {
    if (parts < 2 || parts > kMaxParts) {
      parts_ = 0;
      clearRecords();
      return;
    }
    if (parts != parts_) {
      for (int p = 0; p <= parts; ++p) cut_[p] = static_cast<double>(p) / parts;
      parts_ = parts;
      clearRecords();
      return;
    }
    std::array<double, kMaxParts> share{}, speed{};
    double total = 0;
    for (int p = 0; p < parts; ++p) {
      share[p] = cut_[p + 1] - cut_[p];
      if (!(busy_[p].seconds > 0) || !(share[p] > 0)) {
        clearRecords();
        return;
      }
      speed[p] = share[p] / busy_[p].seconds;
      total += speed[p];
    }
    double sum = 0;
    for (int p = 0; p < parts; ++p) {
      sum += std::clamp(0.5 * share[p] + 0.5 * speed[p] / total, 0.25 / parts, 4.0 / parts);
      cut_[p + 1] = sum;
    }
    for (int p = 1; p < parts; ++p) cut_[p] /= sum;
    cut_[parts] = 1;
    clearRecords();
  }

 private:
  int cutAt(int part, long n) const { return static_cast<int>(cut_[part] * static_cast<double>(n) + 0.5); }
  void clearRecords() {
    for (Busy& b : busy_) b.seconds = 0;
  }

  struct alignas(64) Busy {
    double seconds = 0;
  };
  int parts_ = 0;
  std::array<double, kMaxParts + 1> cut_{};
  std::array<Busy, kMaxParts> busy_{};
};

// Seconds since `start`.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Part `part` of `parts` of first..last: the cuts of `balance` when it is
// given, else the equal parts.
inline void partOf(const PartBalance* balance, int first, int last, int part, int parts, int& lo, int& hi) {
  if (balance)
    balance->range(first, last, part, parts, lo, hi);
  else
    threadPart(first, last, part, parts, lo, hi);
}

// Runs body(lo, hi) on `parts` parts of first..last side by side, each
// part on its own thread (one part when `parts` is below 2): the equal parts
// of threadPart, or the cuts of `balance` with each part's seconds recorded
// in it when it is given.
template <class Body>
void forPartsOf(PartBalance* balance, int first, int last, int parts, Body body) {
  if (parts < 1) parts = 1;
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    const auto start = balance ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    int lo, hi;
    partOf(balance, first, last, part, parts, lo, hi);
    if (lo <= hi) body(lo, hi);
    if (balance) balance->record(part, secondsSince(start));
  }
}

// Runs body(lo, hi) on NoThreads parts of first..last side by side, each
// part on its own thread (one part when `parts` is below 2).
template <class Body>
void forThreadParts(int first, int last, int parts, Body body) {
  forPartsOf(nullptr, first, last, parts, body);
}

// forThreadParts with the cuts of `balance`; only for passes whose result
// does not depend on the cuts.
template <class Body>
void forBalancedParts(PartBalance& balance, int first, int last, int parts, Body body) {
  forPartsOf(&balance, first, last, parts, body);
}

// Two passes in one region, for passes of which neither reads what the
// other writes: each of the `parts` threads runs first(lo, hi) on its part
// of range a and then second(lo, hi) on its part of range b, so the threads
// are woken once for both. With `balance` the parts are its cuts (the same
// shares of both ranges) and each part's seconds for both passes are
// recorded in it.
template <class First, class Second>
void forTwoRangesOf(PartBalance* balance, int aFirst, int aLast, First first, int bFirst, int bLast, Second second,
                    int parts) {
  if (parts < 1) parts = 1;
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    const auto start = balance ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    int lo, hi;
    partOf(balance, aFirst, aLast, part, parts, lo, hi);
    if (lo <= hi) first(lo, hi);
    partOf(balance, bFirst, bLast, part, parts, lo, hi);
    if (lo <= hi) second(lo, hi);
    if (balance) balance->record(part, secondsSince(start));
  }
}

template <class First, class Second>
void forTwoRangesInBalancedParts(PartBalance& balance, int aFirst, int aLast, First first, int bFirst, int bLast,
                                 Second second, int parts) {
  forTwoRangesOf(&balance, aFirst, aLast, first, bFirst, bLast, second, parts);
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
