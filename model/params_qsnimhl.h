// Control parameters of the Q, S, N, I, M, H and L data sets.
#pragma once

namespace quelm {

inline int NoGroupInflowConc = 0;         // M data sets read

void setDefaultsQSNIMHL();

}  // namespace quelm
