// Sizes of the F data sets 160 to 337 (their values: model/control_values.h).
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

}  // namespace quelm
