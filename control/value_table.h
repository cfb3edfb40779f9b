// One record per control-file field: where it stands (letter, number,
// position), where it is stored, its type, default and accepted range, and
// what it does in a user's words. The defaults, the reader's range tests,
// "control.new" and the reference's entries of the data sets held here come
// from these records; rules that join several fields stay with their
// handlers (listed beside each group's rows).
#pragma once

#include <cstdio>
#include <span>

namespace quelm::control {

// Int and Real values are numbers; a Char value is one character, a Text
// value the characters of a line (without storage when its handler stores
// it, as F 2's letters). A number without storage (both pointers
// null) is read into a list or a record by a rule beside the table: its
// record still says what it is for the reference.
enum class ValueType { Int, Real, Char, Text };

struct ValueField {
  char letter;
  int number;         // below 0 for a letter without a number (T, L)
  int position;       // from 1, in the order the reader reads the values
  const char* name;   // the name the code uses (element e of an array: "Name[e]")
  ValueType type;
  int* intValue;      // the storage (one of the two; neither for a value that
  double* realValue;  // is dropped or whose place another value names)
  double defaultValue;
  double lo, hi;      // accepted range (both ends included)
  const char* unit;   // "" when the value has none
  const char* what;   // what the value does, for the user
  char* charValue = nullptr;      // Char and Text storage
  const char* accepted = nullptr; // the accepted values in words, where no range says them
  const char* refusal = nullptr;  // the data set's own refusal, its lines in quotes ("" for none)
  const char* index = nullptr;    // the number is an index: what it counts ("j, the size")
  const char* example = nullptr;  // the example's text of the value, when not the default
  bool defaultIsNone = false;     // the default stands for "not given" and lies outside the range
  bool conditional = false;       // read only when an earlier value of the data set asks for it
};

// Whether a field has storage the table may fill with its default.
constexpr bool stored(const ValueField& f) {
  return f.intValue != nullptr || f.realValue != nullptr || f.charValue != nullptr;
}

// The records of one letter, or of a range of its numbers, kept in a file of
// their own (control/value_table_<id>.cpp).
struct ValueGroup {
  const char* id;       // names the group's generated entries in the reference
  char letter;
  std::span<const ValueField> fields;  // in file order
  const char* refusal;  // the log line of a refused value, from the letter and number
};

// The groups, in the order the reference lists them.
std::span<const ValueGroup* const> valueGroups();

// The records of every group, in group order.
std::span<const ValueField> valueFields();

// The record of a field; ends the process when the table has none (a
// programming error).
const ValueField& valueField(char letter, int number, int position);

// Puts the table's defaults of one letter, or of one group, into the values
// (fields without storage keep theirs).
void setTableDefaults(char letter);
void setGroupDefaults(const ValueGroup& group);

// Writes the data sets of one letter up to number `last` as "control.new"
// holds them: the letter, the number and the values in reading order
// (integers as "%d", reals as "%lf"; a data set of more than two values keeps
// a blank after its last one).
void writeTableDataSets(std::FILE* f, char letter, int last);
// The same for the data sets numbered first to last.
void writeTableDataSets(std::FILE* f, char letter, int first, int last);

// Writes the reference's table rows of one group (Markdown).
void writeReferenceRows(std::FILE* f, const ValueGroup& group);

}  // namespace quelm::control
