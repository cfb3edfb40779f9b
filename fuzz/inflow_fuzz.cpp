// The inflow side files of the control file: the first byte picks inflow,
// cyclic (F 174) or inspace (with F 294 three times or none, one to four
// sediment sizes), read on a fresh small model.
#include "control/after_reading.h"
#include "fuzz/fuzz_support.h"
#include "model/params.h"
#include "model/structured_arrays.h"
#include "support/control_values.h"

namespace {

void configure(uint8_t o) {
  using namespace quelm;
  if (o % 3 == 1) test::FSets.CyclicInterval = 1;
  if (o & 4) test::FSets.NoInspaceSteps = 3;
  test::GSets.NoSizes = 1 + ((o >> 3) & 3);
}

constexpr quelm::fuzz::FileReader Readers[] = {
    {"inflow", quelm::readInflowFile}, {"cyclic", quelm::readCyclicFile}, {"inspace", quelm::readInspaceFile}};

// The inspace tables over time; the inflow and cyclic tables are not arrays
// of the model and are reset for every target.
const void* const Touched[] = {&quelm::InspaceC, &quelm::InspaceTime};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader({.readers = Readers, .configure = configure, .touched = Touched}, data, size);
}
