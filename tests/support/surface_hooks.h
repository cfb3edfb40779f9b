// Surface updates watched by a test: the run's own update hooks are kept,
// and the test's replacements call them and then measure.
#pragma once

#include "flow/hooks.h"

namespace quelm::test {

// The hooks the run had installed before the test wrapped them.
inline FlowHooks RunHooks;

// Keeps the run's hooks in RunHooks and puts each given function in the
// place of its hook; a null one leaves the run's own.
inline void wrapSurfaceHooks(void (*surface)(), void (*perBlock)(int, int), void (*unstructured)()) {
  RunHooks = flowHooks();
  FlowHooks hooks = RunHooks;
  if (surface) hooks.surface = surface;
  if (perBlock) hooks.surface_tfs = perBlock;
  if (unstructured) hooks.updateSurfaceUnstructured = unstructured;
  setFlowHooks(hooks);
}

}  // namespace quelm::test
