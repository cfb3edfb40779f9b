/*
 * Answers the geodata bed-level task with a log entry and 0, setting no levels itself.
 */
#include "common/log.h"
#include "io/io.h"

namespace quelm {

int interpolateBedFromGeodata() {
  logTaskNotBuilt("interpolateBedFromGeodata (bed levels from geodata)");
  return 0;
}

}  // namespace quelm
