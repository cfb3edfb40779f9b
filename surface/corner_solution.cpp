// The column solution of a level equation carried to the grid corners,
// whose levels make the water surface of the next grid: the plain mean of
// the columns around a corner, or the mean weighted towards the columns
// whose flow points at the corner; and the report of columns whose
// equation or solution looks wrong.
#include <cmath>
#include <vector>

#include "common/log.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/corner_levels.h"
#include "surface/corners.h"
#include "surface/level_change.h"

namespace quelm {

namespace {

// Weight of a column whose flow does not point at the corner.
constexpr double kUpwindWeightFloor = 1e-10;

// F 36 = 9 solves levels, not level changes.
bool solvesLevels() { return SurfaceMethodChoice.method == SurfaceMethod::Conveyance; }

// The columns of corner (i, j) with the missing ones taken from the links of
// the others; a corner with no stored column gets none.
CornerColumns solutionColumns(int i, int j) {
  CornerColumns k = storedColumns(i, j);
  if (k.stored > 0) fillOnce(k);
  return k;
}

double& levelAt(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
double& previousLevelAt(int i, int j) { return GridZ[i][j][GSets.NoGridK + 1]; }

// How much column cell c counts at corner (i, j): how far its (bottom-cell)
// flow points from its centre to the corner.
double upwindWeight(int c, int i, int j) {
  if (c <= 0) return 0;
  const double along = (GridX[i][j] - Cxcenter[c]) * U[c] + (GridY[i][j] - Cycenter[c]) * V[c];
  return along > 0 ? along + kUpwindWeightFloor : kUpwindWeightFloor;
}

// Strange: no centre coefficient, a negative neighbour coefficient, or a
// solution far outside any level change.
bool strangeEquation(int c) {
  const double limit = -1e-10;
  return Cap[c] < 1e-5 || Cae[c] < limit || Caw[c] < limit || Cas[c] < limit || Can[c] < limit || Cf[c] > 1000 ||
         Cf[c] < -1000;
}

// Grid line i of block b is filtered when every column of the block on
// either side of it holds water (a dry column has no level to keep) and no
// column beside its two end corners does (the filter moves the end corners,
// which such a column would share).
bool zigzagFilterLine(const Block& b, int i) {
  for (int side : {i, i + 1}) {
    if (columnFirstCell(side, b.jFirst - 1) > 0 || columnFirstCell(side, b.jLast + 1) > 0) return false;
    if (side < b.iFirst || side > b.iLast) continue;
    for (int j = b.jFirst; j <= b.jLast; ++j)
      if (columnFirstCell(side, j) <= 0) return false;
  }
  return true;
}

// `recordChange`: the filter's move is added to the corner's change of the
// update (Grid2D surfaceChange), as applySurfaceSolution keeps it.
void dampLine(const Block& b, int i, bool recordChange) {
  std::vector<double> z;
  for (int j = b.jFirst - 1; j <= b.jLast; ++j) z.push_back(levelAt(i, j));
  dampCornerZigzag(z);
  for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
    const double moved = z[j - b.jFirst + 1] - levelAt(i, j);
    if (recordChange) Grid2D[grid2d::surfaceChange][i][j] += moved;
    setCornerLevel(i, j, z[j - b.jFirst + 1]);
  }
}

}  // namespace

void applySurfaceSolution() {
  Cf[0] = 0;
  const bool levels = solvesLevels();
  forEachSurfaceCorner([&](const Block&, int i, int j) {
    const CornerColumns k = solutionColumns(i, j);
    if (k.stored <= 0 || k.count() == 0) return;
    const double mean = (Cf[k.a] + Cf[k.b] + Cf[k.c] + Cf[k.d]) / k.count();
    double& level = levelAt(i, j);
    level = levels ? mean : level + GSets.SurfaceRefRelax * mean;
    Grid2D[grid2d::surfaceChange][i][j] = level - previousLevelAt(i, j);
    previousLevelAt(i, j) = level;
  });
}

void applySurfaceSolutionUpwind() {
  Cf[0] = 0;
  forEachSurfaceCorner([&](const Block&, int i, int j) {
    const CornerColumns k = solutionColumns(i, j);
    if (k.stored <= 0 || k.count() == 0) return;
    double weighted = 0, weights = 0;
    for (int c : {k.a, k.b, k.c, k.d}) {
      const double w = upwindWeight(c, i, j);
      weighted += Cf[c] * w;
      weights += w;
    }
    double& level = levelAt(i, j);
    level += GSets.SurfaceRefRelax * weighted / (weights + 1e-20);
    previousLevelAt(i, j) = level;
  });
}

void dampCornerZigzag(std::vector<double>& z) {
  const std::size_t n = z.size();
  if (n < 3) return;
  std::vector<double> gradient(n, 0.0);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const double second = z[k - 1] - 2 * z[k] + z[k + 1];
    gradient[k - 1] += second;
    gradient[k] -= 2 * second;
    gradient[k + 1] += second;
  }
  // 16 is the largest eigenvalue of the roughness gradient (that of the
  // odd-even zigzag), so no component grows and the zigzag itself goes.
  for (std::size_t k = 0; k < n; ++k) z[k] -= gradient[k] / 16;
}

void dampSurfaceZigzagAcross(bool recordChange) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    if (!blockCornersInGrid(b)) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      if (zigzagFilterLine(b, i) && !cornerOfEarlierBlock(surfaceLevelBlock, bn, i, b.jFirst - 1)) dampLine(b, i, recordChange);
  }
}

void reportStrangeSurfaceValues() {
  for (int c = 0; c <= NoCells; ++c) {
    if (Ccellb[c] != 0 || !strangeEquation(c) || std::fabs(Cf[c]) <= 1e-10) continue;
    const int bed = Cbed.allocated() ? Cbed[c] : 0;
    logWrite("Warning, strange values in surface algorithm, F 36 %d, cell %d\n"
             "Cap, Cae, Caw, Cas, Can, Cf, Csource = %lf %lf %lf %lf %lf %lf %lf\n"
             "Froude no.: %lf\n",
             SurfaceMethodChoice.code, c, Cap[c], Cae[c], Caw[c], Cas[c], Can[c], Cf[c], Csource[c], Bfroude[bed]);
  }
}

}  // namespace quelm
