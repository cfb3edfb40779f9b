// Bed change, bed layers and bed stability.
#pragma once

namespace quelm {

void computeForces();     // letter N, F 248 = 1
void computeSandSlide();  // letter N, F 248 = 2

// Services of the yield block that the flow solver calls inside its
// iterations; until they are built each logs once that it is not built.

// The yield ratio Cyield and the counters Cyieldcount of the cells of block
// `block`, by YieldMethod (F 289) 0, 1, 2 and 3.
void computeYieldRatio(int block);
void computeYieldRatio1(int block);
void computeYieldRatio2(int block);
void computeYieldRatio3(int block);

// Damps or zeroes the velocities of the cells of the yield block by
// BlockDampOption (F 289).
void dampBlockVelocities();

// E / (1 + nu) of the F 247 elastic constants. The stress computation sets it
// before it assembles each displacement equation with the scalar coefficient
// routine, which reads it. The yield ratio of the yield block is Cyield
// (model/cell_arrays.h).
inline double ShearModulus2 = 0;

}  // namespace quelm
