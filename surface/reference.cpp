// The anchor of every surface update: the reference column on the last i
// line of block 1, its top cell, the reference level and pressure, the
// optional second reference, and their combination over the process chain
// (tag 0). After the levels have moved, the levels of the interface grid
// lines are passed to the neighbouring processes (tags 70 and 71).
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

constexpr int kReferenceTag = 0;
constexpr int kUpstreamLevelTag = 70;    // levels sent to the previous process
constexpr int kDownstreamLevelTag = 71;  // levels sent to the next process
constexpr int kMaxChainProcesses = 99;

// Outcome of the reference search of one process.
enum ReferenceStatus { ReferenceFound = 0, ReferenceDry = 1, ReferenceMissing = 2 };

bool insideGrid(int i, int j) {
  return GridZ.allocated() && i >= 0 && j >= 0 && i < static_cast<int>(GridZ.size0()) &&
         j < static_cast<int>(GridZ.size1());
}


// The cell beside a discharge-group surface: Fcell1, or Fcell2 when there is
// none.
int groupSurfaceCell(int s) { return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]; }

bool groupInRange(int g) { return g >= 1 && g < MaxDischargeGroups; }

// The value by which a column of the last line competes for the reference:
// U squared of its bottom cell (default driver), or its depth (modular).
double referenceRank(SurfaceDriver driver, int i, int j) {
  if (driver == SurfaceDriver::Modular) {
    if (!pointbed.allocated() || !insideGrid(i, j) || !Bdepth.allocated()) return 0;
    const int b = pointbed[i][j];
    return b > 0 && b < static_cast<int>(Bdepth.size()) ? Bdepth[b] : 0;
  }
  if (!insideGrid(i, j)) return 0;
  const int c = static_cast<int>(GridZ[i][j][0]);
  return isCell(c) ? U[c] * U[c] : 0;
}

// A change of the reference column that would move the surface by more
// than this (m) is not made once the surface is settling: a settled surface
// moves no level by more.
constexpr double kReferenceSwitchShift = 1e-4;
// A surface whose latest update moved no level by more than this (m) is
// settling. While it still moves further, the columns of the outflow
// section trade places as its flow develops, and the choice goes with them.
constexpr double kSettlingSurfaceChange = 1e-3;

// Whether the reference column of the previous update stays in place of
// the column `chosen` now. The pressure of the reference column's top cell
// is what every corner is measured against, so a change of column moves
// the whole surface by the relaxation times the difference of the two
// columns' pressure heads. Where two columns of the line flow about equally
// fast at the bed but stand apart in pressure, the fastest changed from
// update to update and the surface swung with it: a channel whose outflow
// section stood 1 cm higher in pressure head in the middle than at a bank
// moved 0.85 mm at every fifth update and never settled. A change between
// columns of equal pressure (the mirror columns of a symmetric channel)
// moves nothing and is made as before, and so is every change while the
// surface still moves by more than kSettlingSurfaceChange.
bool previousReferenceKept(const Block& b1, int previous, int chosen) {
  if (referenceLevelUnset() || !(LastSurfaceChange <= kSettlingSurfaceChange)) return false;
  if (previous == chosen || previous < b1.jFirst || previous > b1.jLast) return false;
  const int kept = columnTopCell(b1.iLast, previous), other = columnTopCell(b1.iLast, chosen);
  if (kept <= 0 || other <= 0) return false;
  const double shift = GSets.SurfaceRefRelax * kHeadPerPascal * std::fabs(Pres[kept] - Pres[other]);
  return shift > kReferenceSwitchShift;
}

void chooseReferenceColumn(SurfaceDriver driver) {
  const Block& b1 = Blocks[1];
  iPres = b1.iLast;
  const int previous = jPres;
  const int given = MpiRank + 1 < ProcessTableSize ? FSets.jPresMPI[MpiRank + 1] : 0;
  if (given != 0) {
    jPres = given;
  } else {
    double best = 0;
    for (int j = b1.jFirst; j <= b1.jLast; ++j) {
      const double value = referenceRank(driver, iPres, j);
      if (value > best) best = value, jPres = j;
    }
    if (previousReferenceKept(b1, previous, jPres)) jPres = previous;
  }
  // A reference point off the line (no F 91 value and no flow yet, or an
  // F 318 column outside block 1) would read a level outside the block:
  // take the line's first column.
  if (jPres < b1.jFirst - 1 || jPres > b1.jLast) {
    logWrite("Surface update: the reference column %d is not on block 1, j = %d is used\n", jPres, b1.jFirst);
    jPres = b1.jFirst;
  }
}

