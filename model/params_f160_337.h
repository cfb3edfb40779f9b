// Control parameters of the F data sets 160 to 337.
#pragma once

namespace quelm {

inline int FastSolverFlag = 0;            // F 170
inline int NoThreads = 0;                 // F 206
inline int SlopeStabilityMethod = 0;      // F 248
inline int GroundwaterOption = 0;         // F 262
inline int ModularSolverFlag = 0;         // F 328

void setDefaultsF160to337();

}  // namespace quelm
