// The common tail of the grid generator, run after the vertical algorithm.
#include "common/log.h"
#include "grid/generator/generator_internal.h"

namespace quelm {

int runCommonTail() {
  logTaskNotBuilt("common tail of the grid generator");
  return 1;
}

}  // namespace quelm
