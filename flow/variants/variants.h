// Flow-solver variants.
#pragma once

namespace quelm {

void watersolveModular();
void solveFlowMultiLevel();
void solveFlowHydrostatic();
void solveFlow2DBlock();
void solveFlowGroundwaterBlock();  // letter D
void computeGroundwater();         // letter G
int solveShallowWater();           // letter L

}  // namespace quelm
