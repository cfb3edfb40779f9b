#include "common/log.h"
#include "sediment/sediment.h"

namespace quelm {

void morphology_tsc() { logTaskNotBuilt("morphology_tsc (sediment and morphology)"); }

}  // namespace quelm
