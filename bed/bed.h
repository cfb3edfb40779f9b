// Bed change, bed layers and bed stability.
#pragma once

namespace quelm {

void computeForces();     // letter N, F 248 = 1
void computeSandSlide();  // letter N, F 248 = 2

}  // namespace quelm
