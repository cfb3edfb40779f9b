// The point counts of the grid lines of a grid that was read with its cells
// (a grid file written by a run), taken from its points, so that building
// the grid again from the run's levels keeps the counts the run had.
#include <algorithm>
#include <vector>

#include "grid/column_walk.h"
#include "grid/generator/generator.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/generator_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

// The number of levels in `levels`, those closer than `tolerance` to the
// next lower one counted with it.
int distinctLevelCount(std::vector<double> levels, double tolerance) {
  std::sort(levels.begin(), levels.end());
  int count = 0;
  for (std::size_t n = 0; n < levels.size(); ++n)
    if (n == 0 || levels[n] - levels[n - 1] > tolerance) ++count;
  return count;
}

// Point levels closer than this are one level of a line: the generator
// spreads a line's points over its depth, and puts the surplus corners of
// a column on a level of the line exactly.
constexpr double kSameLevel = 1e-9;

// The corner line of column (i, j) nearest to point p.
int nearestCorner(int p, const int (&li)[4], const int (&lj)[4]) {
  int best = 0;
  double bestDistance = 0;
  for (int n = 0; n < 4; ++n) {
    const double dx = Px[p] - GridX[li[n]][lj[n]], dy = Py[p] - GridY[li[n]][lj[n]];
    const double d = dx * dx + dy * dy;
    if (n == 0 || d < bestDistance) best = n, bestDistance = d;
  }
  return best;
}

}  // namespace

void takeLineCountsOfGrid() {
  if (!GridNoPoints.allocated()) return;
  for (int i = 0; i < static_cast<int>(GridNoPoints.rows()); ++i)
    for (int j = 0; j < static_cast<int>(GridNoPoints.cols()); ++j) GridNoPoints[i][j] = 0;
  const Vec1<int>* corners[8] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType != 0 || k.skipFlag != 0) continue;
    if (k.iFirst < 1 || k.jFirst < 1 || k.iLast < k.iFirst || k.jLast < k.jFirst ||
        k.iLast >= static_cast<int>(GridNoPoints.rows()) || k.jLast >= static_cast<int>(GridNoPoints.cols()))
      continue;
    // The levels of every line of the block, row i holding lines (i, jFirst - 1 ..).
    const int width = k.jLast - k.jFirst + 2;
    std::vector<std::vector<double>> levels(static_cast<std::size_t>((k.iLast - k.iFirst + 2) * width));
    auto at = [&](int i, int j) -> std::vector<double>& {
      return levels[static_cast<std::size_t>((i - k.iFirst + 1) * width + (j - k.jFirst + 1))];
    };
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        const int li[4] = {i - 1, i, i, i - 1}, lj[4] = {j - 1, j - 1, j, j};
        forEachColumnCell(i, j, [&](int c) {
          for (const Vec1<int>* corner : corners) {
            const int p = (*corner)[c];
            if (p < 1 || p > NoPoints) continue;
            const int n = nearestCorner(p, li, lj);
            at(li[n], lj[n]).push_back(Pz[p]);
          }
        });
      }
    }
    // A corner of a column that stands below the line's bed or above its
    // water (a stepped column's wall) is no point of the line.
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
        std::vector<double>& line = at(i, j);
        const double bed = GridZ[i][j][1] - kSameLevel, water = GridZ[i][j][GSets.NoGridK] + kSameLevel;
        line.erase(std::remove_if(line.begin(), line.end(), [&](double z) { return z < bed || z > water; }),
                   line.end());
        if (!line.empty()) GridNoPoints[i][j] = distinctLevelCount(line, kSameLevel);
      }
  }
}

}  // namespace quelm
