#include "common/log.h"
#include "flow/variants/variants.h"

namespace quelm {

int solveShallowWater() {
  logTaskNotBuilt("solveShallowWater (shallow-water flow)");
  return 0;
}

}  // namespace quelm
