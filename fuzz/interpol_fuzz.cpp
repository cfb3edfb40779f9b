// The profile points of the interpol file and the profiles written at them,
// on the restart box built once with a flow field. The first byte picks the
// kind of profile file (F 48).
#include <algorithm>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"

namespace {

constexpr int Kinds[8] = {1, 2, 3, 4, 5, 6, 14, 15};

bool buildFlowBox() {
  using namespace quelm;
  if (!test::buildRestartBox(4, 3)) return false;
  for (int c = 1; c <= NoCells; ++c) {
    U[c] = Czcenter[c] - 10;
    V[c] = 0.1;
    W[c] = 0;
    Ck[c] = 0.01;
    Ceps[c] = 0.001;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  static const bool built = buildFlowBox();
  if (!built) return 0;
  const fuzz::Split in = fuzz::splitOptions(data, size);
  // The table of points is read once per run: each input reads its own.
  InterpolLast = -1;
  std::fill(std::begin(InterpolX), std::end(InterpolX), 0.0);
  std::fill(std::begin(InterpolY), std::end(InterpolY), 0.0);
  OutputOption = Kinds[in.options % 8];
  fuzz::writeFile("interpol", in.data, in.size);
  fuzz::runToStop([] { writeInterpolatedResults(0); });
  return 0;
}
