// Internals shared by the handlers of the F data sets 1 to 159.
#pragma once

#include "control/reader.h"

namespace quelm::control::fsets {

// Range tests: within, atLeast and atMost of control/reader.h.

// Refuses F <key>: "Error for F <key> in control", with a line end from
// F 134 on, exit 1.
[[noreturn]] void refuseF(int key);

inline void requireF(int key, bool ok) {
  if (!ok) refuseF(key);
}


bool handleF1to49(int key);     // fsets_1_159.cpp
bool handleF50to109(int key);   // fsets_50_109.cpp
bool handleF110to159(int key);  // fsets_110_159.cpp

}  // namespace quelm::control::fsets
