// The wetting front of F 229: the corners at the edge of the wet area moved
// towards the water of the wet column beside them, so that water flowing
// towards a dry column can wet it at the next grid regeneration.
#include <algorithm>
#include <cmath>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "surface/level_change.h"

namespace quelm {

namespace {

enum WettingFront {
  kRaiseAlongFlow = 1,     // dry-side corners raised along the flow, less the friction loss
  kLiftChannelColumn = 2,  // corners of a nearly dry channel column lifted to the dry depth
};

// Cosine beyond which the flow counts as heading for a side.
constexpr double kTowardsSide = 0.5;
// Froude number above which a nearly dry column counts as flowing.
constexpr double kFlowingFroude = 0.1;
// What a lifted column stands above the dry depth.
constexpr double kLiftMargin = 1e-5;

double& levelAt(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }

void setLevel(int i, int j, double level) {
  GridZ[i][j][GSets.NoGridK] = level;
  GridZ[i][j][GSets.NoGridK + 1] = level;
}

bool hasCells(int i, int j) { return columnFirstCell(i, j) > 0; }

// Depth of the column of cell c: twice the half heights of its cells.
double columnDepth(int c) {
  return 2 * columnHalfDepth(bottomCellOf(c));
}

// Calls visit(i, j) for the inner columns with cells of the level blocks:
// the outermost columns of a block are left out.
template <class Visit>
void forEachInnerColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst + 1; i <= b.iLast - 1; ++i)
      for (int j = b.jFirst + 1; j <= b.jLast - 1; ++j)
        if (hasCells(i, j)) visit(i, j);
  }
}

// One side of a column: the neighbour column across it, the surface of the
// top cell on it, whether the flow heads out of it with a positive or a
// negative cosine, and its two corners.
struct FrontSide {
  int di, dj;
  const Vec1<int>* surface;
  int sign;
  bool alongI;  // half length Cidist, else Cjdist
  int corner1[2], corner2[2];
};

void raiseAlongFlow(int i, int j) {
  const int c = columnTopCell(i, j);
  if (c <= 0) return;
  const double speed = std::sqrt(U[c] * U[c] + V[c] * V[c]);
  const double inv = 1 / (speed + 1e-20);
  const double columnLevel = Czcenter[c] + Ckdist[c];
  const FrontSide sides[] = {
      {-1, 0, &Csurfw, -1, true, {i - 1, j}, {i - 1, j - 1}},
      {0, -1, &Csurfs, -1, false, {i, j - 1}, {i - 1, j - 1}},
      {1, 0, &Csurfe, 1, true, {i, j}, {i, j - 1}},
      {0, 1, &Csurfn, 1, false, {i, j}, {i - 1, j}},
  };
  for (const FrontSide& side : sides) {
    if (hasCells(i + side.di, j + side.dj)) continue;
    const int f = (*side.surface)[c];
    const double cosine = (FvecX[f] * U[c] + FvecY[f] * V[c]) * inv;
    if (side.sign * cosine <= kTowardsSide) continue;
    const double L = side.alongI ? Cidist[c] : Cjdist[c];
    const double loss = frictionHeadLoss(L, speed, columnDepth(c), WSets.StricklerCoef);
    for (const int* corner : {side.corner1, side.corner2}) {
      const int ci = corner[0], cj = corner[1];
      setLevel(ci, cj, levelAt(ci, cj) + wettingFrontLift(columnLevel, loss, levelAt(ci, cj), cosine, TimeStep, speed, L));
    }
  }
}

// The deepest of the four corners of column (i, j).
double deepestCorner(int i, int j) {
  double deepest = -1e30;
  for (int ci = i - 1; ci <= i; ++ci)
    for (int cj = j - 1; cj <= j; ++cj) deepest = std::max(deepest, levelAt(ci, cj) - GridZ[ci][cj][1]);
  return deepest;
}

// How far the flow of cell c follows the normals of its two opposite
// surfaces s1 and s2.
double flowAlong(int c, int s1, int s2) {
  return (U[c] * (FvecX[s1] + FvecX[s2]) + V[c] * (FvecY[s1] + FvecY[s2])) / std::sqrt(U[c] * U[c] + V[c] * V[c] + 1e-20);
}

// Lifts the four corners of column (i, j) so that the deepest stands just
// above the dry depth, when the column is still nearly dry.
void liftCorners(int i, int j) {
  const double deepest = deepestCorner(i, j);
  if (!(deepest < DryDepth)) return;
  const double lift = DryDepth - deepest + kLiftMargin;
  for (int ci = i - 1; ci <= i; ++ci)
    for (int cj = j - 1; cj <= j; ++cj) setLevel(ci, cj, levelAt(ci, cj) + lift);
}

// A nearly dry column with flow, between dry columns on two opposite sides,
// lifted when its flow runs along the channel they leave. Both directions
// may pass; the second then reads the depths after the first lift.
void liftChannelColumn(int i, int j) {
  const int c = columnFirstCell(i, j);
  const int bed = Cbed.allocated() ? Cbed[c] : 0;
  if (c <= 0 || bed <= 0 || !(Bfroude[bed] > kFlowingFroude)) return;
  if (!(deepestCorner(i, j) < DryDepth)) return;
  if (!hasCells(i, j + 1) && !hasCells(i, j - 1) && flowAlong(c, Csurfs[c], Csurfn[c]) > kTowardsSide)
    liftCorners(i, j);
  if (!hasCells(i + 1, j) && !hasCells(i - 1, j) && flowAlong(c, Csurfw[c], Csurfe[c]) > kTowardsSide)
    liftCorners(i, j);
}

}  // namespace

double frictionHeadLoss(double L, double speed, double D, double M) {
  const double conveyance = M / (speed + 1e-20) * std::pow(D, 0.666667) + 1e-20;
  return L / (conveyance * conveyance);
}

double wettingFrontLift(double columnLevel, double loss, double level, double cosine, double timeStep, double speed,
                        double L) {
  const double gap = std::max(0.0, columnLevel - loss - level);
  const double reached = L > 0 ? std::min(1.0, timeStep * speed / L) : 1.0;
  return gap * std::fabs(cosine) * reached;
}

void advanceWettingFront() {
  switch (FSets.WettingFrontOption) {
    case kRaiseAlongFlow: forEachInnerColumn(raiseAlongFlow); break;
    case kLiftChannelColumn: forEachInnerColumn(liftChannelColumn); break;
    default: break;
  }
}

}  // namespace quelm
