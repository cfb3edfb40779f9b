// Bank failure by seepage (F 266). A wet column beside a dry or missing
// one fails when the pull of its weight down the slope, or with groundwater
// the seepage out of the bank and the weight, exceeds its resistance by more
// than a share of its weight; its four bed corners then move towards their
// mean level.
#include <algorithm>
#include <cmath>

#include "bed/bed.h"
#include "bed/corrections.h"
#include "flow/variants/variants.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Share of the column's bed area times its height difference that slides.
constexpr double MovingShare = 0.4;
// Share of the moving volume that a failing column moves even without
// resistance.
constexpr double LeastMove = 0.02;
constexpr double WaterWeight = 1000 * 9.81;  // N/m3

bool isBankColumn(int i, int j) {
  return columnFirstCell(i, j + 1) <= 0 || columnFirstCell(i, j - 1) <= 0 || columnFirstCell(i + 1, j) <= 0 ||
         columnFirstCell(i - 1, j) <= 0;
}

// Groundwater level beside the column across the side to the neighbour cell
// x; a missing neighbour counts with the column's own level.
double groundwaterBeside(int x, int b) {
  const int nb = x > 0 ? Cbed[x] : 0;
  return Bwlinit[nb > 0 ? nb : b];
}

// Corner k of column (i, j), in the order of the bottom cell's points 1..4:
// (i-1, j-1), (i, j-1), (i, j), (i-1, j).
constexpr int CornerI[4] = {-1, 0, 0, -1};
constexpr int CornerJ[4] = {-1, -1, 0, 0};

void failBank(const Block& blk, int i, int j, int c, const SeepageRule& rule) {
  const int b = Cbed[c];
  if (b <= 0) return;
  double z[4];
  for (int k = 0; k < 4; ++k) z[k] = GridZ[i + CornerI[k]][j + CornerJ[k]][1];
  BankColumn column{.sx = (z[1] - z[0] + z[2] - z[3]) / 2,
                    .sy = (z[2] + z[3] - z[0] - z[1]) / 2,
                    .area = Barea[b],
                    .normalZ = FvecZ[Csurfb[c]]};
  if (groundwaterOn()) {
    column.groundwater = true;
    column.gx = (groundwaterBeside(Ccellw[c], b) - groundwaterBeside(Ccelle[c], b)) / 2;
    column.gy = (groundwaterBeside(Ccelln[c], b) - groundwaterBeside(Ccells[c], b)) / 2;
    column.halfI = Cidist[c];
    column.halfJ = Cjdist[c];
  }
  const double dz = seepageFailureMove(column, rule);
  if (dz <= 0) return;
  double weight[4], level[4], floor[4], area[4], volume = 0;
  levellingWeights(z, weight);
  for (int k = 0; k < 4; ++k) {
    const int pi = i + CornerI[k], pj = j + CornerJ[k];
    // A sinking corner stops at the non-erodible level (or where it is, if
    // it already lies below it).
    floor[k] = std::fmin(z[k], Grid2D[grid2d::nonErodibleLevel][pi][pj]);
    level[k] = z[k] + weight[k] * dz;
    if (level[k] < z[k]) level[k] = std::fmax(level[k], floor[k]);
    area[k] = pointPlanArea(blk, pi, pj);
    volume += (level[k] - z[k]) * area[k];
  }
  // The levelling keeps the bed volume: the corners carry the areas around
  // them (half a column's at a wall), not equal shares.
  shiftKeepingFloor(level, floor, area, 4, -volume);
  for (int k = 0; k < 4; ++k) {
    const int pi = i + CornerI[k], pj = j + CornerJ[k];
    GridZ[pi][pj][1] = level[k];
    Grid2D[grid2d::bedMovement][pi][pj] += level[k] - z[k];
  }
}

}  // namespace

double seepageFailureMove(const BankColumn& k, const SeepageRule& rule) {
  if (k.area <= 0) return 0;
  const double volume = MovingShare * k.area * std::hypot(k.sx, k.sy);
  const double weight = rule.solidFraction * rule.sedDensity * 9810 * volume;
  double drive = 0;
  if (!k.groundwater) {
    // The weight times the slope of the bed face.
    const double cosine = std::fmin(std::fabs(k.normalZ), 1.0);
    drive = std::tan(std::acos(cosine)) * weight;
  } else {
    // Seepage pressure over the bank face plus the weight down the slope,
    // in each direction the weight of the body as high as its difference
    // in that direction.
    const double body = rule.sedDensity * MovingShare * k.area * WaterWeight;
    const double dx = 2 * k.gx * k.sx * k.halfJ * WaterWeight + body * k.sx * k.sx / (2 * k.halfI + 1e-20);
    const double dy = 2 * k.gy * k.sy * k.halfI * WaterWeight + body * k.sy * k.sy / (2 * k.halfJ + 1e-20);
    drive = std::hypot(dx, dy);
  }
  const double resistance = rule.resistance * k.area;
  if (!(drive - resistance > rule.factor * weight)) return 0;
  const double held = std::fmax(resistance, rule.factor * weight) + 1e-30;
  return volume * (resistance / held + LeastMove) / k.area;
}

void levellingWeights(const double z[4], double weight[4]) {
  const double mean = 0.25 * (z[0] + z[1] + z[2] + z[3]);
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += std::fabs(weight[k] = mean - z[k]);
  for (int k = 0; k < 4; ++k) weight[k] /= sum + 1e-20;
}

void applySeepageBedFailure() {
  // The groundwater levels are recomputed for any F 266 above 0; only
  // F 266 = 1 computes the failure.
  if (groundwaterOn()) computeGroundwater();
  if (FSets.SeepageFailureFlag != kSeepageFailureLevels) return;
  const SeepageRule rule{.factor = FSets.SeepageFailureFactor,
                         .resistance = FSets.SeepageResistance,
                         .solidFraction = FSets.SolidFraction,
                         .sedDensity = FSets.SedDensity};
  forEachCorrectedColumn([&rule](const Block& b, int i, int j, int c) {
    if (isBankColumn(i, j)) failBank(b, i, j, c, rule);
  });
}

}  // namespace quelm
