// Where the current time falls in the time series of `timei`: the one lookup
// that the discharges, the wind and the reference level interpolate with.
#pragma once

#include <algorithm>

#include "model/arrays.h"
#include "model/state.h"

namespace quelm {

// The value at `time` of a series over the first n entries (n >= 2) is
// v[k] (1 - w) + v[k - 1] w. Between two entries w lies in 0..1; before the
// first time w exceeds 1 (extrapolation from the first two entries); after the
// last time w is 0 (the last value). Two entries at one time give the earlier
// one's value before that time and the later one's from it on.
struct SeriesPoint {
  int k;
  double w;
};

inline SeriesPoint seriesPointAt(int n, double time) {
  int k = 1;
  while (k < n && TimeiTime[k] <= time) ++k;
  k = std::min(k, n - 1);
  const double interval = TimeiTime[k] - TimeiTime[k - 1];
  double w = std::max(TimeiTime[k] - time, 0.0) / (interval + 1e-20);
  if (!(interval > 0)) w = TimeiTime[k] > time ? 1.0 : 0.0;
  return {k, w};
}

// Whether the series gives a first reference level: an H, I or J line with
// a level other than 0. Lines of discharges alone (N) leave the level 0 at
// every time, which is no level to hold the outlet at.
inline bool timeSeriesGivesLevel() {
  for (int n = 0; n < NoTimeiSteps; ++n)
    if (TimeiZRef[n] != 0) return true;
  return false;
}

}  // namespace quelm
