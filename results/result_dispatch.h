// The result dispatcher: writes, at one moment of the computation, every
// result file that the output switches ask for. It sits above io and export,
// whose writers it calls, and below the loops that call it.
#pragma once

#include <string>

namespace quelm {

void writeResults();  // letter M

// The ParaView plan-view file that writeResults writes next for F 48 = 91,
// as the divergence report asks; empty when it writes none.
std::string nextPlanViewFile();

}  // namespace quelm
