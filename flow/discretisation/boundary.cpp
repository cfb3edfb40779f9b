// Boundary conditions of the current equation from the discharge groups:
// the discharges at the current time, the outflow rule, and the inflow as an
// upwind neighbour of the cells behind the inflow surfaces.
#include "flow/discretisation/boundary.h"

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/process.h"
#include "common/stop.h"
#include "flow/discretisation/cyclic_take.h"
#include "flow/variants/flow_levels.h"
#include "grid/column_walk.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

bool hasSurfaces(const DischargeGroup& d) { return d.surfaceCount > 0; }

// Entries of the group's surface list in use.
long listedSurfaces(const DischargeGroup& d) {
  return std::clamp<long>(d.surfaceCount, 0, static_cast<long>(d.surfaceList.size()));
}

// The level stored with entry m of the group's list, 0 when there is none.
int surfaceLevelOf(const DischargeGroup& d, long m) {
  return m < static_cast<long>(d.surfaceLevel.size()) ? d.surfaceLevel[m] : 0;
}

// The cell behind surface f: Fcell1, or Fcell2 when Fcell1 is 0; 0 for none.
int cellBehind(int f) {
  if (!isSurface(f)) return 0;
  const int c = Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f];
  return isCell(c) ? c : 0;
}

// GridZ[i][j][k], 0 outside the structured arrays.
double gridLevel(int i, int j, int k) {
  if (i < 0 || j < 0 || k < 0 || static_cast<std::size_t>(i) >= GridZ.size0() ||
      static_cast<std::size_t>(j) >= GridZ.size1() || static_cast<std::size_t>(k) >= GridZ.size2())
    return 0;
  return GridZ[i][j][k];
}

// --- Cross-section report ---------------------------------------------------

int cellsInColumn(int i, int j) {
  int n = 0;
  forEachColumnCell(i, j, [&n](int) { ++n; });
  return n;
}

struct ReportTexts {
  const char* bed;
  const char* surface;
};

void reportColumns(int i, const ReportTexts& text) {
  const Block& b = Blocks[1];
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    const int bottom = columnFirstCell(i, j);
    const int top = bottom ? topCellOf(bottom) : 0;
    logWrite(text.bed, j, Pz[Cpoint1[bottom]], Pz[Cpoint2[bottom]], Pz[Cpoint3[bottom]], Pz[Cpoint4[bottom]]);
    logWrite("zval[1]: %lf %lf %lf %lf\n", gridLevel(i - 1, j - 1, 1), gridLevel(i, j - 1, 1), gridLevel(i, j, 1),
             gridLevel(i - 1, j, 1));
    logWrite(text.surface, j, Pz[Cpoint5[top]], Pz[Cpoint6[top]], Pz[Cpoint7[top]], Pz[Cpoint8[top]]);
    logWrite("zval[surf]: %lf %lf %lf %lf\n", gridLevel(i - 1, j - 1, GSets.NoGridK), gridLevel(i, j - 1, GSets.NoGridK),
             gridLevel(i, j, GSets.NoGridK), gridLevel(i - 1, j, GSets.NoGridK));
    logWrite("Number of cells for j=%d: %d\n", j, cellsInColumn(i, j));
  }
}

// The cells of the upstream and downstream cross-sections of block 1, with
// debug letter D.
void reportCrossSections() {
  if (FSets.DebugLetter != 'D' || MpiLevelExchange < kExchangeLogSections || NoBlocks < 1) return;
  const Block& b = Blocks[1];
  int upstream = 0, downstream = 0;
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    upstream += cellsInColumn(b.iFirst, j);
    downstream += cellsInColumn(b.iLast, j);
    if (MpiLevelExchange >= kExchangeLogLines) logWrite("Boundary: %d %d %d\n", j, upstream, downstream);
  }
  logWrite("In boundary, number of cells upstream and downstream is %d %d\n", upstream, downstream);
  reportColumns(b.iFirst, {"Vertical bed values upstream cell %d: %lf %lf %lf %lf\n",
                           "Vertical surface values upstream cell %d: %lf %lf %lf %lf\n"});
  reportColumns(b.iLast, {"Vertical bed values downstream cell %d: %lf %lf %lf %lf\n",
                          "Vertical surface values downstream cell %d: %lf %lf %lf %lf\n"});
}

