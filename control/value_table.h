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

// Char: one character; Text: a run of letters read as they stand (no
// storage of its own in the record: its handler stores it).
enum class ValueType { Int, Real, Char, Text };

struct ValueField {
  char letter;
  int number;
  int position;       // from 1, in the order the reader reads the values
  const char* name;   // the name the code uses (element e of an array: "Name[e]")
  ValueType type;
  int* intValue;      // the storage (one of the two)
  double* realValue;
  double defaultValue;
  double lo, hi;      // accepted range (both ends included)
  const char* unit;   // "" when the value has none
  const char* what;   // what the value does, for the user
  char* charValue = nullptr;         // the storage of a Char (default: the character's code)
  const char* accepted = nullptr;    // the accepted values in words, where no range says them
  const char* example = nullptr;     // the example value, where the default cannot serve (none, refused)
  const char* refusal = nullptr;     // the data set's own refusal line, where it is not the group's
  bool defaultRefused = false;       // the default lies outside the range: it stands for "not given"
};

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

// Puts the table's defaults of one letter into the values.
void setTableDefaults(char letter);

// Writes the data sets of one letter up to number `last` as "control.new"
// holds them: the letter, the number and the values in reading order
// (integers as "%d", reals as "%lf"; a data set of more than two values keeps
// a blank after its last one).
void writeTableDataSets(std::FILE* f, char letter, int last);

// Writes the reference's table rows of one group (Markdown).
void writeReferenceRows(std::FILE* f, const ValueGroup& group);

}  // namespace quelm::control
