#include "common/log.h"
#include "sediment/sediment.h"

namespace quelm {

void deflectVelocityByBedSlope() { logNotBuiltOnce("deflectVelocityByBedSlope (transverse bed slope)"); }
void addTransverseSlopeFlux(int) { logNotBuiltOnce("addTransverseSlopeFlux (transverse bed slope)"); }

}  // namespace quelm
