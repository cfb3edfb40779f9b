#include "common/log.h"
#include "sediment/sediment.h"

namespace quelm {

void setSedimentInflowOneSize() { logNotBuiltOnce("setSedimentInflowOneSize (sediment inflow)"); }
void setSedimentInflow(int) { logNotBuiltOnce("setSedimentInflow (sediment inflow)"); }
void takeBedLayerMassStart() { logNotBuiltOnce("takeBedLayerMassStart (sediment continuity)"); }
void recordSuspendedMass() { logNotBuiltOnce("recordSuspendedMass (sediment continuity)"); }
void recordSedimentOutflow() { logNotBuiltOnce("recordSedimentOutflow (sediment continuity)"); }
void recordSedimentContinuity() { logNotBuiltOnce("recordSedimentContinuity (sediment continuity)"); }
void reportSedimentRunEnd() { logNotBuiltOnce("reportSedimentRunEnd (sediment continuity report)"); }
void deflectVelocityByBedSlope() { logNotBuiltOnce("deflectVelocityByBedSlope (transverse bed slope)"); }
void addTransverseSlopeFlux(int) { logNotBuiltOnce("addTransverseSlopeFlux (transverse bed slope)"); }

}  // namespace quelm
