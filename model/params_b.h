// Control parameters of the B data sets (second pass over the control file).
#pragma once

namespace quelm {

// One B data set: a kind and a range of structured grid lines.
struct BRecord {
  int kind = 0;  // 0..19
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
};

inline constexpr int MaxBRecords = 20;
inline BRecord BRecords[MaxBRecords];
inline int LastBRecord = -1;  // index of the last record stored, -1 none

void setDefaultsB();

}  // namespace quelm
