// The control-file reader: the first pass over the data sets, then, for a
// grid small enough to allocate quickly, the checks, the structured arrays,
// the B data sets and the default grid.
#include <cstdio>

#include "control/after_reading.h"
#include "control/control.h"
#include "control/reader.h"
#include "fuzz/fuzz_support.h"
#include "model/model.h"
#include "model/params.h"

namespace {

// Grids and tables above these sizes are accepted by the reader and only
// cost allocation time; the fuzz run skips their allocation.
constexpr long MaxGridPoints = 1L << 20;
constexpr long MaxInspaceSteps = 1000;

bool smallEnough() {
  using namespace quelm;
  const long points = (GSets.NoGridI + 2L) * (GSets.NoGridJ + 2L) * (GSets.NoGridK + 2L);
  return points <= MaxGridPoints && FSets.NoInspaceSteps <= MaxInspaceSteps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  fuzz::writeFile("control", data, size);
  fuzz::runToStop([] {
    setControlDefaults();
    control::ControlStream = std::fopen("control", "r");
    scanControlFirstPass();
    std::fclose(control::ControlStream);
    control::ControlStream = nullptr;
    if (!smallEnough()) return;
    resetArrayPointers();
    finishControlReading();
  });
  // A refusal leaves the stream of the first pass open.
  if (control::ControlStream) {
    std::fclose(control::ControlStream);
    control::ControlStream = nullptr;
  }
  return 0;
}
