// The flow result reader (letter R without bedres), text or binary (first
// byte odd: F 48 15), on the restart box built once. Each input starts from
// a zero flow field.
#include "fuzz/fuzz_support.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"

namespace {

void clearFlowField() {
  using namespace quelm;
  for (Vec1<double>* a : {&U, &V, &W, &Pres, &Ck, &Ceps, &Cgamma, &CgammaVert, &Fflux}) a->fill(0);
  ResultReadOk = 0;
  FlowFieldReady = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  static const bool built = test::buildRestartBox();
  if (!built) return 0;
  const fuzz::Split in = fuzz::splitOptions(data, size);
  clearFlowField();
  OutputOption = (in.options & 1) ? 15 : 0;
  fuzz::writeFile((in.options & 1) ? "resultb" : "result", in.data, in.size);
  fuzz::runToStop([] { readResultFile(); });
  return 0;
}