// --- Discharges for the current time -----------------------------------------

// Entries of the time series in use; 0 when there is no series.
int seriesEntries() {
  if (TimeiPresent == 0 || TimeiDischarge.cols() < MaxDischargeGroups) return 0;
  const long stored = static_cast<long>(std::min(TimeiDischarge.rows(), TimeiTime.size()));
  return static_cast<int>(std::clamp<long>(NoTimeiSteps, 0, stored));
}

// Discharge slot g of the first n series entries at Time (m3/s): linear
// between the entries around Time, extrapolated from the first two entries
// before the first, the last value after the last. A single entry, or two
// first entries at the same time, give the value of the first entry before it.
double seriesDischarge(int g, int n) {
  if (n == 1) return TimeiDischarge[0][g];
  const auto [k, w] = seriesPointAt(n, Time);
  return TimeiDischarge[k][g] * (1 - w) + TimeiDischarge[k - 1][g] * w;
}

void setGroupDischargesAtTime() {
  const int n = seriesEntries();
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (n == 0)
      GroupDischarge[g] = DischargeGroups[g].discharge;
    else if (g <= 2 || hasSurfaces(DischargeGroups[g]))
      GroupDischarge[g] = kWaterDensity * seriesDischarge(g, n);
  }
}

bool isOutflowKind(const DischargeGroup& d) { return d.groupKind != 1; }

void applyOutflowRules() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (!hasSurfaces(d) || !isOutflowKind(d)) continue;
    const double q = GroupDischarge[g];
    const double b = computeGroupOutflow(g);
    switch (FSets.OutflowMode) {
      case kOutflowBalance: GroupDischarge[g] = b; break;
      case kOutflowLarger:
      case kOutflowLargerWithStorage: GroupDischarge[g] = std::max(b, q); break;
      case kOutflowSmaller: GroupDischarge[g] = std::min(b, q); break;
      case kOutflowBounded:
      case kOutflowBoundedFactorsRead:
        GroupDischarge[g] = std::max(std::min(b, FSets.OutflowMaxFactor * q), FSets.OutflowMinFactor * q);
        break;
      default: break;
    }
  }
}

// --- Cyclic profile ------------------------------------------------------------

// The velocity of the first inflow group spread evenly over its faces (its
// mass flux over its area); 0 when no inflow group has faces.
double evenInflowVelocity() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (hasSurfaces(d) && !isOutflowKind(d) && d.totalArea > 0) return d.discharge / (kWaterDensity * d.totalArea);
  }
  return 0;
}

// A profile taken from a field at rest (the start of a run from rest) holds
// no flow: taken as it is, the inflow would carry no water until the next
// take, F 174 iterations later, and the flow stopped on its continuity
// defect. Until then the inflow comes in evenly over its faces.
void takeEvenProfileWhereNoFlow(int top) {
  for (int l = 1; l <= top; ++l)
    if (CyclicU[l] > 0) return;
  const double u = evenInflowVelocity();
  if (u <= 0) return;
  for (int l = 1; l <= top; ++l) CyclicU[l] = u;
  logWrite("Cyclic values: the cross-section at i = %d carries no flow yet; the inflow comes in evenly at %lf m/s "
           "until the next take of its profile (F 174 = %d iterations)\n",
           Blocks[1].iLast, u, FSets.CyclicInterval);
}

