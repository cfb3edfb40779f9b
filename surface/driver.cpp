// The free-surface update: the steps of the default driver `surface` and of
// the modular driver `surfaceModular`, the rigid shift of F 36 = 3 and the
// grid regeneration that follows every update.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/log.h"
#include "common/output_file.h"
#include "common/stop.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "io/io.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "results/result_dispatch.h"
#include "solver/solver.h"
#include "surface/agreement.h"
#include "surface/column_contents.h"
#include "surface/level_change.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

bool modular(SurfaceDriver driver) { return driver == SurfaceDriver::Modular; }

[[noreturn]] void refuseRezizoT() {
  const int error = errno;
  std::snprintf(StatusText, sizeof StatusText, "cannot open file %s ", "rezizo-t");
  stopRun(-3, "cannot open file %s (%s)\n", "rezizo-t", std::strerror(error));
}

// Index 0 (no cell) reads as a cell without neighbours and with zero
// pressure.
void setSentinels() {
  Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
  Pres[0] = 0;
  if (Bpres.allocated()) Bpres[0] = 0;
}

double measureWaterVolume(SurfaceDriver driver) {
  return modular(driver) ? computeTotalWaterVolume() : computeLevelWaterVolume();
}

// Depths and Froude numbers of the columns of every computed block.
void computeColumnDepths(SurfaceDriver driver) {
  // The level from the reference pressure reads the Froude numbers too.
  const bool needed = modular(driver) || SurfaceMethodChoice.secondNeighbours ||
                      (columnMeanPressure() && Bpres.allocated());
  if (!needed) return;
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].skipFlag == 0) computeFroudeDepth(Blocks[b].firstBedCell, Blocks[b].lastBedCell);
}

void writeResultsFromSurface(const char* origin) {
  if (PSets.DebugResultIter == 0 || Iter <= PSets.DebugResultIter) return;
  std::snprintf(WrittenFromText, sizeof WrittenFromText, "%s", origin);
  writeResults();
}

// How the levels of an update change, by F 36.
enum class LevelMethod {
  RigidShift,          // 3
  PressureCorrection,  // 0, 2 (any other value in the default driver)
  LevelFromPressure,   // 10
  FroudeWeighted,      // 4
  PressureGradient,    // 7
  NinePoint,           // 8
  Conveyance,          // 9
  ColumnBalance,       // 5, 6
  None,                // the modular driver has no method for the value
};

LevelMethod levelMethodOf(SurfaceDriver driver, SurfaceMethod method) {
  switch (method) {
    case SurfaceMethod::ReferenceCell:
    case SurfaceMethod::PressureCorrection: return LevelMethod::PressureCorrection;
    case SurfaceMethod::RigidShift: return LevelMethod::RigidShift;
    case SurfaceMethod::LevelFromPressure: return LevelMethod::LevelFromPressure;
    case SurfaceMethod::FroudeWeighted: return LevelMethod::FroudeWeighted;
    case SurfaceMethod::PressureGradient: return LevelMethod::PressureGradient;
    case SurfaceMethod::NinePoint: return LevelMethod::NinePoint;
    case SurfaceMethod::Conveyance: return LevelMethod::Conveyance;
    case SurfaceMethod::ColumnBalance:
    case SurfaceMethod::ColumnBalanceInside: return LevelMethod::ColumnBalance;
    default: return modular(driver) ? LevelMethod::None : LevelMethod::PressureCorrection;
  }
}

// The level F 36 = 10 holds its reference column at, less its top cell's
// pressure head: the reference level; in a block that ends at a join of a
// chain, the level the exchange gave that column, which it shares with the
// next block (the reference level is the chain's outlet level, below it by
// the fall of the reaches downstream).
double pressureLevelAnchor() {
  const bool join = blockEndsAtJoin() && isCell(iSurfLocal);
  const double level = join ? cellTopLevel(iSurfLocal) : ZRef;
  return level - kHeadPerPascal * Pres[iSurfLocal];
}

