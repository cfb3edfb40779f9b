// Bed levels at the open edges of outflow columns (F 222). Option 1 keeps
// the open side of an outflow column at the boundary from rising with the
// deposition of the step: each end point comes down by at most what the
// step's column moves raised it, never below where it stood when the step
// began nor below its non-erodible level. It used to be set to the water
// surface minus the column's mean depth, a level that takes a surveyed
// bed's relief off the outlet and can lie under the non-erodible level.
// Options 2 and 3 hold the open side, or the whole outflow column, at the
// initial bed level. Every change is booked in BedOutflowDefect (sand taken
// away positive) by the area around the point, so the grid's bed keeps its
// balance with the books; a step in which the rule moves more bed than the
// step's bed change moved is said in the log.
//
// An outflow column is one whose bed cell the sediment loop gave an outflow
// flux (Boutflow), or whose cells lie behind a surface of an outflow
// discharge group: the loop marks Boutflow only where it books the outflow
// at the bed (F 37 1), and the option must act in every mode.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bed/bed.h"
#include "bed/corrections.h"
#include "common/log.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// A bed cell carries a boundary flux (kg/s) beyond this; outflow is negative.
constexpr double NoFlux = 1e-10;

bool onBlockEdge(const Block& blk, int i, int j) {
  return i == blk.iFirst || i == blk.iLast || j == blk.jFirst || j == blk.jLast;
}

// A side of column (i, j) and its two end points.
struct Side {
  int i1, j1, i2, j2;
};
Side eastSide(int i, int j) { return {i, j, i, j - 1}; }
Side westSide(int i, int j) { return {i - 1, j, i - 1, j - 1}; }
Side southSide(int i, int j) { return {i - 1, j - 1, i, j - 1}; }
Side northSide(int i, int j) { return {i, j, i - 1, j}; }

// Bed cells of the outflow columns.
std::vector<char> OutflowBed;

// Per bed cell, the sides of its column through which an outflow group's
// faces pass (bits kEast, kWest, kSouth, kNorth): the outlet line. A bank
// side of an outlet column is no part of it.
enum SideBit : unsigned char { kEast = 1, kWest = 2, kSouth = 4, kNorth = 8 };
std::vector<unsigned char> OutletSides;

unsigned char sideOfCell(int c, int s) {
  if (Csurfe[c] == s) return kEast;
  if (Csurfw[c] == s) return kWest;
  if (Csurfs[c] == s) return kSouth;
  if (Csurfn[c] == s) return kNorth;
  return 0;
}

// Bed levels of every grid point when the step began and after its column
// moves, row by row (NoGridJ + 2 to a row); empty until a step records them.
std::vector<double> StepStartLevel, MovedLevel;

std::size_t levelIndex(int i, int j) { return static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j; }
std::size_t levelCount() { return static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2); }

void recordLevels(std::vector<double>& levels) {
  levels.assign(levelCount(), 0.0);
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) levels[levelIndex(i, j)] = GridZ[i][j][1];
}

// A recorded level of point (i, j), or its present level where none was
// recorded (the rule then has no rise to take back).
double recorded(const std::vector<double>& levels, int i, int j) {
  return levels.size() == levelCount() ? levels[levelIndex(i, j)] : GridZ[i][j][1];
}

// Bed volume (m3) the rule moved in this call, for the warning.
double EdgeMovedVolume = 0;
bool EdgeWarned = false;

void markOutflowColumns() {
  OutflowBed.assign(static_cast<std::size_t>(NoBedCells) + 1, 0);
  OutletSides.assign(static_cast<std::size_t>(NoBedCells) + 1, 0);
  for (int b = 1; b <= NoBedCells; ++b) OutflowBed[b] = Boutflow[b] < -NoFlux;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind == 1 || group.surfaceCount <= 0) continue;
    const int n = std::min<int>(group.surfaceCount, static_cast<int>(group.surfaceList.size()));
    for (int k = 0; k < n; ++k) {
      const int s = group.surfaceList[k];
      if (!isSurface(s)) continue;
      const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
      if (!isCell(c)) continue;
      const int b = Cbed[c];
      if (b <= 0 || b > NoBedCells) continue;
      OutflowBed[b] = 1;
      OutletSides[b] |= sideOfCell(c, s);
    }
  }
}

bool outflowColumn(int b) { return b > 0 && b < static_cast<int>(OutflowBed.size()) && OutflowBed[b]; }

// Sets the bed level of point (i, j) of block blk and books what the change
// takes away: a point moved by dz changes the bed by dz times a quarter of
// the area of the block's columns around it.
void setPoint(const Block& blk, int i, int j, double level) {
  double& z = GridZ[i][j][1];
  const double dz = level - z;
  if (dz == 0) return;
  const double volume = pointPlanArea(blk, i, j) * dz * 0.25;
  BedOutflowDefect -= volume * 1000 * FSets.SedDensity * FSets.SolidFraction;
  EdgeMovedVolume += std::fabs(volume);
  Grid2D[grid2d::bedMovement][i][j] += dz;
  z = level;
}

void lowerPoint(const Block& blk, int i, int j) {
  const double level = outflowEdgeLevel(GridZ[i][j][1], recorded(StepStartLevel, i, j), recorded(MovedLevel, i, j),
                                        Grid2D[grid2d::nonErodibleLevel][i][j]);
  if (level < GridZ[i][j][1]) setPoint(blk, i, j, level);
}

