// TEMPORARY stand-ins for services not merged yet; see watersolve_pending.h.
#include "flow/watersolve_pending.h"

#include "common/log.h"
#include "common/stop.h"

namespace quelm {

// The empty bodies from here on ignore their ranges and leave the flow fields as they were.
void computeEddyViscosity(int, int) {}
void computeTurbProduction(int, int) {}
void applyWallLaws(int, int) {}
void computeContinuitySource() {}
void correctVelocitiesAndPressure(int, int, int, int, int) {}
void correctVelocitiesAndPressureInParts(int) {}
void adjustEdgePressures() {}
void exchangeBoundaryPressureSource() {}
void exchangeBoundaryPressureSource2() {}
void exchangeBoundaryPressure() {}
void limitPressureToReference() {}
// The result is 0 at every inner iteration, whatever the state of the solution.
int checkConvergence(int) { return 0; }
// Always false, so a caller that asks first does not reach writeTimeSeries.
bool timeSeriesDue() { return false; }
void startTimeSeries() {}
void writeTimeSeries() {}
void initCoefficientsForCheck(int, int) {}
void checkCoefficients() {}
void checkGridConnectivity() {}
void writeBugtrap(int) {}
void writePressureCorrectionDebug() {}
void writeBugtrapTriangle(int, int) {}
// The header declares this noreturn, so stopRun must not come back here: returning would be
// undefined behaviour.
void reportBadCap(int cell) { stopRun(1, "Error 2, Cap(%d)\n", cell); }

}  // namespace quelm