void changeLevels(SurfaceDriver driver) {
  switch (levelMethodOf(driver, SurfaceMethodChoice.method)) {
    case LevelMethod::RigidShift: shiftSurfaceRigidly(driver); break;
    case LevelMethod::PressureCorrection:
      if (modular(driver))
        correctSurfacePressure();
      else
        correctSurfaceFromPressures();
      break;
    case LevelMethod::LevelFromPressure:
      // The level field is anchored at the reference level as the corner
      // correction is: the reference pressure is taken off it at every
      // update but not gathered into ZRef, where any pressure left at the
      // reference cell would walk the whole surface away update by update.
      setSurfaceFromPressureLevel(iSurfLocal, pressureLevelAnchor());
      break;
    case LevelMethod::FroudeWeighted: changeLevelsByFroude(driver); break;
    case LevelMethod::PressureGradient: changeLevelsByPressureGradient(driver); break;
    case LevelMethod::NinePoint: changeLevelsByNinePoint(driver); break;
    case LevelMethod::Conveyance: changeLevelsByConveyance(); break;
    case LevelMethod::ColumnBalance: assembleSurfaceContinuity(); break;
    case LevelMethod::None: break;
  }
}

bool handsOverTo2DLL(SurfaceDriver driver) {
  return !modular(driver) && surface2DLLOn();
}

// The top-pressure samples of F 143 start again on the new grid.
void restartPressureSamples() {
  PresSampleIter = 0;
  if (!GridPresCount.allocated()) return;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.skipFlag != 0 || GSets.BlockSurfaceFlag[bn] != kBlockSurfaceComputed) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        GridPresSumIter[i][j] = GridPresSumIter2[i][j] = GridPresCount[i][j] = 0;
        GridPresSum[i][j] = GridPresSumIterPres[i][j] = 0;
      }
  }
}

void copyCells(Vec1<double>& to, const Vec1<double>& from, int first, int last) {
  for (int c = first; c <= last; ++c) to[c] = from[c];
}

// Whether the level method holds the outflow section of its own at ZRef: the
// mean starting level of the section or a time series' level, on the last
// process of a chain (whose block ends at the outlet). Not with a second
// reference or a reference group (ZRef is then the reference column's side
// level, taken again at every update), a rigid shift, or the column balance,
// whose levels carry the water that arrives.
bool holdsOutletLevelOfItsOwn(LevelMethod method) {
  if (method == LevelMethod::None || method == LevelMethod::RigidShift || method == LevelMethod::ColumnBalance)
    return false;
  return outletSectionHeld();
}

// Whether the water leaves supercritically at the reference column, which
// the method holds at the depth the water from upstream gives it: such a
// flow takes no level from downstream, so the outflow section is left to
// the columns before it. Said once.
bool outletLeftToSupercriticalFlow() {
  if (!columnHeldByMethod(iPres, jPres)) return false;
  static bool told = false;
  if (!told) {
    told = true;
    logWrite("Surface update: the water leaves the reach supercritically at %s: F 36 = %d holds the outlet's "
             "columns at the depth the water from upstream gives them, not at the outlet level of %.4f m, since a "
             "supercritical flow takes no level from downstream\n",
             columnText(iPres, jPres).c_str(), SurfaceMethodChoice.code, ZRef);
  }
  return true;
}