// In a chain of processes in block mode the downstream cross-section of the
// reach is that of the last process's block: every process takes the
// profile averaged there, so that the first process's inflow carries the
// profile of the reach's end, as one block covering the whole reach does.
// Every process of the chain averages at the same iteration.
void takeProfileOfChainEnd(int top) {
  if (MpiBlock <= 0 || NoProcesses < 2 || mpiFinished()) return;
  const int last = NoProcesses - 1;
  MPI_Bcast(CyclicU, top + 1, MPI_DOUBLE, last, MPI_COMM_WORLD);
  MPI_Bcast(CyclicK, top + 1, MPI_DOUBLE, last, MPI_COMM_WORLD);
  MPI_Bcast(CyclicE, top + 1, MPI_DOUBLE, last, MPI_COMM_WORLD);
}

// Averages U, k and epsilon over the columns of the downstream cross-section
// of block 1, level by level counted from the bed (1 = bottom cell), as the
// cyclic file and the group's surface levels count them.
void averageCyclicProfile() {
  if (NoBlocks < 1) return;
  const Block& b = Blocks[1];
  const int top = cyclicProfileTop(GSets.NoGridK);
  for (int l = 0; l <= top; ++l) CyclicU[l] = CyclicK[l] = CyclicE[l] = 0;
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    int level = 0;
    forEachColumnCell(b.iLast, j, [&](int c) {
      if (++level > top) return;
      CyclicU[level] += U[c];
      CyclicK[level] += Ck[c];
      CyclicE[level] += Ceps[c];
    });
  }
  const int columns = b.jLast - b.jFirst + 1;
  if (columns >= 1) {
    for (int l = 1; l <= top; ++l) {
      CyclicU[l] /= columns;
      CyclicK[l] /= columns;
      CyclicE[l] /= columns;
    }
  }
  takeProfileOfChainEnd(top);
  takeEvenProfileWhereNoFlow(top);
  CyclicProfileHeld = true;
  logWrite("Cyclic values, stime = %lf\n", Time);
  for (int l = 1; l <= std::min(GSets.NoGridK, top); ++l)
    logWrite("U, K, E (%d) = %lf %lf %lf\n", l, CyclicU[l], CyclicK[l], CyclicE[l]);
}

// --- Inflow and outflow conditions ---------------------------------------------

// The cell that receives the condition of surface f: the cell behind it, on
// a coarse flow level the cell of that level containing it.
int conditionCell(int f, bool coarse) {
  const int c = cellBehind(f);
  return (coarse && c) ? cellOnFlowLevel(c) : c;
}

void markOutflow(int g, bool coarse) {
  const DischargeGroup& d = DischargeGroups[g];
  for (long m = 0, n = listedSurfaces(d); m < n; ++m)
    if (const int c = conditionCell(d.surfaceList[m], coarse)) Cgroup[c] = -g;
}

// Whether group g takes inflow: it has faces and a positive discharge and is
// no outflow. An outflow's cells are marked here.
bool takesInflow(int g, bool coarse) {
  const DischargeGroup& d = DischargeGroups[g];
  if (!hasSurfaces(d)) return false;
  if (isOutflowKind(d) || GroupDischarge[g] < 0) {
    markOutflow(g, coarse);
    return false;
  }
  return GroupDischarge[g] > 0;
}

// Surface f lets the mass flux q per unit area into cell c carrying the
// group's inflow values: the velocity q / kWaterDensity along the surface normal, the
// group's k and epsilon.
void enterInflow(int c, int f, double q, const DischargeGroup& d) {
  const double flux = Fareas[f] * q;
  Cap[c] += flux;
  switch (Equation) {
    case 1: Csource[c] += flux * Fsign[f] * FvecX[f] * q / kWaterDensity; break;
    case 2: Csource[c] += flux * Fsign[f] * FvecY[f] * q / kWaterDensity; break;
    case 5: Csource[c] += flux * d.kInflow; break;
    case 6: Csource[c] += flux * d.epsInflow; break;
    default: break;
  }
}

