// Flow-solver variants.
#pragma once

namespace quelm {

void watersolveModular();
// F 152 >= 1: the flow solved on the grid levels appended to the grid, from
// the coarsest to the finest in every cycle (K 1 cycles; 20 in a sediment
// time step), each coarse level's correction carried to the next finer one.
// A level build that does not fit the capacities ends the run (-1).
void solveFlowMultiLevel();

// The fields U, V, W, Pres, k and epsilon of the finest level carried to the
// levels 2..F 152: a level-2 cell takes the mean of its water column (top
// cell included), a cell of a higher level the quarter sum of its four.
void restrictToFlowLevels();

// Keeps the values of the coarse levels at the start of a cycle.
void keepFlowLevelStart();

// The correction of level n (2 or more) carried to level n - 1: each cell
// below a level-n cell moves by what that cell gained since the start of
// the cycle (keepFlowLevelStart); k and epsilon stay at least F 138 and
// 1e-15.
void prolongateFlowLevel(int n);
void solveFlowHydrostatic();
void solveFlow2DBlock();
void solveFlowGroundwaterBlock();  // letter D
void computeGroundwater();         // letter G
int solveShallowWater();           // letter L

}  // namespace quelm
