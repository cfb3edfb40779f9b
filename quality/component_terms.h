// Internal to quality/: the pure forms of the component sources, shared by
// the source routine and its tests.
#pragma once

#include "common/heat_exchange.h"

namespace quelm {

// The weather of the time series at Time: linear between the entries around
// Time, the first interval extrapolated before it, the last entry's values
// after it, a single entry's values throughout; all 0 without a series.
SurfaceWeather weatherNow();

}  // namespace quelm
