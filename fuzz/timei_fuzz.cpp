// The time-series reader of a transient run. The first byte of an input sets
// the control values that decide which numbers the records hold: sediment
// inflow (F 37) with one to four sizes and an inflow group, wind, a
// reference cell, irradiance and air temperature, concentrations of M data
// sets.
#include "fuzz/fuzz_support.h"
#include "io/io.h"
#include "model/params.h"
#include "model/records.h"
#include "model/surface_arrays.h"
#include "support/control_values.h"

namespace {

void configure(uint8_t o) {
  using namespace quelm;
  TimeStep = 1;  // transient: the series exists
  test::FSets.FlagTSC = o & 1;
  test::GSets.NoSizes = 1 + ((o >> 1) & 3);
  if (o & 8) test::FSets.Wind[0] = 1;
  if (o & 16) SurfaceRefCell = 1;
  if (o & 32) {
    test::QSets.NoWQProcesses = 2;
    test::QSets.WQProcess[0].code = 42;
    test::QSets.WQProcess[1].code = 1060;
  }
  if (o & 64) test::MSets.NoGroupInflowConc = 2;
  const bool inflowGroup = o & 128;
  DischargeGroups[1].groupKind = inflowGroup ? 1 : 0;
  DischargeGroups[1].surfaceCount = inflowGroup ? 1 : 0;
}

constexpr quelm::fuzz::FileReader Readers[] = {{"timei", [] { quelm::readTimei(); }}};

// The series the reader fills.
const void* const Touched[] = {&quelm::TimeiTime,       &quelm::TimeiTimeStep, &quelm::TimeiZRef,
                               &quelm::TimeiZRef2,      &quelm::TimeiIrradiance, &quelm::TimeiAirTemp,
                               &quelm::TimeiWind,       &quelm::TimeiConc,     &quelm::TimeiDischarge};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader({.readers = Readers, .configure = configure, .touched = Touched}, data, size);
}