// Outflow group one of whose surfaces borders the reference cell; a later
// match replaces an earlier one.
void findReferenceGroup() {
  if (SurfaceRefCellGroup != -1 || GSets.SurfaceRefGroup1 <= 0) return;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.surfaceCount <= 0 || group.groupKind == 1) continue;
    for (int n = 0; n < group.surfaceCount; ++n)
      if (groupSurfaceCell(group.surfaceList[n]) == iSurfLocal) SurfaceRefCellGroup = g;
  }
}

ReferenceStatus findReferenceCells(SurfaceDriver driver) {
  ZRef2 = 0;
  chooseReferenceColumn(driver);
  iSurfLocal = columnTopCell(iPres, jPres);
  iSurfLocal2 = SurfaceRefCell2 != 0 ? columnTopCell(iPres2, jPres2) : 0;
  const bool rigidShift = SurfaceMethodChoice.method == SurfaceMethod::RigidShift;
  if (iSurfLocal == 0 && !rigidShift && SurfaceRefCellGroup == -1) return ReferenceDry;
  NoSurfaceUpdates += 1;
  SurfaceUpdateTimeOld = SurfaceUpdateTime;
  SurfaceUpdateTime = Time;
  findReferenceGroup();
  if (iSurfLocal == 0 && groupInRange(SurfaceRefCellGroup)) {
    const DischargeGroup& group = DischargeGroups[SurfaceRefCellGroup];
    if (group.surfaceCount > 0) iSurfLocal = topCellOf(groupSurfaceCell(group.surfaceList[group.surfaceCount / 2]));
  }
  if (iSurfLocal == 0 && !rigidShift) return ReferenceMissing;
  return ReferenceFound;
}

void logDryReference() {
  logWrite("Error 1 in Surface update, reference cell %d %d is dry\n", iPres, jPres);
  logWrite("This may be due to drying up of the reference cell area\n");
  logWrite("If the 2D index does not fit, the problem may be due to that\n");
  logWrite("the choise of the number of the G 6 data set was done when F 112 1\n");
  logWrite("was used in the control file\n\n");
  std::snprintf(StatusText2, sizeof StatusText2, "Error, reference cell %d %d is dry      ", iPres, jPres);
  PauseFlag = 11;
  std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d", PauseFlag);
  updateStatus();
}

// Every process learns the worst outcome of the chain, so that none is left
// waiting in the tag-0 exchange for a process that stops or skips.
void shareReferenceStatus(int& worst, int& where, ReferenceStatus own) {
  worst = own;
  where = MpiRank;
  if (NoProcesses <= 1 || mpiFinished()) return;
  int in[2] = {own, MpiRank}, out[2] = {0, 0};
  MPI_Allreduce(in, out, 1, MPI_2INT, MPI_MAXLOC, MPI_COMM_WORLD);
  worst = out[0];
  where = out[1];
}

// A missing reference ends the run; a dry one pauses a single process (the
// pause is passed and the update skipped) and ends a chain, whose other
// processes would wait for it. Returns false when the update is skipped.
bool handleReferenceStatus(ReferenceStatus own) {
  int worst = ReferenceFound, where = MpiRank;
  shareReferenceStatus(worst, where, own);
  if (own == ReferenceDry) logDryReference();
  if (own == ReferenceMissing) logWrite("Error 2 in Surface update, reference cell is dry\n");
  if (worst == ReferenceFound) return true;
  if (NoProcesses > 1) {
    if (own == ReferenceFound)
      logWrite("Surface update stopped: the reference cell of process %d is dry\n", where + 1);
    stopRun(-5);
  }
  if (own == ReferenceMissing) stopRun(-5);
  logWrite("PauseFlag = %d: a batch run does not wait, the surface update is skipped\n", PauseFlag);
  return false;
}

