// The result dispatcher: writes, at one moment of the computation, every
// result file that the output switches ask for. It sits above io and export,
// whose writers it calls, and below the loops that call it.
#pragma once

#include <string>

namespace quelm {

void writeResults();  // letter M

// A wrapper of every write of writeResults, set once when a process starts:
// the flow solver's, under which the eddy-viscosity arrays hold the momentum
// equations' viscosity that the viewer files show. Without one the files
// are written as the arrays stand.
using ResultFilesWrite = bool (*)();
void setResultWriteWrapper(bool (*wrapper)(ResultFilesWrite write));

// Before a run computes: when its task letters write results (M, W, S),
// every file that writeResults would write under a name of its own (the
// result, bedres.t, the viewer files of the whole grid, ...) is looked at,
// and a directory or a file the run must keep (made read-only) at such a
// name ends the run with -3 naming it, not after the computation. So are the
// concentration restart files that letters S, F and E write (con2res.new,
// compres), whatever the letters write besides.
void refuseKeptResultNames();

// The ParaView plan-view file that writeResults writes next for F 48 = 91,
// as the divergence report asks; empty when it writes none, or when P 10
// numbers it (its number is known after the write: LastPlanViewFileName).
std::string nextPlanViewFile();
// The plan view of the whole grid that the last writeResults wrote; empty
// when it wrote none.
std::string writtenPlanViewFile();

}  // namespace quelm
