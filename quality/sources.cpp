// Sources of a component equation: the one-time release of the cell lists,
// the inflow through the discharge groups and the surface heat exchange,
// around the process records of the Q data sets. Every term is explicit (it
// uses the concentrations of the last solve) and goes into Csource; only the
// inflow also adds its water flux to Cap, as an upwind boundary neighbour at
// the inflow concentration.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "quality/component_terms.h"
#include "quality/process_terms.h"
#include "quality/quality.h"

namespace quelm {

namespace {

constexpr int HeatExchangeCode = 1060;
// The process codes evaluated after the light and growth table, in order.
constexpr int LateCodes[] = {2030, HeatExchangeCode, 123, 1102, 122, 11, 2149};

// --- Time series ------------------------------------------------------------------

// The value of a series at Time, from the first `rows` entries that the
// table holds (value(e) gives entry e): see weatherNow for the rule.
template <class Value>
double seriesValueNow(long rows, Value value) {
  const int n = static_cast<int>(std::min<long>({NoTimeiSteps, rows, static_cast<long>(TimeiTime.size())}));
  if (n <= 0) return 0;
  if (n == 1) return value(0);
  const auto [k, w] = seriesPointAt(n, Time);
  return value(k - 1) * w + value(k) * (1 - w);
}

// --- Cell lists ---------------------------------------------------------------------

double topArea(int cell) { return Fareas[Csurft[cell]]; }

int listedCells(const CellList& list) { return std::clamp(list.cellCount, 0, MaxListCells); }

// A list's amount is released over the first time step, shared among its
// cells in proportion to their top areas. A steady run has no time step to
// release it over: nothing is released, and the log says so once.
void releaseCellLists(int c) {
  const bool firstStep = std::fabs(Time - TimeStep) < std::min(0.001, 0.5 * TimeStep);
  for (int l = 0; l < NoCellLists; ++l) {
    const CellList& list = CellLists[l];
    const int n = listedCells(list);
    if (n == 0 || list.listId != c) continue;
    if (!isTransient()) {
      static bool logged = false;
      if (!logged)
        logWrite("Cell list %d of component %d: nothing is released in a steady computation\n", l, c);
      logged = true;
      continue;
    }
    if (!firstStep) continue;
    double sum = 0;
    for (int m = 0; m < n; ++m)
      if (isCell(list.listCells[m])) sum += topArea(list.listCells[m]);
    for (int m = 0; m < n; ++m) {
      const int cell = list.listCells[m];
      if (isCell(cell)) Csource[cell] += topArea(cell) * list.listValue / (TimeStep * sum + 1e-30);
    }
  }
}

// --- Inflow -------------------------------------------------------------------------

bool takesInflow(const DischargeGroup& group) { return group.groupKind == 1 && group.surfaceCount > 0; }

// Water of group g enters every cell behind its faces at the group's mean
// mass flux per square metre, carrying the concentration cin: the discharge
// the flow lets in at this time (a time series' value), not the group's
// constant one, which under a rising inflow let the water in without its
// heat and matter.
void addGroupInflow(int g, double cin) {
  const DischargeGroup& group = DischargeGroups[g];
  const double q = std::max(GroupDischarge[g], 0.0) / (group.totalArea + 1e-30);
  const int faces = std::min<long>(group.surfaceCount, static_cast<long>(group.surfaceList.size()));
  for (int m = 0; m < faces; ++m) {
    const int s = group.surfaceList[m];
    if (!isSurface(s)) continue;
    const int cell = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
    if (!isCell(cell)) continue;
    Cap[cell] += Fareas[s] * q;
    Csource[cell] += Fareas[s] * q * cin;
  }
}

bool hasTableValue(int g, int c);

// A group's own value of its component (from the grid file) enters with its
// water unless an M data set gives that component for the group: then the
// M value alone does, so the water is not let in twice at two values.
void addOwnInflow(int c) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (takesInflow(group) && group.componentNo == c && !hasTableValue(g, c))
      addGroupInflow(g, group.componentValue);
  }
}

// The inflow value of an M data set at Time: its column of the time series,
// or its constant value without a series. A column past those the series
// holds has no values in time; its constant value holds (logged once).
double tableInflowValue(int g, int c) {
  const GroupInflowConcRecord& r = MSets.GroupInflowConc[g];
  if (NoTimeiSteps <= 0) return r.value[c];
  const int column = r.column[c];
  if (!TimeiConc.allocated() || column >= static_cast<long>(TimeiConc.cols())) {
    static bool logged = false;
    if (!logged)
      logWrite("The time series holds no inflow values of the M data set no. %d: its value %g is kept\n",
               column + 1, r.value[c]);
    logged = true;
    return r.value[c];
  }
  return seriesValueNow(static_cast<long>(TimeiConc.rows()), [column](int e) { return TimeiConc[e][column]; });
}

