/*
 * Answers both water-quality calls with a log message alone, computing no concentrations or
 * sources.
 */
#include "common/log.h"
#include "quality/quality.h"

namespace quelm {

double solveComponents() {
  logTaskNotBuilt("solveComponents (water quality)");
  return 0.0;
}

void addComponentSources() { logNotBuiltOnce("addComponentSources (water quality)"); }

}  // namespace quelm
