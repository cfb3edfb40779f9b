// Time-series output "timeo": one line per write with the simulated time and
// the values a monitoring record of the time-series input asks for.
#include <cmath>
#include <cstdio>
#include <string>

#include "common/constants.h"
#include "common/stop.h"
#include "io/timeo.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "common/output_file.h"
#include "common/log.h"
#include "control/control.h"

namespace quelm {

namespace {

constexpr const char* TimeoFile = "timeo";

// The record that applies at Time: the last one whose start time has been
// reached (the records are kept in non-decreasing order of start time). When
// none has started yet, the first.
const TimeoRec& currentRecord() {
  int chosen = 0;
  for (int r = 0; r < NoTimeoRecords && r < MaxTimeoRecords; ++r)
    if (TimeoRecord[r].startTime <= Time) chosen = r;
  return TimeoRecord[chosen];
}

// The value of a component in a cell, 0 for a component that does not exist.
double componentValue(int component, int cell) {
  if (component < 0 || component >= FSets.NoComponents || !Ccomp.allocated()) return 0;
  return Ccomp[component][cell];
}

// Letter m: the water column with the highest mean concentration of the
// component (plain mean over its cells) and its horizontal distance from the
// first cell of the cell list with the component's id. Without a winning
// column both numbers are 0; without such a list the distance is measured
// from the coordinate origin.
void writeMostConcentratedColumn(std::FILE* f, int component) {
  int bestTop = 0;
  double bestMean = 0;
  for (int t = 1; t <= NoCells; ++t) {
    if (Ccellt[t] != 0) continue;
    double sum = 0;
    int count = 0;
    for (int c = t; c > 0 && count < NoCells; c = Ccellb[c]) {
      sum += componentValue(component, c);
      ++count;
    }
    const double mean = sum / count;
    if (mean > bestMean) {
      bestMean = mean;
      bestTop = t;
    }
  }
  double x0 = 0, y0 = 0;
  for (int l = 1; l <= 7 && l < NoCellLists; ++l) {
    const int first = CellLists[l].listCells[0];
    if (CellLists[l].listId == component && isCell(first)) {
      x0 = Cxcenter[first];
      y0 = Cycenter[first];
    }
  }
  double distance = 0;
  if (bestTop > 0) distance = std::sqrt(std::pow(Cxcenter[bestTop] - x0, 2) + std::pow(Cycenter[bestTop] - y0, 2));
  std::fprintf(f, "%10.6e ", distance);
  std::fprintf(f, "%10.6e ", bestMean);
}

// Whether the flow's line can give item k of record r: f is the sediment
// loop's continuity line, t and Q have no value of a flow computation, and c
// needs the concentrations of its sediment size.
bool flowGivesItem(const TimeoRec& r, int k) {
  switch (r.letter[k]) {
    case 'f':
    case 't':
    case 'Q': return false;
    case 'c': return conc.allocated() && r.index[k] >= 1 && r.index[k] <= GSets.NoSizes;
    default: return true;
  }
}

void writeItem(std::FILE* f, const TimeoRec& r, int k) {
  const int c = r.cell[k];
  switch (r.letter[k]) {
    case 'c':
      if (flowGivesItem(r, k)) std::fprintf(f, "%10.6e ", conc[r.index[k]][c]);
      break;
    case 'd': std::fprintf(f, "%10.6e ", Cgamma[c]); break;
    case 'e': std::fprintf(f, "%10.6e ", Ceps[c]); break;
    case 'h': std::fprintf(f, "%10.6e ", GridZ[r.gridI[k]][r.gridJ[k]][GSets.NoGridK]); break;
    case 'k': std::fprintf(f, "%10.6e ", Ck[c]); break;
    case 'm': writeMostConcentratedColumn(f, c); break;
    case 'p': std::fprintf(f, "%10.6e ", Pres[c]); break;
    case 'q': std::fprintf(f, "%10.6e ", componentValue(r.index[k], c)); break;
    case 'u': std::fprintf(f, "%10.6e ", U[c]); break;
    case 'v': std::fprintf(f, "%10.6e ", V[c]); break;
    case 'w': std::fprintf(f, "%10.6e ", W[c]); break;
    case 'z': std::fprintf(f, "%10.6e ", GridZ[r.gridI[k]][r.gridJ[k]][1]); break;
    default: break;
  }
}

// The items of the monitoring records that a flow line cannot give, as
// "record r item k (letter)" separated by commas; empty when there is none.
std::string itemsTheFlowCannotGive() {
  std::string items;
  for (int r = 0; r < NoTimeoRecords && r < MaxTimeoRecords; ++r)
    for (int k = 0; k < TimeoRecord[r].itemCount && k < MaxTimeoItems; ++k) {
      if (flowGivesItem(TimeoRecord[r], k)) continue;
      if (!items.empty()) items += ", ";
      items += "O data set no. " + std::to_string(r + 1) + " item " + std::to_string(k + 1) + " (" +
               std::string(1, TimeoRecord[r].letter[k]) + ")";
    }
  return items;
}

// A grid point (i, j) of a three-dimensional block: the points of a block
// of columns iFirst..iLast run from iFirst - 1 to iLast, and likewise in j.
bool gridPointOfABlock(int i, int j) {
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 0 && i >= k.iFirst - 1 && i <= k.iLast && j >= k.jFirst - 1 && j <= k.jLast) return true;
  }
  return false;
}

