// Groundwater levels of the groundwater block (letter G) and the flow in
// that block alone (letter D).
#pragma once

#include <string>

namespace quelm {

// What the groundwater levels fix on their first call in a process: the
// groundwater block (the last block with lowerLayerFlag 1) and the number
// of sweep pairs of a call. `started` false makes the next call a first
// call again (a new grid in the same process, as in the tests).
struct GroundwaterStart {
  bool started = false;
  int block = 0;
  int sweepPairs = 0;
};
inline GroundwaterStart Groundwater;

// Reads the start levels "i j level" of file `path` into Bwlinit of the
// columns' bed cells. A line counts only inside 0 < i < NoGridI and
// 0 < j < NoGridJ on a column with a bed cell; reading stops at the first
// line without three values or after 5 x NoCells lines. Returns the number
// of lines used, or -1 when the file cannot be opened.
int readGroundwaterLevels(const std::string& path);

// The level of a column after one Gauss-Seidel update of its storage and
// conduction equation: the neighbours' levels weighted by their
// coefficients, plus the source, over the centre coefficient.
inline double groundwaterLevel(double cap, double neighbourSum, double source) {
  return (neighbourSum + source) / cap;
}

// The level at which the water of a river column holds the groundwater
// beside it: the mean water level of its wet corners (depth above `dry`),
// since a dry corner's "level" is the ground it stands on, which would lift
// the groundwater above the river. `fallback` (the column's top) where no
// corner is wet.
inline double heldWaterLevel(const double (&level)[4], const double (&depth)[4], double dry, double fallback) {
  double sum = 0;
  int wet = 0;
  for (int k = 0; k < 4; ++k)
    if (depth[k] > dry) sum += level[k], ++wet;
  return wet > 0 ? sum / wet : fallback;
}

}  // namespace quelm