bool hasTableValue(int g, int c) {
  return MSets.NoGroupInflowConc > 0 && c < MaxInflowVariables && MSets.GroupInflowConc[g].column[c] >= 0;
}

void addTableInflow(int c) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (takesInflow(group) && hasTableValue(g, c)) addGroupInflow(g, tableInflowValue(g, c));
  }
}

// Water of a group that gives the component no value (neither its own nor
// an M data set) still enters: it brings concentration 0 and, through the
// same coefficient, lets the inflow cells pass on what they hold. Without
// it the inflow cells would keep everything their sources add.
void addCleanInflow(int c) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (takesInflow(group) && group.componentNo != c && !hasTableValue(g, c)) addGroupInflow(g, 0.0);
  }
}

// --- Surface heat exchange ------------------------------------------------------------

// The exchange is explicit in the water's temperature: where it acts on
// component 0 itself, a time step longer than a surface cell's height over
// the exchange rate overshoots the air's temperature and one twice as long
// grows. A transient run says so once, at its first evaluation, with the
// rate and the longest step that keeps it.
void reportHeatExchangeStep(const WQProcessRecord& record, const SurfaceWeather& weather) {
  static bool told = false;
  if (told || record.component != 0 || !isTransient()) return;
  told = true;
  double fastest = 0, height = 0;
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    if (Ccellt[cell] != 0) continue;
    const double h = 2 * Ckdist[cell];
    const double rate = heatExchangeRate(record.realPar, weather, Ccomp[0][cell]) / h;
    if (std::isfinite(rate) && rate > fastest) fastest = rate, height = h;
  }
  if (fastest * TimeStep <= 1) return;
  logWrite("Warning: Q %d %d: the surface heat exchange is explicit in the water's temperature: it changes the "
           "temperature of the %g m surface cells by %g per second per degree from the air's, so steps above %g s "
           "overshoot it (F 33 gives %g s): shorten the step or check R5 and R6.\n",
           record.code, record.component, height, fastest, 1 / fastest, TimeStep);
}

// Every surface cell exchanges heat with the air at its own temperature,
// component 0, whichever component the record belongs to.
void addHeatExchange(const WQProcessRecord& record) {
  const double* p = record.realPar;
  if (p[2] < 0)
    stopRun(-1,
            "Input error for Q %d %d in control\n"
            "The vapour pressure of the air (third number) must not be negative\n",
            record.code, record.component);
  const SurfaceWeather weather = weatherNow();
  reportHeatExchangeStep(record, weather);
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    if (Ccellt[cell] != 0) continue;
    Csource[cell] += topArea(cell) * surfaceHeatFlux(p, weather, Ccomp[0][cell]) * kWaterDensity;
  }
}

void addLateProcessTerms(int c) {
  for (int code : LateCodes) {
    if (code != HeatExchangeCode) {
      addProcessTermsOfCode(c, code);
      continue;
    }
    for (int r = 0; r < std::min(QSets.NoWQProcesses, MaxWQProcesses); ++r)
      if (QSets.WQProcess[r].component == c && QSets.WQProcess[r].code == HeatExchangeCode) addHeatExchange(QSets.WQProcess[r]);
  }
}

}  // namespace

SurfaceWeather weatherNow() {
  SurfaceWeather w;
  w.irradiance = seriesValueNow(static_cast<long>(TimeiIrradiance.size()), [](int e) { return TimeiIrradiance[e]; });
  w.airTemp = seriesValueNow(static_cast<long>(TimeiAirTemp.size()), [](int e) { return TimeiAirTemp[e]; });
  w.wind = seriesValueNow(static_cast<long>(TimeiWind.rows()), [](int e) { return TimeiWind[e][0]; });
  return w;
}

void addComponentSources() {
  const int c = Equation - 8;
  if (c < 0 || c >= FSets.NoComponents || !Ccomp.allocated()) return;
  setLossFloor(c);
  releaseCellLists(c);
  addOwnInflow(c);
  addTableInflow(c);
  addCleanInflow(c);
  addCellProcessTerms(c);
  addWaterQualityProcesses();
  addLateProcessTerms(c);
}

}  // namespace quelm
