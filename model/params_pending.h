// Control parameters that other subsystems read before their data set's
// handler exists. Each moves to its group's header when the handler comes.
#pragma once

namespace quelm {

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
