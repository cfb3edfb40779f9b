// The k the epsilon equation of an outer iteration is assembled from.
#pragma once

#include <algorithm>

namespace quelm {

// How far the k of the epsilon equation may stand from the k just solved:
// within this factor on either side.
inline constexpr double kEpsilonKBound = 2.0;

// The k of cell c that the epsilon equation takes, all of it (eddy
// viscosity, production, the ratio epsilon / k of sink and production, wall
// laws): the k its iteration started with (kStart), held within
// kEpsilonKBound of the k the k equation just solved (kSolved).
// With kSolved beside the old epsilon, k and epsilon could flip from one
// iteration to the next: where k fell, epsilon / k rose, epsilon fell the
// more, and the next k equation raised k back. With kStart for the ratio
// alone, the production (eddy viscosity of kSolved times epsilon / kStart)
// went as kSolved^2 / kStart and every change of k was amplified in
// epsilon: a channel needed half again as many iterations. Taken whole from
// kStart the equation is consistent and damps the flip; the bound keeps
// epsilon following k where k moves by large factors (a start far from the
// flow), where a whole lag lets k run ahead of its dissipation.
// At convergence kStart = kSolved and the bound does nothing.
inline double epsilonEquationK(double kStart, double kSolved) {
  return std::clamp(kStart, kSolved / kEpsilonKBound, kSolved * kEpsilonKBound);
}

}  // namespace quelm
