// Rules of the sediment inflow boundary, kept apart from the loops over the
// inflow faces so that they can be checked by hand.
#pragma once

namespace quelm {

// Interpolation in a table of increasing times t[0..n-1]: the value at
// `time` is (1 - weight) v[later] + weight v[earlier]. `later` is the first
// entry after the first whose time exceeds `time` (the last when none does);
// a time before the first entry takes entry 0, one after the last the last
// entry. A table of one entry gives that entry.
struct TimeTableWeight {
  int earlier, later;
  double weight;  // share of `earlier`, 0..1
};
TimeTableWeight timeTableWeight(const double* t, int n, double time);

// Inflow concentration of the inspace polynomial with coefficients
// b[1..10] at plan position (x, y) and depth d below the top of the
// inflow section.
double inspaceConcentration(const double* b, double x, double y, double d);

// A polynomial concentration the inflow accepts: at most 1, and at least
// -1e-7 (round-off of a fitted polynomial near zero).
bool acceptableInspaceConcentration(double c);

// Weight of a face in the logarithmic inflow profile: ln(30 height /
// roughness) for a cell centre `height` above the bed, at least 1e-7.
double logProfileWeight(double height, double roughness);

}  // namespace quelm
