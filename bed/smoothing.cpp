// Bed smoothing of the bed-change step (F 144). Options 1 and 3 even out
// the two end points of every grid-line segment that two wet columns
// share, at a rate set by the bed forms of the two columns; option 5
// spreads the step's bed change over the neighbouring columns before it is
// applied; option 6 moves material down the bed slope of each column.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bed/bed.h"
#include "bed/corrections.h"
#include "common/log.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The option-1 time scale is at least this many time steps, so one call
// evens out at most 1/20 of a difference times the coefficient.
constexpr double ShortestMigrationSteps = 20;
// A column whose change (m) is this small or smaller is not spread.
constexpr double NoChange = 1e-12;
// Option 5 hands this share of a column's change, times the coefficient, to
// each of its neighbours.
constexpr double NeighbourShare = 0.125;

double& bedLevel(int i, int j) { return GridZ[i][j][1]; }

// How far grid point (i, j) lies above its non-erodible level (m, 0 at or
// below it).
double roomAbove(int i, int j) { return std::fmax(bedLevel(i, j) - Grid2D[grid2d::nonErodibleLevel][i][j], 0.0); }

// Moves a bed point and records the move in its accumulated movement.
void moveBedPoint(int i, int j, double dz) {
  bedLevel(i, j) += dz;
  Grid2D[grid2d::bedMovement][i][j] += dz;
}

// Area around grid point (i, j): the horizontal areas of the bottom cells of
// the (up to) four wet columns that share it.
double pointArea(int i, int j) {
  double area = 0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int c = columnFirstCell(i + di, j + dj);
      if (c > 0) area += Careaz[c];
    }
  return area;
}

double horizontalSpeed(int c) { return std::hypot(U[c], V[c]); }

// Concentration of size s (0: all sizes) in cell c; none where the run
// keeps no concentrations.
double concentration(int s, int c) { return conc.rows() > static_cast<std::size_t>(s) ? conc[s][c] : 0; }

// Option 1: the bed-form migration time of column (i, j); option 3: the
// share of a difference its bed forms level out in one step.
double columnRate(int option, int i, int j, int c) {
  const int b = Cbed[c];
  const double depth = columnDepth(i, j), formHeight = b > 0 ? Bformheight[b] : 0;
  if (option == kBedSmoothBedForms)
    return bedFormMigrationTime(formHeight, depth, concentration(0, c), Ckdist[c], horizontalSpeed(c), FSets.SolidFraction);
  // The bed face's area: the share is an empirical rate of the bed forms on
  // that face, not a level from a volume.
  return bedFormLevellingShare(concentration(0, c), Ckdist[c], horizontalSpeed(c), TimeStep, formHeight, depth,
                               Fareas[Csurfb[c]], FSets.SolidFraction);
}

// The two wet columns (i1, j1) and (i2, j2) share the segment from P to Q;
// the two points move towards each other by the amount the option gives,
// shared by their areas so that A_P Z(P) + A_Q Z(Q) keeps its value.
void smoothSegment(int option, int i1, int j1, int i2, int j2, int pi, int pj, int qi, int qj) {
  const int c1 = columnFirstCell(i1, j1), c2 = columnFirstCell(i2, j2);
  if (c1 <= 0 || c2 <= 0) return;
  const double areaP = pointArea(pi, pj), areaQ = pointArea(qi, qj);
  if (areaP + areaQ <= 0) return;
  const double r = areaP / (areaP + areaQ);
  const double d = bedLevel(pi, pj) - bedLevel(qi, qj);
  const double rate1 = columnRate(option, i1, j1, c1), rate2 = columnRate(option, i2, j2, c2);
  double share = 0;
  if (option == kBedSmoothBedForms) {
    const double time = std::fmax(0.5 * (rate1 + rate2), ShortestMigrationSteps * TimeStep);
    if (time > 0) share = FSets.BedSmoothCoef * TimeStep / time;
  } else {
    share = (rate1 + rate2) * FSets.BedSmoothCoef * 0.5;
  }
  // A step levels a segment at most to equal levels, never past them (a
  // larger share turns the difference over and grows it from step to step),
  // and the lower end goes no lower than its non-erodible level.
  share = std::clamp(share, 0.0, 1.0);
  double moveP = -d * share * (1 - r), moveQ = d * share * r;
  const double room = moveP < 0 ? roomAbove(pi, pj) : roomAbove(qi, qj);
  const double down = std::fabs(moveP < 0 ? moveP : moveQ);
  if (down > room) {
    const double cut = room > 0 ? room / down : 0;
    moveP *= cut, moveQ *= cut;
  }
  moveBedPoint(pi, pj, moveP);
  moveBedPoint(qi, qj, moveQ);
}

