// Control parameters of the F data sets 1 to 159. Values that a data set
// reads but nothing uses are kept too (F<n>Int<k>, F<n>Real<k>), because a
// later check of the same data set tests what an earlier one left.
#pragma once

namespace quelm {

// F 131 sets sizes 1..20; the table covers every sediment size (1..50).
inline constexpr int CohesionTableSize = 51;
inline constexpr int MaxCohesionIndex = 20;

// The values themselves, one a line in model/values_f1_159.inc:
// each line makes the stored value (name_), its public const name in the
// class and its const view below it. Only ValueAccess writes them: the data
// model declares it a friend and leaves its definition to the writers.
class ValuesF1to159 {
  friend struct ValueAccess;

#define QUELM_VALUE(type, name, extent, ...) static inline type name##_ extent __VA_OPT__(= __VA_ARGS__);
#include "model/values_f1_159.inc"
#undef QUELM_VALUE

 public:
#define QUELM_VALUE(type, name, extent, ...) static constexpr const auto& name = name##_;
#include "model/values_f1_159.inc"
#undef QUELM_VALUE
};

#define QUELM_VALUE(type, name, extent, ...) inline constexpr const auto& name = ValuesF1to159::name;
#include "model/values_f1_159.inc"
#undef QUELM_VALUE

}  // namespace quelm
