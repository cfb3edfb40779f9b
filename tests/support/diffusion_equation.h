// A diffusion equation on the cells of a test grid, for the solver tests.
#pragma once

#include <vector>

#include "model/arrays.h"

namespace quelm::test {

// Conductances gi, gj, gk between neighbours in i, j and k; a side without a
// neighbour is a wall half a cell away held at 0 (2 g into Cap), the top and
// bottom ones only with `verticalWalls`. Csource makes `exact` the solution.
inline void setDiffusionEquation(const std::vector<double>& exact, double gi, double gj, double gk,
                                 bool verticalWalls = true) {
  for (int c = 1; c <= NoCells; ++c) {
    struct Term {
      Vec1<double>* a;
      int nb;
      double g;
      bool wall;
    };
    const Term terms[6] = {{&Cae, Ccelle[c], gi, true},          {&Caw, Ccellw[c], gi, true},
                           {&Can, Ccelln[c], gj, true},          {&Cas, Ccells[c], gj, true},
                           {&Cat, Ccellt[c], gk, verticalWalls}, {&Cab, Ccellb[c], gk, verticalWalls}};
    double ap = 0, rhs = 0;
    for (const Term& t : terms) {
      (*t.a)[c] = t.nb > 0 ? t.g : 0.0;
      ap += t.nb > 0 ? t.g : (t.wall ? 2 * t.g : 0.0);
      if (t.nb > 0) rhs -= t.g * exact[t.nb];
    }
    Cap[c] = ap;
    Csource[c] = ap * exact[c] + rhs;
  }
}

}  // namespace quelm::test
