// Letter R with a bedres file: the bed levels, the grid regenerated from
// them, the bed cells, then the result file (absent here). The restart box
// is placed anew for each input, as the reader rebuilds the grid.
#include "fuzz/fuzz_support.h"
#include "io/io.h"
#include "model/params.h"
#include "support/box_grid.h"
#include "support/control_values.h"

namespace {

void fourLevels(uint8_t) { quelm::test::GSets.NoGridK = 4; }

bool placeBox() { return quelm::test::placeRestartBox(); }

constexpr quelm::fuzz::FileReader Readers[] = {{"bedres", quelm::readres}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader(
      {.readers = Readers, .configure = fourLevels, .optionByte = false, .prepare = placeBox}, data, size);
}