void setReferenceLevelAndPressure() {
  if (SurfaceMethodChoice.method == SurfaceMethod::RigidShift) {
    ZRef = GridZ[iPres][jPres][GSets.NoGridK];
  } else if (timeSeriesGivesLevel() || SurfaceRefCell2 != 0 || GSets.SurfaceRefGroup1 != 0) {
    ZRef = referenceSideLevel();
  } else if (referenceLevelUnset()) {
    // The level held from here on: the outflow section's, not the one
    // column's that flows fastest, which on a surface tilted across stands
    // off the section's mean (on the high side, where the water is deepest).
    ZRef = outflowSectionLevel().mean;
  }
  GlobPresRef = Pres[iSurfLocal];
  if (columnMeanPressure()) {
    double sum = 0;
    int count = 0;
    forEachCellFrom(iSurfLocal, Ccellb, [&](int c) { sum += Pres[c], ++count; });
    GlobPresRef = count > 0 ? sum / count : Pres[0];
  }
}

void setSecondReference() {
  if (iSurfLocal2 > 0) {
    ZRef2 = cellTopLevel(iSurfLocal2);
    PresRef2 = Pres[iSurfLocal2];
  }
  const int g = GSets.SurfaceRefGroup2;
  if (!groupInRange(g)) return;
  const DischargeGroup& group = DischargeGroups[g];
  if (group.groupKind != 1 || group.surfaceCount <= 0) return;
  double pressureSum = 0, levelSum = 0, columnLevelSum = 0;
  int tops = 0;
  for (int n = 0; n < group.surfaceCount; ++n) {
    const int c = groupSurfaceCell(group.surfaceList[n]);
    if (!isCell(c)) continue;
    pressureSum += Pres[c];
    columnLevelSum += cellTopLevel(topCellOf(c));
    if (Ccellt[c] == 0) levelSum += cellTopLevel(c), ++tops;
  }
  PresRef2 = pressureSum / group.surfaceCount;
  // A group none of whose cells reaches the surface takes the levels of
  // the top cells of its columns.
  ZRef2 = tops > 0 ? levelSum / tops : columnLevelSum / group.surfaceCount;
}

// Mean pressure of the cells of the columns (i, j), j over block 1; 0 with a
// note when the line has no wet column.
double lineMeanPressure(int i) {
  const Block& b1 = Blocks[1];
  double sum = 0;
  int count = 0;
  for (int j = b1.jFirst; j <= b1.jLast; ++j) {
    const int first = insideGrid(i, j) ? static_cast<int>(GridZ[i][j][0]) : 0;
    forEachCellFrom(first, Ccellt, [&](int c) { sum += Pres[c], ++count; });
  }
  if (count == 0) {
    logWrite("Surface update: no wet column on i = %d of block 1, its mean pressure is taken as 0\n", i);
    return 0;
  }
  return sum / count;
}

// The pressures of the first and of the last i line of block 1.
void interfacePressures(double avpres[2]) {
  const Block& b1 = Blocks[1];
  const int j1 = MpiRank + 1 < ProcessTableSize ? FSets.PresRefJ[MpiRank + 1] : 0;
  if (j1 != 0) {
    const int c = insideGrid(b1.iFirst, j1) ? static_cast<int>(GridZ[b1.iFirst][j1][0]) : 0;
    avpres[0] = Pres[isCell(c) ? c : 0];
  } else {
    avpres[0] = lineMeanPressure(b1.iFirst);
  }
  const int j2 = MpiRank + 1 < ProcessTableSize ? FSets.jPresMPI[MpiRank + 1] : 0;
  avpres[1] = j2 != 0 ? Pres[iSurfLocal] : lineMeanPressure(b1.iLast);
  if (FSets.DebugLetter == 'D') logWrite("Surface, avpres = %lf %lf\n", avpres[0], avpres[1]);
}

// Receives one pair with tag 0 from `source`; anything but two values ends
// the run.
void receivePair(double pair[2], int source) {
  const int got = chainExchange(nullptr, 0, MPI_PROC_NULL, pair, 2, source, kReferenceTag, MPI_DOUBLE);
  if (got != 2 && !mpiFinished())
    stopRun(-1, "Error in surface computation: process %d sent %d reference values, 2 expected\n", source + 1, got);
}

void sendPair(const double pair[2], int dest) {
  chainExchange(pair, 2, dest, nullptr, 0, MPI_PROC_NULL, kReferenceTag, MPI_DOUBLE);
}

}  // namespace

int columnTopCell(int i, int j) {
  if (!insideGrid(i, j)) return 0;
  return topCellOf(static_cast<int>(GridZ[i][j][0]));
}

double cellTopLevel(int c) { return Czcenter[c] + Ckdist[c]; }

bool blockEndsAtJoin() { return MpiBlock >= 1 && MpiRank < NoProcesses - 1; }

