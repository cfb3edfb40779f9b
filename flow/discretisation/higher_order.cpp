// Deferred correction of the convection: the coefficients keep upwind
// convection, and the source takes the difference that a limited
// higher-order face value makes, from the current values of the variable.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/log.h"
#include "flow/discretisation/discretisation.h"
#include "flow/discretisation/sources.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

double higherOrderLimiter(int scheme, double r) {
  switch (scheme) {
    case kLimiterQuick:
      return 0.75 * r + 0.25;
    case kLimiterThirdOrderUpwind:  // upwind-biased, not limited
      return (1.3333 * r + 0.666667) * 0.5;
    case kLimiterSmart:
      return std::max(0.0, std::min({0.75 * r + 0.25, 2 * r, 4.0}));
    case kLimiterHQuick:
      return 2 * (std::fabs(r) + r) / (r + 3);
    case kLimiterVanLeer:
      return (std::fabs(r) + r) / (r + 1);
    case kLimiterSuperbee:
      return std::max({0.0, std::min(2 * r, 1.0), std::min(r, 2.0)});
    case kLimiterMinmod:
      return std::max(0.0, std::min(r, 1.0));
    case kLimiterSecondOrderUpwind:
      return 1;
    default:  // 18, first-order upwind
      return 0;
  }
}

namespace {

// The transported variable of the current equation, or null.
Vec1<double>* transported() {
  switch (Equation) {
    case 1:
      return &U;
    case 2:
      return &V;
    case 3:
      return &W;
    case 5:
      return &Ck;
    case 6:
      return &Ceps;
    default:
      return nullptr;
  }
}

// K 6 values from 18 up have no limiter: no correction is added to the
// scheme of K 6 0.
bool limiterOf(int scheme) {
  if (scheme >= kLimitedSchemeFirst && scheme <= kLimiterSecondOrderUpwind) return true;
  if (scheme > kLimiterFirstOrderUpwind) {
    static bool reported[EquationTableSize] = {false};
    if (!reported[Equation]) {
      reported[Equation] = true;
      logWrite("K 6 value %d of equation %d has no limiter: its convection keeps the scheme of K 6 0, as with 18\n",
               scheme, Equation);
    }
  }
  return false;
}

}  // namespace

void addHigherOrderCorrection(int first, int last) {
  Vec1<double>* variable = transported();
  if (!variable || !variable->allocated()) return;
  const int scheme = SchemeFlag[Equation];
  if (!limiterOf(scheme)) return;
  const Vec1<double>& phi = *variable;
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    if (p == 0 || q == 0) continue;
    const double f = Fflux[s];
    int up, far, down;
    if (f > 0 && Fcell1far[s] >= 1) up = p, far = Fcell1far[s], down = q;
    else if (f < 0 && Fcell2far[s] >= 1) up = q, far = Fcell2far[s], down = p;
    else continue;  // no flux, or no far-upstream cell: upwind stays
    const double upstream = phi[up] - phi[far];
    const double r = (phi[down] - phi[up]) / (upstream + 1e-30);
    const double c = upstream * f * 0.5 * higherOrderLimiter(scheme, r);
    Csource[p] -= c;
    Csource[q] += c;
  }
}

}  // namespace quelm
