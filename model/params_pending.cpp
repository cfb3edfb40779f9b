#include "model/params_pending.h"

namespace quelm {

void setDefaultsPending() {}

}  // namespace quelm
