// Scoped mode switches: a process-wide value changed for one call and put
// back on every path out of the scope, early returns included.
#pragma once

#include <utility>

namespace quelm {

// Sets `target` to `value` for the life of the guard, then restores what it
// held before.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& target, T value) : target_(target), kept_(std::move(target)) { target_ = std::move(value); }
  ~ScopedValue() { target_ = std::move(kept_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& target_;
  T kept_;
};

// Exchanges two values (arrays, views) for the life of the guard, and back
// again at its end; with `active` false it does nothing.
template <class T>
class ScopedSwap {
 public:
  ScopedSwap(T& a, T& b, bool active = true) : a_(a), b_(b), active_(active) {
    if (active_) std::swap(a_, b_);
  }
  ~ScopedSwap() {
    if (active_) std::swap(a_, b_);
  }
  ScopedSwap(const ScopedSwap&) = delete;
  ScopedSwap& operator=(const ScopedSwap&) = delete;

 private:
  T& a_;
  T& b_;
  bool active_;
};

}  // namespace quelm
