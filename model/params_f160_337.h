// Control parameters of the F data sets 160 to 337.
#pragma once

#include "model/records.h"

namespace quelm {

// F 317 and F 318: one entry per process number 1..98.
inline constexpr int ProcessTableSize = 100;
// F 329: output switches of the result writer by position.
inline constexpr int WriteFileFlagSize = 51;
// F 337: discharge per MPI block (row 1..99) and discharge group
// (1..MaxDischargeGroups - 1).
// BlockGroupDischargeGiven marks the entries that an F 337 data set named;
// only those replace the discharges of the grid file.
inline constexpr int BlockGroupRows = 100;

// The values themselves, one a line in model/values_f160_337.inc:
// each line makes the stored value (name_), its public const name in the
// class and its const view below it. Only ValueAccess writes them: the data
// model declares it a friend and leaves its definition to the writers.
class ValuesF160to337 {
  friend struct ValueAccess;

#define QUELM_VALUE(type, name, extent, ...) static inline type name##_ extent __VA_OPT__(= __VA_ARGS__);
#include "model/values_f160_337.inc"
#undef QUELM_VALUE

 public:
#define QUELM_VALUE(type, name, extent, ...) static constexpr const auto& name = name##_;
#include "model/values_f160_337.inc"
#undef QUELM_VALUE
};

#define QUELM_VALUE(type, name, extent, ...) inline constexpr const auto& name = ValuesF160to337::name;
#include "model/values_f160_337.inc"
#undef QUELM_VALUE

}  // namespace quelm
