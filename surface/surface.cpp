#include "surface/surface.h"

#include "common/log.h"

namespace quelm {

void surface() { logNotBuiltOnce("surface (free-surface update)"); }
void surface_tfs(int flag, int block) { logNotBuiltOnce("surface_tfs (free-surface update)"); }
void solveSurfaceUnstructured() { logNotBuiltOnce("solveSurfaceUnstructured (unstructured water level)"); }
void updateSurfaceUnstructured() { logNotBuiltOnce("updateSurfaceUnstructured (unstructured water level)"); }

}  // namespace quelm
