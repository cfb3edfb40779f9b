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

constexpr ValueField charField(char letter, int number, int position, const char* name, char& v, char def,
                               const char* accepted, const char* what) {
  ValueField f{letter, number, position, name, ValueType::Char, nullptr, nullptr, double(def), 0, 255, "", what};
  f.charValue = &v;
  f.accepted = accepted;
  return f;
}
constexpr ValueField textField(char letter, int number, int position, const char* name, const char* accepted,
                               const char* example, const char* what) {
  ValueField f{letter, number, position, name, ValueType::Text, nullptr, nullptr, 0, 0, 0, "", what};
  f.accepted = accepted;
  f.example = example;
  return f;
}
// A record whose data set refuses with a line of its own.
constexpr ValueField withRefusal(ValueField f, const char* refusal) {
  f.refusal = refusal;
  return f;
}
// A record whose default the data set would refuse (it means "not given"):
// the reference shows `example` in its place.
constexpr ValueField refusedDefault(ValueField f, const char* example) {
  f.defaultRefused = true;
  f.example = example;
  return f;
}

// A range end that stands for "no limit" (the largest int).
inline constexpr double kNoLimit = 2147483647.0;

extern const ValueGroup kValueGroupF1;
extern const ValueGroup kValueGroupK;

}  // namespace quelm::control
