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

// A value that is read and dropped, read into a list or a record by a rule
// beside the table, or whose place in an array another value of the data set
// names: the record has no storage.
constexpr ValueField unstoredField(char letter, int number, int position, const char* name, ValueType type,
                                   double def, double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, type, nullptr, nullptr, def, lo, hi, unit, what};
}
constexpr ValueField listedInt(char letter, int number, int position, const char* name, double def, double lo,
                               double hi, const char* unit, const char* what) {
  return unstoredField(letter, number, position, name, ValueType::Int, def, lo, hi, unit, what);
}
constexpr ValueField listedReal(char letter, int number, int position, const char* name, double def, double lo,
                                double hi, const char* unit, const char* what) {
  return unstoredField(letter, number, position, name, ValueType::Real, def, lo, hi, unit, what);
}
constexpr ValueField listedChar(char letter, int number, int position, const char* name, const char* what) {
  return {letter, number, position, name, ValueType::Char, nullptr, nullptr, 0, 0, 255, "", what};
}
// One character (its code is the default; 0 for none), or the characters of
// a line from `first` on.
constexpr ValueField charField(char letter, int number, int position, const char* name, char& v, char def,
                               const char* what) {
  return {letter, number, position, name, ValueType::Char, nullptr, nullptr, static_cast<double>(def), 0, 255, "",
          what, &v};
}
constexpr ValueField textField(char letter, int number, int position, const char* name, char* first,
                               const char* what) {
  return {letter, number, position, name, ValueType::Text, nullptr, nullptr, 0, 0, 0, "", what, first};
}
// Letters its handler reads and stores (F 2, F 7): what they may be in words,
// and an example.
constexpr ValueField handledText(char letter, int number, int position, const char* name, const char* accepted,
                                 const char* example, const char* what) {
  ValueField f{letter, number, position, name, ValueType::Text, nullptr, nullptr, 0, 0, 0, "", what};
  f.accepted = accepted;
  f.example = example;
  return f;
}
// A copy of a record with its accepted values in words.
constexpr ValueField acceptedAs(ValueField f, const char* accepted) {
  f.accepted = accepted;
  return f;
}

// A copy of a record with its data set's own refusal line, its index, a
// default that stands for "not given" (outside the range: input cannot give
// it), the text of its value in the example line, or a value read only
// when an earlier value asks for it.
constexpr ValueField refusedWith(ValueField f, const char* line) {
  f.refusal = line;
  return f;
}
constexpr ValueField indexedBy(ValueField f, const char* index) {
  f.index = index;
  return f;
}
constexpr ValueField noneByDefault(ValueField f) {
  f.defaultIsNone = true;
  return f;
}
constexpr ValueField exampleOf(ValueField f, const char* text) {
  f.example = text;
  return f;
}
constexpr ValueField conditional(ValueField f) {
  f.conditional = true;
  return f;
}

// A range end that stands for "no limit" (the largest int); a real value
// may lie beyond it, so only this exact value means no limit.
inline constexpr double kNoLimit = 2147483647.0;

extern const ValueGroup kValueGroupF1;
extern const ValueGroup kValueGroupG;
extern const ValueGroup kValueGroupK;
extern const ValueGroup kValueGroupP;
extern const ValueGroup kValueGroupT;
extern const ValueGroup kValueGroupW;
extern const ValueGroup kValueGroupB;
extern const ValueGroup kValueGroupS;
extern const ValueGroup kValueGroupN;
extern const ValueGroup kValueGroupI;
extern const ValueGroup kValueGroupM;
extern const ValueGroup kValueGroupH;
extern const ValueGroup kValueGroupL;
extern const ValueGroup kValueGroupQ;
extern const ValueGroup kValueGroupF110to337;

}  // namespace quelm::control
