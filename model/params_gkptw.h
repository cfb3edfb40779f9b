// Control parameters of the G, K, P, T and W data sets.
#pragma once

namespace quelm {

inline int NoGridI = 300;                // G 1
inline int NoGridJ = 300;                // G 1
inline int NoGridK = 11;                 // G 1
inline int NoSizes = 1;                  // G 1
inline int NoBlockGroupEntries = 0;       // G 25
inline int BlockGroup[100] = {0};         // G 25

void setDefaultsGKPTW();

}  // namespace quelm
