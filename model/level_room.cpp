#include "model/level_room.h"

#include <algorithm>
#include <cmath>

namespace quelm {

int multigridLevelBound(int extent) { return static_cast<int>(std::log(std::max(extent, 0) + 2.0)) + 3; }

long coarseCellBound(long columns, int widestI, int widestJ, int blocks, int levels) {
  if (levels < 2 || columns <= 0) return 0;
  const double a = std::max(widestI, 1), c = std::max(widestJ, 1), b = std::max(blocks, 1);
  long level = columns, total = columns;
  for (int L = 3; L <= levels; ++L) {
    // A block of a_k x c_k columns gives ceil(a_k/s) ceil(c_k/s) groups;
    // summed over the blocks that is at most (sum a_k c_k + (s-1)(sum a_k +
    // sum c_k) + blocks (s-1)^2) / s^2, and exactly the product for one.
    const double s = std::ldexp(1.0, L - 2);
    // Once a group spans the widest block, each block gives one.
    const double groups = s >= std::max(a, c) ? b
                          : blocks <= 1       ? std::ceil(a / s) * std::ceil(c / s)
                                              : (static_cast<double>(columns) + b * ((s - 1) * (a + c) + (s - 1) * (s - 1))) / (s * s);
    level = std::min(level, static_cast<long>(std::ceil(groups)));
    total += level;
  }
  return total;
}

}  // namespace quelm