double referenceSideLevel() {
  if (iSurfLocal <= 0 || columnTopCell(iPres, jPres) != iSurfLocal || !insideGrid(iPres, jPres - 1))
    return cellTopLevel(iSurfLocal);
  return 0.5 * (GridZ[iPres][jPres - 1][GSets.NoGridK] + GridZ[iPres][jPres][GSets.NoGridK]);
}

SectionLevel outflowSectionLevel() {
  SectionLevel section;
  const Block& b1 = Blocks[1];
  const int i = b1.iLast;
  double sum = 0, length = 0;
  for (int j = b1.jFirst; j <= b1.jLast; ++j) {
    if (columnTopCell(i, j) <= 0 || !insideGrid(i, j - 1)) continue;
    const double side = std::hypot(GridX[i][j] - GridX[i][j - 1], GridY[i][j] - GridY[i][j - 1]);
    const double low = GridZ[i][j - 1][GSets.NoGridK], high = GridZ[i][j][GSets.NoGridK];
    sum += side * 0.5 * (low + high), length += side;
    section.lowest = std::min({section.lowest, low, high});
    section.highest = std::max({section.highest, low, high});
    ++section.columns;
  }
  section.mean = length > 0 ? sum / length : referenceSideLevel();
  return section;
}

double seriesLevelAt(const Vec1<double>& levels) {
  const int n = NoTimeiSteps;
  // A single row gives its level at every time.
  if (n < 2) return levels[0];
  const SeriesPoint p = seriesPointAt(n, Time);
  return levels[p.k] * (1 - p.w) + levels[p.k - 1] * p.w;
}

void interpolateReferenceLevels() {
  if (NoTimeiSteps <= 0) return;
  // Lines of discharges alone give no level: the level held stays.
  if (timeSeriesGivesLevel()) ZRef = seriesLevelAt(TimeiZRef);
  if (iSurfLocal2 > 0) ZRef2 = seriesLevelAt(TimeiZRef2);
}

void combineReferenceOverChain(SurfaceDriver driver) {
  double avpres[2];
  interfacePressures(avpres);
  const int last = NoProcesses - 1;
  double pair[2] = {GlobPresRef, ZRef};
  if (MpiRank != last) {
    sendPair(avpres, last);
  } else {
    std::vector<double> first(NoProcesses), lastLine(NoProcesses);
    first[last] = avpres[0];
    lastLine[last] = avpres[1];
    for (int m = 0; m < last; ++m) {
      double got[2];
      receivePair(got, m);
      first[m] = got[0];
      lastLine[m] = got[1];
    }
    // The jump at each interface: the last line of process c against the
    // first line of process c + 1, which lie on the same grid line.
    for (int c = last - 1; c >= 0; --c) {
      pair[0] += lastLine[c] - first[c + 1];
      sendPair(pair, c);
    }
  }
  if (NoProcesses > 1 && !mpiFinished()) MPI_Barrier(MPI_COMM_WORLD);
  if (MpiRank != last) {
    receivePair(pair, last);
    GlobPresRef = pair[0];
    ZRef = pair[1];
  }
  if (FSets.DebugLetter == 'D')
    logWrite(driver == SurfaceDriver::Modular
                 ? "Surface MPI place 3, values %lf %lf, GlobPresRef, GlobZRef = %lf %lf\n"
                 : "Surface MPI place 3, values %lf %lf, PresRef, ZRef = %lf %lf\n",
             pair[0], pair[1], GlobPresRef, ZRef);
}

bool findSurfaceReference(SurfaceDriver driver) {
  if (!handleReferenceStatus(findReferenceCells(driver))) return false;
  setReferenceLevelAndPressure();
  setSecondReference();
  interpolateReferenceLevels();
  if (FSets.DebugLetter == 'D')
    logWrite("In surface generation, iSurfLocal = %d, iSurfLocal2 = %d, ZRef = %lg, ZRef2 = %lg\n", iSurfLocal,
             iSurfLocal2, ZRef, ZRef2);
  if (NoProcesses > kMaxChainProcesses)
    stopRun(-1, "Error in surface computation: %d blocks are too many. Recompile\n\n", NoProcesses);
  combineReferenceOverChain(driver);
  return true;
}

void exchangeSurfaceLevelsMPI() {
  exchangeInterfaceLevels(GSets.NoGridK, kUpstreamLevelTag, kDownstreamLevelTag, "surface computation");
}

}  // namespace quelm
