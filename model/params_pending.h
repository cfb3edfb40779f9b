// Control parameters that other subsystems read before their data set's
// handler exists. Each moves to its group's header when the handler comes.
#pragma once

namespace quelm {

inline int NoComponents = 0;   // F 50, F 67: water-quality components
inline int NoBedWQArrays = 0;  // F 79: per-bed-cell value arrays of the water quality

// F 65: capacities of the index spaces (MaxCeller is also tested by G 6 and G 62).
inline int MaxCeller = 50000;
inline int MaxFlater = 80000;
inline int MaxPoints = 50000;
inline int MaxNestBoundSurf = 10000;
inline int MaxConnSurfaces = 1000;

inline int FreeSurfaceOption = 0;         // F 36
inline int ConcSecondOrderFlag = 0;       // F 63
inline int GridAlgorithm = 0;             // F 64
inline int MaxTimeSteps = 200;            // F 81
inline int PressureGradientScheme = 0;    // F 114
inline int VegetationOption = 0;          // F 115
inline int NoBedLayers = 2;               // F 134
inline int MultiNeighbourFlag = 0;        // F 137
inline int RegridInterpMethod = 2;        // F 147 second value
inline int ResFieldFlag = 1;              // F 153
inline int NoMultigridLevels = 0;         // F 168
inline int CouplingOption = 0;            // F 171
inline int VerticalTdmaFlag = 0;          // F 186
inline int NoVegVariables = 1;            // F 201
inline int NoVegLevels = 4;               // F 201
inline int NoVegTimeSteps = 1;            // F 201
inline int SecondOrderTimeFlag = 0;       // F 208
inline int ColumnPressureOption = 0;      // F 233
inline int YieldBlockOption = 0;          // F 236 first value
inline int NestedLevelOption = 0;         // F 238
inline int BedChangeMethod = 0;           // F 255
inline int NestCouplingOption = 0;        // F 261
inline int BedChangeContinuity = 0;       // F 271
inline int BedAngleFileFlag = 0;          // F 274
inline int F277Int1 = 0;                  // F 277
inline int Layer2DFlag = 0;               // F 311

// Sets every parameter above to its default.
void setDefaultsPending();

}  // namespace quelm
