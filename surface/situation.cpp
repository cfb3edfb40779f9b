// The situations some free-surface methods are made for: a method that
// changes the levels by what a column gains over a time step moves nothing
// in a steady run, the levels from the top-cell pressure have no anchor in
// one, and the rigid shift follows a time-series level. A run
// that asks for one outside its situation is refused before it starts,
// rather than ending as if its surface had been computed.
#include "common/constants.h"
#include "common/stop.h"
#include "model/params.h"
#include "model/state.h"
#include "surface/surface.h"

namespace quelm {

const char* surfaceMethodOutOfSituation(const SurfaceMethodTraits& method, bool transient, bool timeSeriesLevel) {
  if (method.perTimeStep && !transient)
    return "changes the water levels by what a column gains over one time step (F 33): a steady run has no "
           "time step and its surface would never move. Use it in a transient run (F 33), or F 36 = 0, 2, 4, "
           "7, 8 or 10 in a steady one";
  if (method.method == SurfaceMethod::BlockTopPressure && !transient)
    return "takes the water levels from the top-cell pressure, whose constant nothing in a steady run fixes: "
           "the surface floats with it (the outlet leaves its level), and held at the outlet level the pressure "
           "drifts away until the flow diverges. Use F 36 = 0, 2, 4, 7, 8 or 10 in a steady run";
  if (method.method == SurfaceMethod::RigidShift && !timeSeriesLevel)
    return "shifts the whole surface to the level of the time series (timei, read in a transient run): "
           "without one there is no level to follow";
  return nullptr;
}

void refuseSurfaceMethodOutsideItsSituation() {
  if (SurfaceUpdateFlag != 1 || FlagTSC != 0) return;
  if (const char* why = surfaceMethodOutOfSituation(SurfaceMethodChoice, isTransient(), NoTimeiSteps > 0))
    stopRun(RefusedStatus, "Error: the free-surface method F 36 = %d %s. The run stops.\n", SurfaceMethodChoice.code,
             why);
}

}  // namespace quelm
