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

// A value that is read and dropped, or whose place in an array another value
// of the data set names: the record has no storage.
constexpr ValueField unstoredField(char letter, int number, int position, const char* name, ValueType type,
                                   double def, double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, type, nullptr, nullptr, def, lo, hi, unit, what};
}

// Marks of a record: see ValueField.
constexpr ValueField sharedStorage(ValueField f) {
  f.sharedStorage = true;
  return f;
}
constexpr ValueField defaultUnset(ValueField f) {
  f.defaultUnset = true;
  return f;
}
constexpr ValueField conditional(ValueField f) {
  f.conditional = true;
  return f;
}

// A range end that stands for "no limit" (the largest int); a real value
// may lie beyond it, so only this exact value means no limit.
inline constexpr double kNoLimit = 2147483647.0;

extern const ValueGroup kValueGroupK;
extern const ValueGroup kValueGroupF110to337;

}  // namespace quelm::control
