// The writable names of the control values, for the control reader only:
// inside namespace quelm::control each name of model/params_*.h is the value
// itself, where every other folder sees a const view of it.
#pragma once

#include "model/params.h"

#ifndef QUELM_CONTROL_WRITES
#error "control/values.h is for the control reader (control/) only"
#endif

namespace quelm::control {

struct ValueAccess {
#define QUELM_CONTROL_VALUE(group, name) static constexpr auto& name = group::name##_;
#include "model/control_values.inc"
#undef QUELM_CONTROL_VALUE
};

#define QUELM_CONTROL_VALUE(group, name) inline constexpr auto& name = ValueAccess::name;
#include "model/control_values.inc"
#undef QUELM_CONTROL_VALUE

}  // namespace quelm::control