// The level the outlet is held at and where it came from, said once, at the
// update that first sets the reference level.
void logHeldOutletLevel(LevelMethod method) {
  const int code = SurfaceMethodChoice.code;
  const bool holds = method != LevelMethod::None && (method != LevelMethod::ColumnBalance || SurfaceRefCellGroup > 0);
  if (!holds) return;
  if (timeSeriesGivesLevel()) {
    logWrite("Surface update: F 36 = %d holds the outlet at the level of the time series (timei), %.4f m at time "
             "%g s\n", code, ZRef, Time);
    return;
  }
  if (method == LevelMethod::RigidShift) return;
  if (SurfaceRefCell2 != 0 || GSets.SurfaceRefGroup1 != 0) {
    logWrite("Surface update: the reference level of F 36 = %d is the level of the outflow side of the reference "
             "%s, taken again at every update (a second reference or a reference group of G 6 is given), %.4f m now: "
             "no outlet level of its own is held\n",
             code, columnText(iPres, jPres).c_str(), ZRef);
    return;
  }
  if (MpiRank < NoProcesses - 1) {
    logWrite("Surface update: F 36 = %d holds the outlet of the chain at %.4f m, the level the last process takes "
             "at its outflow section (see its log)\n", code, ZRef);
    return;
  }
  const SectionLevel section = outflowSectionLevel();
  logWrite("Surface update: F 36 = %d holds the outlet at %.4f m, the mean starting level of the outflow section "
           "(the last grid line of block 1, i=%d: %d wet columns, %.4f to %.4f m across); the water level the "
           "starting grid has there sets it, or a time series (timei) gives it over time\n",
           code, ZRef, Blocks[1].iLast, section.columns, section.lowest, section.highest);
}

// From the reference to the regenerated grid, shared by both drivers. False when the update was skipped
// (a dry reference column on a single process).
bool updateFromReference(SurfaceDriver driver) {
  const bool firstReference = referenceLevelUnset();
  if (!findSurfaceReference(driver)) return false;
  if (firstReference) logHeldOutletLevel(levelMethodOf(driver, SurfaceMethodChoice.method));
  takeColumnContents();
  changeLevels(driver);
  if (SurfaceRefCellGroup > 0 && Bkooi.allocated()) fixOutletLevel();
  else if (holdsOutletLevelOfItsOwn(levelMethodOf(driver, SurfaceMethodChoice.method)) && !outletLeftToSupercriticalFlow())
    holdOutflowSectionLevel();
  if (FSets.BoundaryLevelOption != kSurfaceOptionOff) setBoundarySurfaceLevels(ZRef);
  if (nestedLevelsFromParent()) setNestedBlockLevels();
  if (surfaceSmoothingOn()) smoothSurfaceLevels();
  writeResultsFromSurface("Written from surface, before grid update");
  exchangeSurfaceLevelsMPI();
  if (!transientSediment() || FSets.SurfaceRegridFlag == kSurfaceRegridAfterUpdate || MpiBlock > 0) {
    regenerateGridAfterSurface();
    carryColumnContents();
  }
  if (bedChangeInContinuity() && Bsurfchange.allocated())
    for (int b = 1; b <= NoBedCells; ++b) Bsurfchange[b] = 0;
  return true;
}

// The water level of a surface corner (grid point i, j).
struct CornerLevel {
  double level;
  int i, j;
};

// The water levels of the corners of the level blocks, in a fixed order.
std::vector<CornerLevel> cornerLevels() {
  std::vector<CornerLevel> levels;
  if (!GridZ.allocated()) return levels;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) levels.push_back(CornerLevel{GridZ[i][j][GSets.NoGridK], i, j});
  }
  return levels;
}

// The largest change of a corner level between the two lists, and the
// corner that made it (the first of equal ones).
void noteLargestChange(const std::vector<CornerLevel>& before, const std::vector<CornerLevel>& after) {
  LastSurfaceChange = 0;
  LastSurfaceChangeIsSawtooth = false;
  LastSurfaceChangeI = LastSurfaceChangeJ = 0;
  for (std::size_t n = 0; n < before.size() && n < after.size(); ++n) {
    const double change = std::fabs(after[n].level - before[n].level);
    if (!(change > LastSurfaceChange)) continue;
    LastSurfaceChange = change;
    LastSurfaceChangeI = after[n].i;
    LastSurfaceChangeJ = after[n].j;
  }
}

// Largest level (m) that the point sweeps of the conveyance levels may leave
// unsolved for their surface to count as settled.
constexpr double kUnsolvedLevelLimit = 0.01;

