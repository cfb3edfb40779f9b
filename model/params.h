// Control parameters: one process-wide value per data-set field, set by the
// control reader and afterwards only read.
#pragma once

#include "model/control_values.h"
#include "model/params_named.h"
#include "model/run_values.h"
