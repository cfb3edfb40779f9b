// The writable names of the control values and the functions that set their
// defaults, for the control reader and the tests only: inside namespace
// quelm::control each name of model/params_*.h is the value itself, where
// every other folder sees a const view of it. The build defines
// QUELM_CONTROL_WRITES for the sources of control/ and of the test programs.
#pragma once

#include "model/params.h"

#ifndef QUELM_CONTROL_WRITES
#error "control/values.h is for the control reader (control/) and the tests only"
#endif

namespace quelm {

// The one friend of the value classes of model/params_*.h.
struct ValueAccess {
#define QUELM_CONTROL_VALUE(group, name) static constexpr auto& name = group::name##_;
#include "model/control_values.inc"
#undef QUELM_CONTROL_VALUE
};

namespace control {

#define QUELM_CONTROL_VALUE(group, name) inline constexpr auto& name = ValueAccess::name;
#include "model/control_values.inc"
#undef QUELM_CONTROL_VALUE

// The defaults of each group of values, set before the control file is read.
void setDefaultsF1to159();
void setDefaultsF160to337();
void setDefaultsGKPTW();
void setDefaultsQSNIMHL();
void setDefaultsB();

}  // namespace control

}  // namespace quelm
