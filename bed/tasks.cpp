/*
 * Bed tasks that compute nothing themselves and only report their names through logTaskNotBuilt.
 */
#include "bed/bed.h"
#include "common/log.h"

namespace quelm {

void computeForces() { logTaskNotBuilt("computeForces (stresses)"); }
void computeSandSlide() { logTaskNotBuilt("computeSandSlide (sand slide)"); }

}  // namespace quelm
