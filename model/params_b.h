// Control parameters of the B data sets (second pass over the control file).
#pragma once

namespace quelm {

// One B data set: a kind and a range of structured grid lines.
struct BRecord {
  int kind = 0;  // 0..19
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
};

inline constexpr int MaxBRecords = 20;

// The values themselves, one a line in model/values_b.inc:
// each line makes the stored value (name_), its public const name in the
// class and its const view below it. Only ValueAccess writes them: the data
// model declares it a friend and leaves its definition to the writers.
class ValuesB {
  friend struct ValueAccess;

#define QUELM_VALUE(type, name, extent, ...) static inline type name##_ extent __VA_OPT__(= __VA_ARGS__);
#include "model/values_b.inc"
#undef QUELM_VALUE

 public:
#define QUELM_VALUE(type, name, extent, ...) static constexpr const auto& name = name##_;
#include "model/values_b.inc"
#undef QUELM_VALUE
};

#define QUELM_VALUE(type, name, extent, ...) inline constexpr const auto& name = ValuesB::name;
#include "model/values_b.inc"
#undef QUELM_VALUE

}  // namespace quelm
