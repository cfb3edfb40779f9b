#include "common/log.h"
#include "sediment/sediment.h"

namespace quelm {


}  // namespace quelm