// The conveyance levels (F 36 = 9) are solved by a fixed number of point
// sweeps, each update starting from the levels of the one before: an update
// whose sweeps left the level equation far from solved moves the surface
// little although it is still far from the solution. When the sweeps left
// more than kUnsolvedLevelLimit, that counts as movement still to come, so
// such a surface does not pass as settled; the log says so once.
void countUnsolvedConveyanceLevels() {
  const double remainder = fivePointRemainder();
  if (remainder <= kUnsolvedLevelLimit) return;
  LastSurfaceChange = std::max(LastSurfaceChange, remainder);
  static bool told = false;
  if (told) return;
  told = true;
  logWrite("Warning: the %d point sweeps of F 239 (second value) left the conveyance levels of F 36 = 9 about "
           "%.3g m short of the solution of their equation; while they leave more than %g m the surface does not "
           "count as settled. If the run ends unconverged, raise F 239's second value\n",
           FSets.SurfacePointSweeps, remainder, kUnsolvedLevelLimit);
}

// Largest sawtooth (m) from grid line to grid line that a steady surface of
// F 36 = 4 or 7 may keep and count as settled.
constexpr double kSettledSawtooth = 0.002;

// The level equations of F 36 = 4 and 7 can come to rest with the levels of
// neighbouring grid lines alternately above and below their mean (on a bend
// towards its outlet, +-2.5 cm line to line): each update then moves little,
// yet the surface is no river's. While such a sawtooth stands above
// kSettledSawtooth it counts as movement still to come, so the surface does
// not pass as settled and the run does not say converged; the log says so
// once.
void countSawtooth() {
  const SurfaceSawtooth saw = surfaceSawtooth();
  if (!(saw.height > kSettledSawtooth)) return;
  if (saw.height > LastSurfaceChange) {
    LastSurfaceChange = saw.height;
    LastSurfaceChangeI = saw.i, LastSurfaceChangeJ = saw.j;
    LastSurfaceChangeIsSawtooth = true;
  }
  static bool told = false;
  if (told) return;
  told = true;
  logWrite("Warning: the surface of F 36 = %d stands in a sawtooth from grid line to grid line, %.3g m at the corner "
           "i=%d, j=%d (the levels of neighbouring lines alternately above and below their mean): while it stands "
           "above %g m the surface does not count as settled, and the run does not say converged\n",
           SurfaceMethodChoice.code, saw.height, saw.i, saw.j, kSettledSawtooth);
}

// The departure of the surface from its pressures, measured on the flow
// that answered the previous update, before this one moves the levels.
void measureSurfaceDeparture() {
  const std::vector<ColumnHeadGap> gaps = columnHeadGaps();
  const SurfaceDeparture d = largestDeparture(gaps);
  LastSurfaceDeparture = d.departure;
  LastSurfaceDepartureI = d.i;
  LastSurfaceDepartureJ = d.j;
  const HeldDeparture held = largestHeldDeparture(gaps);
  LastHeldSurfaceColumns = held.columns;
  LastSurfaceColumns = held.allColumns;
  LastHeldSurfaceDeparture = held.departure.departure;
  LastHeldSurfaceDepartureI = held.departure.i;
  LastHeldSurfaceDepartureJ = held.departure.j;
  // The method notes the columns it holds in this update anew.
  forgetColumnsHeldByMethod();
}

void runUpdate(SurfaceDriver driver) {
  setSentinels();
  measureSurfaceDeparture();
  const std::vector<CornerLevel> levelsBefore = cornerLevels();
  const double volumeBefore = outflowRuleOn() ? measureWaterVolume(driver) : 0;
  if (FSets.NestedLevelOption == kNestedPressureMatched) matchNestedPressure();
  computeColumnDepths(driver);
  if (FSets.BlockCouplingMode == kCouplingPressureLimited) limitPressureToReference();
  if (handsOverTo2DLL(driver)) {
    surface2DLL();
    return;
  }
  if (!updateFromReference(driver)) return;
  noteLargestChange(levelsBefore, cornerLevels());
  if (SurfaceMethodChoice.method == SurfaceMethod::Conveyance) countUnsolvedConveyanceLevels();
  if (!isTransient() && (SurfaceMethodChoice.method == SurfaceMethod::FroudeWeighted ||
                         SurfaceMethodChoice.method == SurfaceMethod::PressureGradient))
    countSawtooth();
  if (outflowRuleOn()) VolumeChange = volumeBefore - measureWaterVolume(driver);
  RemetricFlag = 1;
  if (FSets.PressureAfterSurfaceOption != kSurfaceOptionOff) adjustPressureAfterSurface();
  if (!modular(driver) && pressureSamplesSummed()) restartPressureSamples();
}

}  // namespace