// Uniform inflow of every inflow group with a positive discharge; on a
// coarse flow level onto the coarse cells.
void uniformInflow(bool coarse) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (!takesInflow(g, coarse)) continue;
    const DischargeGroup& d = DischargeGroups[g];
    const double q = GroupDischarge[g] / (d.totalArea + 1e-30);
    for (long m = 0, n = listedSurfaces(d); m < n; ++m) {
      const int f = d.surfaceList[m];
      const int c = conditionCell(f, coarse);
      if (!c) continue;
      enterInflow(c, f, q, d);
      Cgroup[c] = g;
    }
  }
}

// The inlet points of group 1 that the inflow file leaves without a value,
// and its records that stand for no inlet point, said once in the log: the
// file's first column and level are never used (the walk below starts with
// file column 2, and a bottom cell is file level 2).
bool inflowFileChecked = false;

void warnOfInflowFileGaps(const DischargeGroup& d) {
  inflowFileChecked = true;
  int column = 1, columnTop = 0, lastColumn = 0, topLevel = 0;
  int missingPoints = 0, firstMissingI = 0, firstMissingK = 0;
  for (long m = 0, n = listedSurfaces(d); m < n; ++m) {
    const int c = cellBehind(d.surfaceList[m]);
    if (!c) continue;
    const int top = topCellOf(c);
    if (top != columnTop) ++column, columnTop = top;
    const int k = surfaceLevelOf(d, m) + 1;
    lastColumn = column;
    topLevel = std::max(topLevel, k);
    const bool given = column <= InflowPointsI && k >= 0 && k <= InflowPointsK && InflowGiven[column][k];
    if (!given && missingPoints++ == 0) firstMissingI = column, firstMissingK = k;
  }
  int unusedRecords = 0;
  for (int i = 0; i <= InflowPointsI; ++i)
    for (int k = 0; k <= InflowPointsK; ++k)
      if (InflowGiven[i][k] && (i < 2 || i > lastColumn || k < 2 || k > topLevel)) ++unusedRecords;
  if (logInflowProfile())
    logWrite("Warning: the logarithmic inflow profile of F 202 is added to the inflow file's velocities in the "
             "momentum equations and alone spreads the inflow's mass: give the inflow file or F 202, not both\n");
  if (missingPoints == 0 && unusedRecords == 0) return;
  logWrite("Warning: the inflow file does not match the inlet of discharge group 1: its %d columns, in the order of "
           "the group's list, are the file's columns i = 2 to %d, and its cells from the bed up the file's levels "
           "k = 2 to %d (column i = 1 and level k = 1 stand for no cell).\n",
           lastColumn - 1, lastColumn, topLevel);
  if (missingPoints > 0)
    logWrite("%d inlet cells have no D record, the first i = %d, k = %d: a column beyond the file's last (i = %d) "
             "gets no inflow, a level above its last (k = %d) or without a record no velocity\n",
             missingPoints, firstMissingI, firstMissingK, InflowMaxI, InflowMaxK);
  if (unusedRecords > 0)
    logWrite("%d D records stand for no inlet cell (i = 1, k = 1, or beyond column %d or level %d) and are not "
             "used\n",
             unusedRecords, lastColumn, topLevel);
}

// Group 1 takes its profile from the inflow file, with its discharge at
// this time: column by column in list order (the first column of the list is file column 2, as the structured
// column indexes start), level by level from the bed (file level = surface
// level + 1). Surfaces of columns beyond the file get no inflow.
void inflowFileInflow() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (!takesInflow(g, false) || g != 1) continue;
    const DischargeGroup& d = DischargeGroups[g];
    if (!inflowFileChecked) warnOfInflowFileGaps(d);
    const double q = GroupDischarge[g] / (d.totalArea + 1e-30);
    int column = 1, columnTop = 0;
    for (long m = 0, n = listedSurfaces(d); m < n; ++m) {
      const int f = d.surfaceList[m];
      const int c = cellBehind(f);
      if (!c) continue;
      const int top = topCellOf(c);
      if (top != columnTop) ++column, columnTop = top;
      if (column > InflowMaxI || column > InflowPointsI) break;
      Cap[c] += Fareas[f] * q;
      Cgroup[c] = 1;
      const int k = surfaceLevelOf(d, m) + 1;
      if (k < 0 || k > InflowMaxK || k > InflowPointsK) continue;
      switch (Equation) {
        case 1: Csource[c] += Fsign[f] * InflowU[column][k] * q * Fareax[f]; break;
        case 2: Csource[c] += Fsign[f] * InflowV[column][k] * q * Fareay[f]; break;
        case 5: Csource[c] += Fareas[f] * InflowK[column][k] * q; break;
        case 6: Csource[c] += Fareas[f] * InflowEps[column][k] * q; break;
        default: break;
      }
    }
  }
}

