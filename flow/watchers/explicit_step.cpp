// The gravity-wave time-step limit of the explicit surface methods, over
// the columns of the grid as it stands.
#include "flow/watchers/explicit_step.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

bool explicitSurfaceMethod(int code) { return code >= 11 && code <= 17; }

double explicitStepShare(int code, double relaxation) {
  return code == 11 || code == 13 ? std::fabs(relaxation) : 1.0;
}

double gravityWaveStepLimit(double depth, double cellSize, double share) {
  const double speed = std::sqrt(kGravity * std::max(depth, 0.0));
  if (!(speed > 0) || !(cellSize > 0) || !(share > 0)) return 1e300;
  // The level moves by share x dt of the flow's divergence and the flow by
  // dt of the level's slope, one after the other: a wave of k across the
  // column stays bounded while share (c dt k)^2 <= 4, so the share enters
  // under a square root.
  return cellSize / (std::sqrt(share) * speed);
}

double topCellRuleStepLimit(double topCellHeight, double depth) {
  const double speed = std::sqrt(kGravity * std::max(depth, 0.0));
  if (!(speed > 0) || !(topCellHeight > 0)) return 1e300;
  return kTopCellRuleCrossings * topCellHeight / speed;
}

namespace {

double distance(int i1, int j1, int i2, int j2) {
  return std::hypot(GridX[i1][j1] - GridX[i2][j2], GridY[i1][j1] - GridY[i2][j2]);
}

double cornerDepth(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// The top-cell rule of F 36 = 11 in the column from cell `first`: a column
// of one cell has no cell below its top, still water is not limited by it.
void addTopCellRule(ExplicitStepLimit& l, int first) {
  int cells = 0, top = 0;
  forEachCellFrom(first, Ccellt, [&](int c) { ++cells, top = c; });
  if (cells < 2) return;
  const double height = 2 * Ckdist[top];
  const double limit = topCellRuleStepLimit(height, l.depth);
  l.flowingLimit = limit;
  if (!(std::hypot(U[top], V[top]) >= kTopCellRuleStillSpeed)) return;
  l.cells = cells, l.topCellHeight = height;
  if (limit < l.limit) l.limit = limit, l.topCellRule = true;
}

}  // namespace

ExplicitStepLimit smallestExplicitStepLimit(int code, double relaxation) {
  ExplicitStepLimit worst;
  if (!GridZ.allocated()) return worst;
  const double share = explicitStepShare(code, relaxation);
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.skipFlag != 0 || b.blockType != 0) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        if (columnFirstCell(i, j) <= 0) continue;
        // The column's mean length along each grid direction; the wave
        // crosses the shorter first.
        const double alongI = 0.5 * (distance(i - 1, j - 1, i, j - 1) + distance(i - 1, j, i, j));
        const double alongJ = 0.5 * (distance(i - 1, j - 1, i - 1, j) + distance(i, j - 1, i, j));
        const double size = std::min(alongI, alongJ);
        const double depth =
            0.25 * (cornerDepth(i, j) + cornerDepth(i - 1, j) + cornerDepth(i, j - 1) + cornerDepth(i - 1, j - 1));
        const double surface = gravityWaveStepLimit(depth, size, share);
        ExplicitStepLimit here{surface, depth, size, std::sqrt(kGravity * std::max(depth, 0.0)), bn, i, j};
        here.surfaceLimit = surface;
        if (code == 11) addTopCellRule(here, columnFirstCell(i, j));
        const double flowing = std::min(worst.flowingLimit, here.flowingLimit);
        if (here.limit < worst.limit) worst = here;
        worst.flowingLimit = flowing;
      }
  }
  return worst;
}

}  // namespace quelm