void surface() {
  if (modularSurfaceUpdate()) {
    surfaceModular();
    return;
  }
  runUpdate(SurfaceDriver::Default);
}

void surfaceModular() { runUpdate(SurfaceDriver::Modular); }

void shiftSurfaceRigidly(SurfaceDriver driver) {
  const double dh = ZRef - GridZ[iPres][jPres][GSets.NoGridK];
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.skipFlag != 0 || b.blockType != 0) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        GridZ[i][j][GSets.NoGridK] += dh;
        GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK];
      }
  }
  if (FSets.DebugLetter != 'E') return;
  int& headerWritten = RigidShiftHeaderWritten[modular(driver) ? 1 : 0];
  if (headerWritten == 0) {
    std::FILE* f = openOutputFile("rezizo-t", OutputStart::Anew);
    if (!f) refuseRezizoT();
    std::fprintf(f, "Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   ZRef\n");
    closeOutputOrStop(f, "rezizo-t");
    headerWritten = 1;
  }
  if (!appendToFile("rezizo-t", "%lf %lf %lf %lf %d %d %d %lf %lf\n", Time, dh, Czcenter[iSurfLocal],
                    Ckdist[iSurfLocal], iSurfLocal, iPres, jPres, GridZ[iPres][jPres][GSets.NoGridK], ZRef))
    refuseRezizoT();
}

void keepOldValues(int first, int last, bool secondOld) {
  // The step's values move into the old-time arrays once per time step: an
  // update inside the step's inner iterations (F 36 = 0) moves them again
  // without shifting U_old2 a second time. The next time step then starts
  // from them as they are (advanceTime).
  if (secondOld && isTransient() && !OldTimeValuesAdvanced) {
    if (U_old2.allocated()) {
      copyCells(U_old2, U_old, first, last);
      copyCells(V_old2, V_old, first, last);
      copyCells(W_old2, W_old, first, last);
    }
    if (Ck_old2.allocated() && Ceps_old2.allocated()) {
      copyCells(Ck_old2, Ck_old, first, last);
      copyCells(Ceps_old2, Ceps_old, first, last);
    }
    TimeLevelsHeld = std::min(TimeLevelsHeld + 1, 2);
    OldTimeValuesAdvanced = true;
  }
  if (U_old.allocated()) {
    copyCells(U_old, U, first, last);
    copyCells(V_old, V, first, last);
    copyCells(W_old, W, first, last);
    copyCells(Pres_old, Pres, first, last);
    copyCells(Ck_old, Ck, first, last);
    copyCells(Ceps_old, Ceps, first, last);
  }
  // The re-indexing carries the inverted centre coefficients to the new
  // cells with the other values.
  if (CinvAp_old.allocated()) copyCells(CinvAp_old, CinvAp, first, last);
  // The copies now hold the values of the grid about to change, so the
  // change carries them over also in the first iteration or time step:
  // otherwise a column that gained a cell there shifted the values of every
  // cell numbered after it onto the wrong cells, and the flow of the next
  // step moved the levels at the far end of the block.
  StepValuesKept = U_old.allocated();
}

void regenerateGridAfterSurface() {
  keepOldValues(FirstCell, LastCell, true);
  regenerateGridAfter(RegridOrigin::Surface);
}

}  // namespace quelm
