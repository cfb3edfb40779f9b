// Internal helpers of the coefficient routines: the coefficient slot of a
// side code and the power-law factor.
#pragma once

#include <algorithm>
#include <cmath>

#include "model/arrays.h"

namespace quelm::coefficients {

// The neighbour coefficient of side code 1..6 (s, e, n, w, b, t), or null.
inline Vec1<double>* slot(int side) {
  static Vec1<double>* const slots[7] = {nullptr, &Cas, &Cae, &Can, &Caw, &Cab, &Cat};
  return side >= 1 && side <= 6 ? slots[side] : nullptr;
}

// The second-neighbour coefficient of side code 1..6, or null.
inline Vec1<double>* secondSlot(int side) {
  static Vec1<double>* const slots[7] = {nullptr, &Cass, &Caee, &Cann, &Caww, &Cabb, &Catt};
  return side >= 1 && side <= 6 ? slots[side] : nullptr;
}

// The power-law reduction of the diffusion conductance d for the mass flux
// f: (1 - 0.1 Pe)^5 with the cell Peclet number Pe = |f / d|, and 0 from
// Pe = 10 on. Taken per face and equation, so the power is written as
// products.
inline double powerLawFactor(double f, double d) {
  const double x = 1 - 0.1 * std::fabs(f / (d + 1e-20));
  if (x <= 0) return 0.0;
  const double x2 = x * x;
  return x2 * x2 * x;
}

}  // namespace quelm::coefficients
