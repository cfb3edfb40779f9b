#include "common/log.h"
#include "export/export.h"

namespace quelm {

int computeBedRoughness() {
  logTaskNotBuilt("computeBedRoughness (bedrough.new)");
  return 0;
}
void writeKoosurfMpi() { logTaskNotBuilt("writeKoosurfMpi (koosurf files)"); }

namespace {
// Logs the first call only: the dispatcher calls the viewer writers at every
// result write.
void logViewerNotBuilt(bool& logged, const char* name) {
  if (logged) return;
  logged = true;
  logTaskNotBuilt(name);
}
}  // namespace

void writeTecplot2D(int caller, int block) {
  static bool logged = false;
  logViewerNotBuilt(logged, "writeTecplot2D (Tecplot plan-view file)");
}
void writeTecplotFE(int caller) {
  static bool logged = false;
  logViewerNotBuilt(logged, "writeTecplotFE (Tecplot cell file)");
}

}  // namespace quelm
