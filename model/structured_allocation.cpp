// Creation of the structured-grid arrays, sized from the grid of G 1.
//
// One list of the arrays, with their conditions and lengths, drives both the
// creation and the reset to absent.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/log.h"
#include "common/stop.h"
#include "model/array_list.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

using allocation::MemoryShort;
using allocation::Resetter;
using Creator = allocation::Allocator;

// The arrays whose bytes the log line reports, in the order of creation.
template <class Action>
void everyStructuredArray(Action& a) {
  const long gridI = GSets.NoGridI + 2L;
  const long gridJ = GSets.NoGridJ + 2L;
  const bool pressureSamples = FSets.SurfacePresAveraging >= 1;

  a.tables(true, gridI, gridJ, GridX, GridY);
  a.table3(true, gridI, gridJ, GSets.NoGridK + 2L, GridZ);
  a.tables(true, gridI, gridJ, GridP, GridQ);
  // A yield block (F 236) adds the interface level and the slide movement.
  a.table3(true, FSets.YieldBlockOption >= 1 ? 7 : 5, gridI, gridJ, Grid2D);
  a.tables(true, gridI, gridJ, m_armap, GridRoughness);
  a.tables(true, gridI, gridJ, pointbed, GridBlocked, GridFirstCell_old);
  a.table3(FSets.NestCouplingOption >= 1 || FSets.NestedLevelOption >= 3, gridI, gridJ, 2, GridNest);
  a.tables(pressureSamples, gridI, gridJ, GridPresSum, GridPresSumIterPres);
  a.tables(pressureSamples, gridI, gridJ, GridPresSumIter, GridPresSumIter2, GridPresCount);
}

// The inspace tables over time (F 294); created after the logged total.
template <class Action>
void inspaceTables(Action& a) {
  const long times = FSets.NoInspaceSteps + 2L;
  a.table3(FSets.NoInspaceSteps >= 1, times, InspaceSizeRows, InspaceValueSlots, InspaceC);
  a.ones(FSets.NoInspaceSteps >= 1, times, InspaceTime);
}

void setStatusText(const char* text) { std::snprintf(StatusText, sizeof StatusText, "%s", text); }

}  // namespace

void visitStructuredArrays(allocation::ArrayVisitor& v) {
  everyStructuredArray(v);
  inspaceTables(v);
}

void resetStructuredArrays() {
  Resetter r;
  everyStructuredArray(r);
  InspaceC.reset();
  InspaceTime.reset();
}

int allocateStructuredArrays() {
  requireLogReachable();
  setStatusText("Initializing arrays");
  updateStatus();

  // Checked before anything is created: a grid with too many levels would
  // otherwise take the memory of all its levels only to be refused.
  if (GSets.NoGridK + 2L > MaxGridLevelEntries)
    stopRun(-2,
            "Error - increase zdistrib array, nz = %d: the G 1 data set of control gives %d grid levels (its third "
            "number), and a grid holds at most %d\n",
            GSets.NoGridK + 2, GSets.NoGridK, MaxGridLevelEntries - 2);

  allocation::Sizer need;
  everyStructuredArray(need);
  inspaceTables(need);
  if (!allocation::fitsInMemory(need.bytes, "structured")) return -1;

  Creator c;
  try {
    everyStructuredArray(c);
    logWrite("Have allocated %12.2lf Mbytes structured arrays\n", c.total * 1e-6);
    inspaceTables(c);
  } catch (const MemoryShort&) {
    return -1;
  }

  for (long i = 0; i <= GSets.NoGridI; ++i)
    for (long j = 0; j <= GSets.NoGridJ; ++j) GridBlocked[i][j] = 0;

  setStatusText("Initiation of arrays o.k");
  return 0;
}

}  // namespace quelm
