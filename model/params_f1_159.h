// Sizes of the F data sets 1 to 159 (their values: model/control_values.h,
// which keeps the values a data set reads but nothing uses too: a later
// check of the same data set tests what an earlier one left).
#pragma once

namespace quelm {

// F 131 sets sizes 1..20; the table covers every sediment size (1..50).
inline constexpr int CohesionTableSize = 51;
inline constexpr int MaxCohesionIndex = 20;

}  // namespace quelm
