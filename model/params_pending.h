// Control parameters that other subsystems read before their data set's
// handler exists. Each moves to its group's header when the handler comes.
#pragma once

namespace quelm {

inline int NoComponents = 0;   // F 50, F 67: water-quality components
inline int NoBedWQArrays = 0;  // F 79: per-bed-cell value arrays of the water quality
inline int MaxCeller = 50000;  // F 65: cell capacity (tested by G 6 and G 62)

}  // namespace quelm
