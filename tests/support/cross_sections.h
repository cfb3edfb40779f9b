// The discharges through the cross-sections of a channel along x.
#pragma once

#include <cmath>
#include <map>

#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/surface_arrays.h"

namespace quelm::test {

// Net discharge (kg/s, along +x) through every interior cross-section x =
// const, keyed by x.
inline std::map<long, double> crossSectionDischarges() {
  std::map<long, double> q;
  for (int s = 1; s <= NoSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0) continue;
    if (std::fabs(Fareax[s]) < 10 * (std::fabs(Fareay[s]) + std::fabs(Fareaz[s]))) continue;
    const double sign = Cxcenter[b] > Cxcenter[a] ? 1.0 : -1.0;
    const long key = std::lround(500.0 * (Cxcenter[a] + Cxcenter[b]));
    q[key] += sign * Fflux[s];
  }
  return q;
}

}  // namespace quelm::test
