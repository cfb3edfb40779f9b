// The tests' hook on the control values: inside namespace quelm::test each
// record name (FSets, GSets, ...) is the control reader's writable record
// (control/values.h), so a test sets the values its case needs; elsewhere the
// records are read only. The test, fuzz and bench programs that include it
// are built with QUELM_CONTROL_WRITES, as control/ is.
#pragma once

#include "control/values.h"

namespace quelm::test {

using control::FSets, control::GSets, control::KSets, control::PSets, control::TSets, control::WSets,
    control::QSets, control::SSets, control::NSets, control::ISets, control::MSets, control::HSets,
    control::LSets, control::BSets;

}  // namespace quelm::test
