// Smoothing of the water levels of the grid corners after a surface update
// (F 154): one relaxed Laplacian sweep in place, each corner moved towards
// the mean of its neighbours by the weight, the block's edge lines along
// the edge only, its four corner points never.
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "surface/corner_levels.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

double smoothedLevel(double w, double z, double north, double west, double south, double east) {
  return w * 0.25 * (north + west + south + east) + (1 - w) * z;
}

double smoothedEdgeLevel(double w, double z, double a, double b) { return w * 0.5 * (a + b) + (1 - w) * z; }

namespace {

// What the options smooth: only corners whose columns all have cells, and
// which edge lines of the block.
struct SmoothingRule {
  bool wetOnly;
  bool southNorthEdges;
  bool westEastEdges;
};

enum SmoothingOptions { SmoothAll = 1, SmoothAllAndSides = 2, SmoothWet = 3, SmoothWetAndEdges = 4 };

bool smoothingRuleOf(int option, SmoothingRule& rule) {
  switch (option) {
    case SmoothAll: rule = {false, true, false}; return true;
    case SmoothAllAndSides: rule = {false, true, true}; return true;
    case SmoothWet: rule = {true, false, false}; return true;
    case SmoothWetAndEdges: rule = {true, true, true}; return true;
    default: return false;  // option 5 acts in the level equation of F 36 = 7
  }
}

bool hasCells(int i, int j) { return columnFirstCell(i, j) > 0; }

// The sweep starts from the current levels, so levels that the outlet fix
// or the nested-block copy have just set are smoothed, not replaced by the
// previous levels; each smoothed corner's previous level follows it.
void setSmoothed(int i, int j, double z) { setCornerLevel(i, j, z); }

void smoothInner(int i, int j, double w) {
  setSmoothed(i, j, smoothedLevel(w, cornerLevel(i, j), cornerLevel(i, j + 1), cornerLevel(i - 1, j),
                                   cornerLevel(i, j - 1), cornerLevel(i + 1, j)));
}

void smoothAlongI(int i, int j, double w) {
  setSmoothed(i, j, smoothedEdgeLevel(w, cornerLevel(i, j), cornerLevel(i + 1, j), cornerLevel(i - 1, j)));
}

void smoothAlongJ(int i, int j, double w) {
  setSmoothed(i, j, smoothedEdgeLevel(w, cornerLevel(i, j), cornerLevel(i, j + 1), cornerLevel(i, j - 1)));
}

void smoothBlock(const Block& b, const SmoothingRule& rule, double w) {
  const bool wet = rule.wetOnly;
  for (int i = b.iFirst; i <= b.iLast - 1; ++i) {
    for (int j = b.jFirst; j <= b.jLast - 1; ++j)
      if (!wet || (hasCells(i, j) && hasCells(i + 1, j) && hasCells(i, j + 1) && hasCells(i + 1, j + 1)))
        smoothInner(i, j, w);
    if (!rule.southNorthEdges) continue;
    if (!wet || (hasCells(i, b.jFirst) && hasCells(i + 1, b.jFirst))) smoothAlongI(i, b.jFirst - 1, w);
    if (!wet || (hasCells(i, b.jLast) && hasCells(i + 1, b.jLast))) smoothAlongI(i, b.jLast, w);
  }
  if (!rule.westEastEdges) return;
  for (int j = b.jFirst; j <= b.jLast - 1; ++j)
    if (!wet || (hasCells(b.iFirst, j) && hasCells(b.iFirst, j + 1))) smoothAlongJ(b.iFirst - 1, j, w);
  for (int j = b.jFirst; j <= b.jLast - 1; ++j)
    if (!wet || (hasCells(b.iLast, j) && hasCells(b.iLast, j + 1))) smoothAlongJ(b.iLast, j, w);
}

}  // namespace

void smoothSurfaceLevels() {
  SmoothingRule rule;
  if (!smoothingRuleOf(FSets.SurfaceSmoothingOption, rule)) return;
  for (int bn = 1; bn <= NoBlocks; ++bn)
    if (surfaceLevelBlock(bn) && blockCornersInGrid(Blocks[bn])) smoothBlock(Blocks[bn], rule, FSets.SurfaceSmoothingWeight);
}

}  // namespace quelm
