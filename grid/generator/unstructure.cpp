#include "common/log.h"
#include "grid/generator/generator.h"

namespace quelm {

int Unstructure() {
  logTaskNotBuilt("Unstructure (grid generation)");
  return 1;
}

}  // namespace quelm
