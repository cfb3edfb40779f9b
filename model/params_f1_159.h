// Control parameters of the F data sets 1 to 159.
#pragma once

namespace quelm {

inline char DebugLetter = ' ';            // F 1
inline char RunChoice[20] = {0};          // F 2: task letters at positions 0..9
inline char RunOptions[20] = {0};         // F 7
inline double TimeStep = 1e-20;           // F 17, F 33
inline int NoRunRepetitions = 1;          // F 20
inline int InnerIterMax = 1;              // F 33
inline int FlagTSC = 0;                   // F 37
inline int Hydrostatic = 0;               // F 68
inline int NoFlowLevels = 0;              // F 152
inline int PauseFlag = 0;                 // F 156

void setDefaultsF1to159();

}  // namespace quelm
