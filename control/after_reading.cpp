#include "control/after_reading.h"

namespace quelm {

// The checks after reading, the structured arrays, the B data sets, the
// default grid and the side files cyclic, inflow and inspace come here.
void finishControlReading() {}

}  // namespace quelm
