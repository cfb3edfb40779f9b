#include "model/arrays.h"
#include "model/model.h"

namespace quelm {

void resetArrayPointers() {
  conc.reset();
  conc_old.reset();
}

double allocateUnstructuredArrays() { return 0.0; }

}  // namespace quelm
