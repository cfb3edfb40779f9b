// What kread does after its first pass: the checks of the values read, the
// structured arrays, the second pass for the B data sets, the default grid
// and the inflow side files.
#pragma once

namespace quelm {

void finishControlReading();

}  // namespace quelm