// The grid points of the three-dimensional blocks, as "i 1..41, j 1..11"
// (blocks separated by "; ").
std::string gridPointRanges() {
  std::string ranges;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType != 0) continue;
    if (!ranges.empty()) ranges += "; ";
    ranges += "i " + std::to_string(k.iFirst - 1) + ".." + std::to_string(k.iLast) + ", j " +
              std::to_string(k.jFirst - 1) + ".." + std::to_string(k.jLast);
  }
  return ranges;
}

// The z and h items (bed and water level at a grid point) whose point lies
// in no block of the grid, as "O data set no. r item k (h 42 6)".
std::string pointsOffTheGrid() {
  std::string items;
  for (int r = 0; r < NoTimeoRecords && r < MaxTimeoRecords; ++r)
    for (int k = 0; k < TimeoRecord[r].itemCount && k < MaxTimeoItems; ++k) {
      const TimeoRec& t = TimeoRecord[r];
      if (t.letter[k] != 'z' && t.letter[k] != 'h') continue;
      if (gridPointOfABlock(t.gridI[k], t.gridJ[k])) continue;
      if (!items.empty()) items += ", ";
      items += "O data set no. " + std::to_string(r + 1) + " item " + std::to_string(k + 1) + " (" +
               std::string(1, t.letter[k]) + " " + std::to_string(t.gridI[k]) + " " + std::to_string(t.gridJ[k]) +
               ")";
    }
  return items;
}

// A flow computation writes a number for every item, so that the columns of
// "timeo" stand where its records put them. Items it cannot give are refused
// before the first line; a run whose sediment loop writes them (letter S) is
// told that the flow's lines leave them out.
void checkTimeSeriesItems() {
  const std::string off = pointsOffTheGrid();
  if (!off.empty())
    stopRun(-4,
            "Error in the timei file: %s lies outside the grid, whose points are %s (z is the bed level and h the "
            "water level at grid point i j)\n",
            off.c_str(), gridPointRanges().c_str());
  const std::string items = itemsTheFlowCannotGive();
  if (items.empty()) return;
  if (taskLettersInclude("S")) {
    logWrite("Warning: the time-series lines of the flow computation leave out %s: the sediment loop's lines "
             "give f, the flow's give p v u w k e d z h q m, and c where the run holds that size's "
             "concentrations\n",
             items.c_str());
    return;
  }
  stopRun(-5,
          "Error in the timei file: a flow computation writes no value for %s; its time-series lines give the "
          "items p v u w k e d z h q m, and c where the run holds that size's concentrations. Remove those "
          "items from the O data sets\n",
          items.c_str());
}

}  // namespace

bool timeSeriesDue() {
  if (NoTimeoRecords <= 0 || FSets.FlagTSC != kSedimentSteady) return false;
  if (TimeoRecord[0].startTime > Time) return false;
  return multipleOf(Iter, FSets.TimeoInterval) || Iter == 2;
}

void startTimeSeries() {
  if (NoTimeoRecords <= 0 || FSets.FlagTSC != kSedimentSteady) return;
  checkTimeSeriesItems();
  TimeoLastIter = -1;
  closeOutputOrStop(openOutputOrStop(TimeoFile, OutputStart::Anew), TimeoFile);
}

void writeTimeSeriesIfDue() {
  if (timeSeriesDue()) writeTimeSeries();
}

void endTimeSeries() {
  if (NoTimeoRecords <= 0 || FSets.FlagTSC != kSedimentSteady || ErrorFlag != 0) return;
  if (TimeoRecord[0].startTime > Time || TimeoLastIter == Iter) return;
  writeTimeSeries();
}

void writeTimeSeries() {
  std::FILE* f = openOutputOrStop(TimeoFile, OutputStart::Append);
  std::fprintf(f, "%10.4e ", Time);
  if (NoTimeoRecords > 0) {
    const TimeoRec& r = currentRecord();
    for (int k = 0; k < r.itemCount && k < MaxTimeoItems; ++k) writeItem(f, r, k);
  }
  std::fprintf(f, "\n");
  closeOutputOrStop(f, TimeoFile);
  TimeoLastIter = Iter;
}

}  // namespace quelm