// Options 1 and 3: first the segments between columns side by side in i,
// then those between columns side by side in j.
void smoothSegments(int option) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!correctsBed(b)) continue;
    for (int k = b.iFirst; k <= b.iLast - 1; ++k)
      for (int l = b.jFirst; l <= b.jLast; ++l) smoothSegment(option, k, l, k + 1, l, k, l, k, l - 1);
    for (int k = b.iFirst; k <= b.iLast; ++k)
      for (int l = b.jFirst; l <= b.jLast - 1; ++l) smoothSegment(option, k, l, k, l + 1, k, l, k - 1, l);
  }
}

// Bed cell of column (i, j), 0 for a column without cells.
int columnBedCell(int i, int j) {
  const int c = columnFirstCell(i, j);
  return c > 0 ? Cbed[c] : 0;
}

// A column whose bed moves with the step: one with a bed cell and a bottom
// cell (0 for none).
int movingBedCell(int i, int j) {
  const int b = columnBedCell(i, j);
  return b > 0 && Bcellt[b] > 0 ? b : 0;
}

// Option 5 on column (i, j): the column hands the share coefficient / 8 of
// its change to each neighbour in i and j whose bed moves, as a volume, and
// keeps the rest, so the step's bed change keeps its volume.
void spreadColumnChange(int i, int j) {
  const int b = movingBedCell(i, j);
  if (b <= 0 || std::fabs(Bedmove[b]) <= NoChange) return;
  const double gift = FSets.BedSmoothCoef * NeighbourShare * Bedmove[b] * Barea[b];
  for (const int n : {movingBedCell(i + 1, j), movingBedCell(i - 1, j), movingBedCell(i, j + 1),
                      movingBedCell(i, j - 1)}) {
    if (n <= 0 || !(Barea[n] > 0)) continue;
    Bedmove[n] += gift / Barea[n];
    Bedmove[b] -= gift / Barea[b];
  }
}

// Option 5: a forward and a backward pass over each block; a column hands
// on what earlier columns of the pass already handed to it.
void spreadBedChange() {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!correctsBed(b)) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) spreadColumnChange(i, j);
    for (int i = b.iLast; i >= b.iFirst; --i)
      for (int j = b.jLast; j >= b.jFirst; --j) spreadColumnChange(i, j);
  }
}

double activeLayer(int b) { return BSedDistrib.size0() > 1 ? BSedDistrib[1][0][b] : 0; }