// The profile weight ln(30 z / ks) of cell c with the bed at zb, at least
// 1e-7 (also for a centre at or below the bed).
double logWeight(int c, double zb) {
  const double f = std::log(30 * (Czcenter[c] - zb) / FSets.InflowRoughness);
  return f >= 1e-7 ? f : 1e-7;
}

// Logarithmic inflow profile scaled to carry each inflow group's discharge.
// Option 2 measures each column's heights from its own bed: walking the list
// from its end, the bed level follows every bottom cell met.
void logarithmicInflow() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (!takesInflow(g, false)) continue;
    const DischargeGroup& d = DischargeGroups[g];
    if (!(FSets.InflowRoughness > 0))
      stopRun(1, "Error: the logarithmic inflow profile of F 202 needs a roughness above 0, now %lf\n",
              FSets.InflowRoughness);
    const long n = listedSurfaces(d);
    double lowestBed = 100000;
    for (long m = 0; m < n; ++m) {
      const int c = cellBehind(d.surfaceList[m]);
      if (c && !isCell(Ccellb[c])) lowestBed = std::min(lowestBed, Czcenter[c] - Ckdist[c]);
    }
    // Calls visit(f, c, weight, zb) from the last surface to the first.
    auto walk = [&](auto visit) {
      double zb = lowestBed;
      for (long m = n - 1; m >= 0; --m) {
        const int f = d.surfaceList[m];
        const int c = cellBehind(f);
        if (!c) continue;
        if (FSets.InflowProfileOption == kInflowProfileFromCellBed && !isCell(Ccellb[c])) zb = Czcenter[c] - Ckdist[c];
        visit(f, c, logWeight(c, zb), zb);
      }
    };
    double sum = 0;
    walk([&](int f, int, double weight, double) { sum += Fareas[f] * weight; });
    const double scale = GroupDischarge[g] / (sum + 1e-30);
    int lastF = 0, lastC = 0;
    double lastQ = 0, lastBed = 0;
    walk([&](int f, int c, double weight, double zb) {
      const double q = weight * scale;
      enterInflow(c, f, q, d);
      Cgroup[c] = g;
      lastF = f, lastC = c, lastQ = q, lastBed = zb;
    });
    if (Iter == 1 && FSets.DebugLetter == 'R' && lastC) {
      logWrite("Boundary condition, logarithmic inflow. uplus = %lf\n", lastQ);
      logWrite("levbed = %lf, k = %d, Vel = %lf, Area = %lf\n", lastBed, -1, lastQ / kWaterDensity, Fareas[lastF]);
      logWrite("source = %lf, Equation = %d\n", Csource[lastC], Equation);
    }
  }
}

// Cyclic inflow: every inflow group with its discharge at this time and the
// cyclic profile by the level of each surface's cell.
void cyclicInflow() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (!hasSurfaces(d)) continue;
    if (isOutflowKind(d)) {
      markOutflow(g, false);
      continue;
    }
    const double q = std::max(GroupDischarge[g], 0.0) / (d.totalArea + 1e-30);
    for (long m = 0, n = listedSurfaces(d); m < n; ++m) {
      const int f = d.surfaceList[m];
      const int c = cellBehind(f);
      if (!c) continue;
      const double flux = Fareas[f] * q;
      Cap[c] += flux;
      Cgroup[c] = g;
      const int l = surfaceLevelOf(d, m);
      if (l < 0 || l >= CyclicTableSize) continue;
      switch (Equation) {
        case 1: Csource[c] += flux * CyclicU[l] * FvecX[f] * Fsign[f]; break;
        case 5: Csource[c] += flux * CyclicK[l]; break;
        case 6: Csource[c] += flux * CyclicE[l]; break;
        default: break;
      }
    }
  }
}

