#include "bed/bed.h"
#include "common/log.h"

namespace quelm {

void computeYieldRatio(int block) { logNotBuiltOnce("computeYieldRatio (yield block)"); }
void computeYieldRatio1(int block) { logNotBuiltOnce("computeYieldRatio1 (yield block)"); }
void computeYieldRatio2(int block) { logNotBuiltOnce("computeYieldRatio2 (yield block)"); }
void computeYieldRatio3(int block) { logNotBuiltOnce("computeYieldRatio3 (yield block)"); }
void dampBlockVelocities() { logNotBuiltOnce("dampBlockVelocities (yield block)"); }

}  // namespace quelm
