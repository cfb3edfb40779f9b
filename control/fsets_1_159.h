// Internals shared by the handlers of the F data sets 1 to 159.
#pragma once

#include <type_traits>

namespace quelm::control::fsets {

// Refuses F <key>: "Error for F <key> in control", with a line end from
// F 134 on, exit 1.
[[noreturn]] void refuseF(int key);

inline void requireF(int key, bool ok) {
  if (!ok) refuseF(key);
}

// Range tests written so that a value that is not a number fails them: a
// "nan" read by %lf is outside every range.
template <class T>
bool within(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
  return v >= lo && v <= hi;
}
template <class T>
bool atLeast(T v, std::type_identity_t<T> lo) {
  return v >= lo;
}
template <class T>
bool atMost(T v, std::type_identity_t<T> hi) {
  return v <= hi;
}

bool handleF1to49(int key);     // fsets_1_159.cpp
bool handleF50to109(int key);   // fsets_50_109.cpp
bool handleF110to159(int key);  // fsets_110_159.cpp

}  // namespace quelm::control::fsets
