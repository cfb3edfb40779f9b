// The record type of the B data sets (second pass over the control file; their values: model/control_values.h).
#pragma once

namespace quelm {

// One B data set: a kind and a range of structured grid lines.
struct BRecord {
  int kind = 0;  // 0..19
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
};

inline constexpr int MaxBRecords = 20;

}  // namespace quelm