// Option 6 on column (i, j): the corners on the side the bed falls to rise
// and those on the side it rises to sink, each by the cosine of its
// direction from the cell centre with the fall.
void transferDownSlope(int i, int j, int c) {
  const int b = Cbed[c];
  if (b <= 0) return;
  const int face = Csurfb[c];
  double sizeConc[MaxSizes + 1] = {};
  for (int s = 1; s <= GSets.NoSizes && s <= MaxSizes; ++s) sizeConc[s] = concentration(s, c);
  const double k = bedLayerK(c);
  const SlopeTransfer t{.shear = k > 0 ? 300 * k : 0,
                        .sinSlope = std::sqrt(std::fmax(0.0, 1 - FvecZ[face] * FvecZ[face])),
                        .carriedLength = 2 * Ckdist[c] * horizontalSpeed(c) * TimeStep / FSets.SolidFraction,
                        .activeThickness = activeLayer(b)};
  const double q =
      slopeTransferThickness(t, std::min(GSets.NoSizes, MaxSizes), sizeConc, SSets.SedDiameter, FSets.ShieldsCritical, FSets.SedDensity);
  const Fall fall = bedFall(face);
  const int ci[4] = {i, i, i - 1, i - 1}, cj[4] = {j, j - 1, j - 1, j};
  double w[4], area[4], room[4];
  for (int k = 0; k < 4; ++k) {
    w[k] = computeCosAngle2D(fall.x, fall.y, GridX[ci[k]][cj[k]] - Cxcenter[c], GridY[ci[k]][cj[k]] - Cycenter[c]);
    area[k] = pointArea(ci[k], cj[k]);
    room[k] = roomAbove(ci[k], cj[k]);
  }
  const double scale = downSlopeMoveScale(w, area, room, q);
  for (int k = 0; k < 4; ++k) moveBedPoint(ci[k], cj[k], w[k] * scale);
}

}  // namespace

double downSlopeMoveScale(double w[4], const double area[4], const double room[4], double q) {
  // The material the corners towards the rise give is what those towards
  // the fall take: the weights lose their area-weighted mean.
  double sum = 0, total = 0;
  for (int k = 0; k < 4; ++k) sum += w[k] * area[k], total += area[k];
  if (!(total > 0)) return 0;
  for (int k = 0; k < 4; ++k) w[k] -= sum / total;
  // No corner goes below its non-erodible level.
  double scale = std::fmax(q, 0.0);
  for (int k = 0; k < 4; ++k)
    if (w[k] < 0) scale = std::fmin(scale, room[k] / -w[k]);
  return scale;
}

double bedFormMigrationTime(double formHeight, double depth, double conc, double halfHeight, double speed,
                            double solidFraction) {
  const double length = 7.3 * depth;
  return formHeight * length * 0.5 / (2 * conc * halfHeight * solidFraction * speed + 1e-10);
}

double bedFormLevellingShare(double conc, double halfHeight, double speed, double timeStep, double formHeight,
                             double depth, double bedArea, double solidFraction) {
  return conc * 4 * halfHeight * speed * timeStep * formHeight / (depth * 7.3 * bedArea * solidFraction + 1e-20);
}

double slopeTransferThickness(const SlopeTransfer& t, int noSizes, const double* conc, const double* diameters,
                              double shieldsCritical, double sedDensity) {
  double sum = 0;
  for (int s = 1; s <= noSizes; ++s) {
    const double ratio = t.shear / (diameters[s] * std::fabs(shieldsCritical) * (sedDensity - 1) * 9810);
    sum += conc[s] * 0.6 / std::sqrt(ratio) * t.sinSlope;
  }
  const double q = sum * t.carriedLength;
  // No shear on a sloping bed gives no number: the active layer moves.
  if (!std::isfinite(q)) return t.activeThickness;
  return std::fmin(q, t.activeThickness);
}

void smoothBedLevels() {
  // A coefficient beyond the bound is no error, but the user should know
  // that it does not act in full: said once a run.
  static bool told = false;
  if (FSets.BedSmoothOption == kBedSmoothBedForms && FSets.BedSmoothCoef > ShortestMigrationSteps && !told) {
    told = true;
    logWrite("F 144 1 coefficient %g: a segment whose bed forms migrate within %g time steps is levelled to equal "
             "levels in one step, not further\n",
             FSets.BedSmoothCoef, FSets.BedSmoothCoef);
  }
  switch (FSets.BedSmoothOption) {
    case kBedSmoothBedForms:
    case kBedSmoothBedFormShare: smoothSegments(FSets.BedSmoothOption); break;
    case kBedSmoothSpreadChange: spreadBedChange(); break;
    case kBedSmoothDownSlope:
      forEachCorrectedColumn([](const Block&, int i, int j, int c) { transferDownSlope(i, j, c); });
      break;
    default: break;
  }
}

}  // namespace quelm
