// Bodies of the surface services whose methods are not built yet. Each logs
// once that it is not built and changes nothing; building a method means
// replacing its body here.
#include <cstdio>

#include "common/log.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

void changeLevelsByMethod(SurfaceDriver driver, int method) {
  char name[80];
  std::snprintf(name, sizeof name, "free-surface method F 36 = %d (level change)", method);
  logNotBuiltOnce(name);
}

}  // namespace quelm
