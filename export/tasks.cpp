/*
 * Two export tasks that only report themselves by name as not built; the bed roughness one then
 * returns 0.
 */
#include "common/log.h"
#include "export/export.h"

namespace quelm {

int computeBedRoughness() {
  logTaskNotBuilt("computeBedRoughness (bedrough.new)");
  return 0;
}
void writeKoosurfMpi() { logTaskNotBuilt("writeKoosurfMpi (koosurf files)"); }

}  // namespace quelm
