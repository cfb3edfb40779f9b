// Time-series output "timeo": one line per write with the simulated time and
// the values a monitoring record of the time-series input asks for.
#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "common/output_file.h"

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
  if (component < 0 || component >= NoComponents || !Ccomp.allocated()) return 0;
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

void writeItem(std::FILE* f, const TimeoRec& r, int k) {
  const int c = r.cell[k];
  switch (r.letter[k]) {
    case 'd': std::fprintf(f, "%10.6e ", Cgamma[c]); break;
    case 'e': std::fprintf(f, "%10.6e ", Ceps[c]); break;
    case 'h': std::fprintf(f, "%10.6e ", GridZ[r.gridI[k]][r.gridJ[k]][NoGridK]); break;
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

}  // namespace

bool timeSeriesDue() {
  if (NoTimeoRecords <= 0 || FlagTSC != kSedimentSteady) return false;
  if (TimeoRecord[0].startTime > Time) return false;
  return multipleOf(Iter, TimeoInterval) || Iter == 2;
}

void startTimeSeries() {
  if (NoTimeoRecords <= 0 || FlagTSC != kSedimentSteady) return;
  closeOutputOrStop(openOutputOrStop(TimeoFile, OutputStart::Anew), TimeoFile);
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
}

}  // namespace quelm