// The sides of column (i, j) that the outflow group's faces pass, in bits.
std::vector<Side> outletSides(int i, int j, int b) {
  const unsigned char bits = b > 0 && b < static_cast<int>(OutletSides.size()) ? OutletSides[b] : 0;
  std::vector<Side> sides;
  if (bits & kEast) sides.push_back(eastSide(i, j));
  if (bits & kWest) sides.push_back(westSide(i, j));
  if (bits & kSouth) sides.push_back(southSide(i, j));
  if (bits & kNorth) sides.push_back(northSide(i, j));
  return sides;
}

// Option 1: the outlet sides of the column, known from the outflow group's
// faces (a bank corner of the outlet included, a bank side left); for a
// column only the sediment's outflow marks, the one side without a
// neighbour cell when the other three have one.
void lowerOpenSide(const Block& blk, int i, int j, int c, int b) {
  if (!outflowColumn(b)) return;
  if (const std::vector<Side> sides = outletSides(i, j, b); !sides.empty()) {
    for (const Side& side : sides) lowerPoint(blk, side.i1, side.j1), lowerPoint(blk, side.i2, side.j2);
    return;
  }
  if (!onBlockEdge(blk, i, j)) return;
  const bool e = isCell(Ccelle[c]), w = isCell(Ccellw[c]), s = isCell(Ccells[c]), n = isCell(Ccelln[c]);
  if (e + w + s + n != 3) return;
  const Side side = !e ? eastSide(i, j) : !w ? westSide(i, j) : !s ? southSide(i, j) : northSide(i, j);
  lowerPoint(blk, side.i1, side.j1);
  lowerPoint(blk, side.i2, side.j2);
}

void resetPoint(const Block& blk, int i, int j) { setPoint(blk, i, j, Grid2D[grid2d::initialBedLevel][i][j]); }
void resetSide(const Block& blk, const Side& s) { resetPoint(blk, s.i1, s.j1), resetPoint(blk, s.i2, s.j2); }

// Option 2: the outlet sides of the column, as option 1 finds them; for a
// column only the sediment's outflow marks, a side on the block's edge that
// faces out of the wet area. An inflow column keeps its bed: the option holds the
// outlet, not the inlet.
void resetOpenSide(const Block& blk, int i, int j, int c, int b) {
  if (!outflowColumn(b)) return;
  if (const std::vector<Side> sides = outletSides(i, j, b); !sides.empty()) {
    for (const Side& side : sides) resetSide(blk, side);
    return;
  }
  if (i == blk.iLast && !isCell(Ccelle[c]) && isCell(Ccellw[c])) resetSide(blk, eastSide(i, j));
  if (i == blk.iFirst && !isCell(Ccellw[c]) && isCell(Ccelle[c])) resetSide(blk, westSide(i, j));
  if (j == blk.jFirst && !isCell(Ccells[c]) && isCell(Ccelln[c])) resetSide(blk, southSide(i, j));
  if (j == blk.jLast && !isCell(Ccelln[c]) && isCell(Ccells[c])) resetSide(blk, northSide(i, j));
}

// Option 3: every corner of an outflow column.
void resetOutflowColumn(const Block& blk, int i, int j, int b) {
  if (!outflowColumn(b)) return;
  resetSide(blk, eastSide(i, j));
  resetSide(blk, westSide(i, j));
}

// Bed volume (m3) the step's bed change moved: every column's change over
// its area.
double stepBedChangeVolume() {
  double v = 0;
  for (int b = 1; b <= NoBedCells; ++b)
    if (Bcellt[b] > 0) v += std::fabs(Bedmove[b]) * Barea[b];
  return v;
}

// The rule is there to hold the outlet, not to move sand: once a run, the
// log says when it moved more bed in a step than the step's bed change.
void warnEdgeBeyondTransport(int option) {
  const double transport = stepBedChangeVolume();
  if (EdgeWarned || EdgeMovedVolume <= transport || EdgeMovedVolume <= 1e-6) return;
  EdgeWarned = true;
  logWrite("Warning: the outflow-edge bed (F 222 %d) moved %lg m3 of bed in step %d, more than the %lg m3 the step's "
           "bed change moved: the books take it as the bed outflow move defect. F 222 1 takes back only the rise of "
           "the step at the outlet; 2 and 3 reset the outlet to its initial bed\n",
           option, EdgeMovedVolume, Iter, transport);
}

}  // namespace

double outflowEdgeLevel(double level, double stepStart, double afterMoves, double floor) {
  const double rise = std::min(afterMoves - stepStart, level - stepStart);
  const double lowered = std::min(rise, level - floor);
  return lowered > 0 ? level - lowered : level;
}

void recordBedLevelsAtStepStart() {
  recordLevels(StepStartLevel);
  MovedLevel.clear();
}

void recordBedLevelsAfterMoves() { recordLevels(MovedLevel); }

void adjustOutflowBedLevel() {
  const int option = FSets.EdgeBedOption;
  if (option == kEdgeBedOff) return;
  markOutflowColumns();
  EdgeMovedVolume = 0;
  forEachCorrectedColumn([option](const Block& blk, int i, int j, int c) {
    const int b = Cbed[c];
    if (b <= 0) return;
    switch (option) {
      case kEdgeBedLowerOpenSide: lowerOpenSide(blk, i, j, c, b); break;
      case kEdgeBedResetOpenSide: resetOpenSide(blk, i, j, c, b); break;
      case kEdgeBedResetOutflow: resetOutflowColumn(blk, i, j, b); break;
      default: break;
    }
  });
  warnEdgeBeyondTransport(option);
}

}  // namespace quelm
