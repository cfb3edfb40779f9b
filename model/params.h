// Control parameters: one process-wide value per data-set field, set by the
// control reader and afterwards only read.
#pragma once

#include "model/params_b.h"
#include "model/params_f1_159.h"
#include "model/params_f160_337.h"
#include "model/params_gkptw.h"
#include "model/params_qsnimhl.h"
#include "model/params_named.h"
#include "model/run_values.h"
