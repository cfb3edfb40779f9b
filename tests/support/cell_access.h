// A cell's surfaces, neighbours and corner points by side or corner number,
// for tests that walk a grid's topology.
#pragma once

#include "model/arrays.h"

namespace quelm::test {

// Side numbers 1..6 in the order s, e, n, w, b, t.
inline int surfaceOn(int c, int side) {
  const int s[7] = {0, Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
  return s[side];
}

inline int neighbourOn(int c, int side) {
  const int s[7] = {0, Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccellb[c], Ccellt[c]};
  return s[side];
}

// Corner numbers 1..8: 1-4 at the bottom, 5-8 above them.
inline int cornerPoint(int c, int corner) {
  const Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return (*a[corner])[c];
}

}  // namespace quelm::test
