// Bed change, bed layers and bed stability.
#pragma once

namespace quelm {

void computeForces();     // letter N, F 248 = 1
void computeSandSlide();  // letter N, F 248 = 2

// E / (1 + nu) of the F 247 elastic constants. The stress computation sets it
// before it assembles each displacement equation with the scalar coefficient
// routine, which reads it. The yield ratio of the yield block is Cyield
// (model/cell_arrays.h).
inline double ShearModulus2 = 0;

}  // namespace quelm
