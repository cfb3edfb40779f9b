// The flow variable that each transport equation of the flow solves.
#pragma once

#include "model/arrays.h"

namespace quelm {

// U, V, W, k and epsilon for the equations 1, 2, 3, 5 and 6; null for the
// others.
inline Vec1<double>* flowVariableOf(int equation) {
  switch (equation) {
    case 1: return &U;
    case 2: return &V;
    case 3: return &W;
    case 5: return &Ck;
    case 6: return &Ceps;
    default: return nullptr;
  }
}

}  // namespace quelm
