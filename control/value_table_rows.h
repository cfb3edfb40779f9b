// What the files of the value table's groups share: the record makers, the
// bound of an unlimited range, and the groups themselves.
#pragma once

#include "control/value_table.h"

namespace quelm::control {

constexpr ValueField intField(char letter, int number, int position, const char* name, int& v, double def,
                              double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, ValueType::Int, &v, nullptr, def, lo, hi, unit, what};
}
constexpr ValueField realField(char letter, int number, int position, const char* name, double& v, double def,
                               double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, ValueType::Real, nullptr, &v, def, lo, hi, unit, what};
}

// A range end that stands for "no limit" (the largest int).
inline constexpr double kNoLimit = 2147483647.0;

extern const ValueGroup kValueGroupK;

}  // namespace quelm::control