void clearGroupMarks() {
  for (long c = 0; c <= NoCells && static_cast<std::size_t>(c) < Cgroup.size(); ++c) Cgroup[c] = 0;
}

void setInflowConditions() {
  clearGroupMarks();
  if (FSets.CyclicInterval > 0 && FlowLevel <= 1 && (Iter > 1 || ResultReadOk == 1 || CyclicFlag == 1))
    cyclicInflow();
  else if (InflowMaxI >= 1)
    inflowFileInflow();
  else if (FlowLevel < 2 && FSets.InflowProfileOption == kInflowProfileUniform && (FSets.CyclicInterval == 0 || (Iter < 2 && ResultReadOk == 0)))
    uniformInflow(false);
  if (FlowLevel < 2 && logInflowProfile() && FSets.CyclicInterval == 0) logarithmicInflow();
  if (FlowLevel > 1) uniformInflow(true);
}

}  // namespace

void setGroupDischarges() { setGroupDischargesAtTime(); }

double computeGroupOutflow(int g) {
  double sum = 0;
  for (int k = 1; k < MaxDischargeGroups; ++k) {
    if (k == g) continue;
    sum += GSets.G7Record[k].inOutFlag != 0 ? -GroupDischarge[k] : GroupDischarge[k];
  }
  const double interval = std::max({TimeStep, SurfaceUpdateTime - SurfaceUpdateTimeOld, 1e-20});
  sum += kWaterDensity * VolumeChange / interval;
  return std::max(sum, 0.0);
}

void boundary() {
  reportCrossSections();
  setGroupDischargesAtTime();
  applyOutflowRules();
  if (CyclicFlag == 0 && Equation == 1 &&
      cyclicProfileDue(Iter, FSets.CyclicInterval, CyclicCountBefore, CyclicProfileRestored))
    averageCyclicProfile();
  setInflowConditions();
  exchangeInterfaceValues();
}

void setInflowCoupled() {
  clearGroupMarks();
  const int entries = seriesEntries();
  const bool tables = CinvApVar.rows() >= 5 && CsourceVar.rows() >= 5;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (!hasSurfaces(d)) continue;
    if (isOutflowKind(d)) {
      markOutflow(g, false);
      continue;
    }
    double discharge = d.discharge;
    if (entries > 0) {
      const double series = kWaterDensity * seriesDischarge(g, entries);
      if (series >= 0) discharge = series;
    }
    if (!(discharge > 0)) continue;
    const double q = discharge / (d.totalArea + 1e-30);
    for (long m = 0, n = listedSurfaces(d); m < n; ++m) {
      const int f = d.surfaceList[m];
      const int c = cellBehind(f);
      if (!c) continue;
      Cgroup[c] = g;
      if (!tables || static_cast<std::size_t>(c) >= CinvApVar.cols() || static_cast<std::size_t>(c) >= CsourceVar.cols())
        continue;
      const double flux = Fareas[f] * q;
      for (int row = 0; row <= 4; ++row) CinvApVar[row][c] += flux;
      CsourceVar[0][c] += flux * (q / kWaterDensity) * FvecX[f] * Fsign[f];
      CsourceVar[1][c] += flux * (q / kWaterDensity) * FvecY[f] * Fsign[f];
      CsourceVar[3][c] += flux * d.kInflow;
      CsourceVar[4][c] += flux * d.epsInflow;
    }
  }
}

}  // namespace quelm
