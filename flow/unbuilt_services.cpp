// Bodies of the discretisation services that are declared but not built yet.
// Each logs once; filling one in means replacing its body here.
#include "common/log.h"
#include "flow/discretisation.h"
#include "flow/sources.h"

namespace quelm {

void addZoneInterfaceFluxes() { logNotBuiltOnce("addZoneInterfaceFluxes (nested blocks)"); }
void coupleNestedSources() { logNotBuiltOnce("coupleNestedSources (nested blocks)"); }
void coupleNestedSourcesF261() { logNotBuiltOnce("coupleNestedSourcesF261 (nested blocks)"); }

}  // namespace quelm
